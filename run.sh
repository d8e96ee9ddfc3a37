#!/bin/bash
# Builds the trainer and starts it under Wine (on a private X display when there is none).
# WINEPREFIX=/path/to/the/game's/prefix ./run.sh starts it beside a game of that prefix.
set -euo pipefail
# Wine wants an absolute prefix path; a relative one means the caller's folder, not ours.
if [ -n "${WINEPREFIX:-}" ]; then
    WINEPREFIX=$(realpath -m -- "$WINEPREFIX")
    export WINEPREFIX
fi
cd "$(dirname "$0")"

tools/install-deps.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$(nproc)" --target vctrainer

. tools/wine/harness.sh
harness_wine_env
# Keys and hotkeys reach only programs of the same prefix (the same wineserver), so the prefix
# decides whether the trainer can reach the game at all.
if [ -n "${WINEPREFIX:-}" ]; then
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "No Wine prefix at $WINEPREFIX (it has no system.reg): set WINEPREFIX to the" \
            "folder of the game's prefix." >&2
        exit 1
    fi
    if grep -q '^#arch=win32' "$WINEPREFIX/system.reg"; then
        echo "$WINEPREFIX is a 32-bit prefix: the 64-bit trainer built here cannot run in it." \
            "Use the 32-bit vctrainer.exe there, with a Wine that runs 32-bit programs." >&2
        exit 1
    fi
    echo "Wine prefix: $WINEPREFIX (the trainer reaches programs of this prefix only)"
else
    echo "Wine prefix: $HOME/.wine, the default (the trainer reaches programs of this prefix" \
        "only; to use it with a game of another prefix: WINEPREFIX=/path/to/prefix ./run.sh)"
fi
if [ -z "${DISPLAY:-}" ]; then
    trap harness_stop EXIT
    harness_start_xvfb
    echo "No display: the trainer runs on the private X display $DISPLAY (Ctrl+C ends it)."
fi
exec_status=0
wine build/windows/vctrainer.exe || exec_status=$?
exit "$exec_status"
