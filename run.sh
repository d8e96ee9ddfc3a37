#!/bin/bash
# Builds the trainer and starts it under Wine (on a private X display when there is none).
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$(nproc)" --target vctrainer

. tools/wine/harness.sh
harness_wine_env
if [ -z "${DISPLAY:-}" ]; then
    trap harness_stop EXIT
    harness_start_xvfb
    echo "No display: the trainer runs on the private X display $DISPLAY (Ctrl+C ends it)."
fi
exec_status=0
wine build/windows/vctrainer.exe || exec_status=$?
exit "$exec_status"
