#!/bin/bash
# Builds and runs the benchmarks under Wine in a private harness; they print figures, not verdicts.
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/install-deps.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$(nproc)" --target vctrainer least_window startup_bench
. tools/wine/harness.sh
trap harness_stop EXIT
harness_start
tools/wine/wine-run build/windows/startup_bench.exe "${1:-20}"
