#!/bin/bash
# Builds everything and runs every test: native unit tests, and the Windows tests under Wine on
# both exes, the x64 one in the host's Wine and the x86 one in a 32-bit Wine under qemu
# (tools/x86/env.sh: made on the first run, reused after). One architecture:
#   ./test.sh -L x86     ./test.sh -LE x86     (labels: native, x64, x86)
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh
# The 32-bit chroot (minutes, on the first run only) is made while the builds compile.
. tools/x86/env.sh
x86_env_make &
x86_env_maker=$!
cmake --preset native >/dev/null
cmake --build --preset native -j"$(nproc)"
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$(nproc)"
cmake --preset windows32 >/dev/null
cmake --build --preset windows32 -j"$(nproc)"

wait "$x86_env_maker" || true

. tools/wine/harness.sh
# A 32-bit session that outlives the run's pipe fails the run (x86_stop says so).
trap 'status=$?; harness_stop; x86_stop || status=1; exit $status' EXIT
harness_start
# Where the 32-bit environment can't be made, every x86 test fails and says why.
x86_start || x86_log "the x86 tests will fail: $(cat "$X86_STATE/unavailable")"

# One CTest run over all builds, so the output ends with one summary. An x64 and an x86 test run
# side by side; the tests of one exe take turns (their RESOURCE_LOCK). The 32-bit session's pipe
# (fd 9) stays with this script alone: tests that outlive a killed run don't keep the session.
printf 'subdirs("native" "windows" "windows32")\n' > build/CTestTestfile.cmake
ctest --test-dir build --output-on-failure -j2 "$@" 9>&-
