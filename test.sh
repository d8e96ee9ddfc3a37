#!/bin/bash
# Builds everything and runs every test: native unit tests, the Windows tests under Wine, and the
# checks of the 32-bit exe (built and checked, never run: these machines cannot run 32-bit code).
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh
cmake --preset native >/dev/null
cmake --build --preset native -j"$(nproc)"
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$(nproc)"
cmake --preset windows32 >/dev/null
cmake --build --preset windows32 -j"$(nproc)"

. tools/wine/harness.sh
trap harness_stop EXIT
harness_start

# One CTest run over all builds, so the output ends with one summary.
printf 'subdirs("native" "windows" "windows32")\n' > build/CTestTestfile.cmake
ctest --test-dir build --output-on-failure "$@"
