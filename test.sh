#!/bin/bash
# Builds everything and runs every test: native unit tests, then the Windows tests under Wine.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh
cmake --preset native >/dev/null
cmake --build --preset native -j"$(nproc)"
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$(nproc)"

. tools/wine/harness.sh
trap harness_stop EXIT
harness_start

# One CTest run over both builds, so the output ends with one summary.
printf 'subdirs("native" "windows")\n' > build/CTestTestfile.cmake
ctest --test-dir build --output-on-failure "$@"
