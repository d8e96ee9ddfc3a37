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
    export WINEPREFIX=$HOME/.wine
fi
if [ -z "${DISPLAY:-}" ]; then
    trap harness_stop EXIT
    harness_start_xvfb
    echo "No display: the trainer runs on the private X display $DISPLAY (Ctrl+C ends it)."
fi
# Wine makes a missing prefix at its first start and prints the set-up's messages among ours;
# one of them, that a 64-bit-only Wine has no 32-bit rundll32 (c0000135), reads like a failure
# though nothing failed. So the default prefix is made here first, its messages kept in a log.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    log=$PWD/build/wine-prefix.log
    started=$SECONDS
    boot_status=0
    timeout 300 wineboot -i >"$log" 2>&1 || boot_status=$?
    if [ "$boot_status" -ne 0 ]; then
        echo "Making the Wine prefix $WINEPREFIX failed (wineboot exit status $boot_status);" \
            "the end of its log, $log:" >&2
        tail -n 20 "$log" >&2
        exit 1
    fi
    echo "Made the Wine prefix $WINEPREFIX in $((SECONDS - started)) s (Wine's messages: $log)."
fi
# Debian's Wine draws the title bar's buttons as "0 1 r" unless the prefix holds a Marlett: one
# is copied in where the prefix has none (a font the prefix has is never replaced), in the
# default prefix as in a game's, where Windows would have one too.
if ! harness_has_marlett "$WINEPREFIX"; then
    fonts=$WINEPREFIX/drive_c/windows/Fonts
    if mkdir -p "$fonts" && cp -n "$HARNESS_MARLETT" "$fonts/"; then
        echo "Put Wine's Marlett font (the title bar's button symbols), which the prefix lacked," \
            "into $fonts."
    else
        echo "Could not put Wine's Marlett font into $fonts: the title bar's buttons show as" \
            "\"0 1 r\" (the trainer works all the same)." >&2
    fi
fi
exec_status=0
wine build/windows/vctrainer.exe || exec_status=$?
exit "$exec_status"
