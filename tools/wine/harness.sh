# Wine/Xvfb test harness, sourced by test.sh and run.sh.
#
# harness_start makes a private X display and one fresh Wine prefix for the whole run;
# harness_stop ends only the processes it started (by pid, and the wineservers of its own
# prefixes). The prefix has no Z: drive, so nothing can walk the Linux root, and maps the
# repository as Y:, a network drive, so Wine programs have proper DOS paths for our files.

HARNESS_REPO=$(cd "$(dirname "${BASH_SOURCE:-$0}")/../.." && pwd)

harness_log() { echo "harness: $*" >&2; }

# The first display number with neither a lock file nor a socket.
harness_free_display() {
    n=90
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do
        n=$((n + 1))
    done
    echo "$n"
}

# Starts Xvfb on display :$1 and waits (up to 10 s) until it answers; HARNESS_XVFB_PID is its
# pid. The words after the number run each program (in a chroot, say); its log goes to
# HARNESS_XVFB_LOG. The 32-bit session (tools/x86/session.sh) starts its display here too.
harness_xvfb() { # display number, [command words that run a program]...
    local n=$1 _
    shift
    "$@" Xvfb ":$n" -screen 0 1024x768x24 -r -nolisten tcp >"${HARNESS_XVFB_LOG:-/dev/null}" 2>&1 &
    HARNESS_XVFB_PID=$!
    for _ in $(seq 1 100); do
        if DISPLAY=":$n" "$@" xdpyinfo >/dev/null 2>&1; then return 0; fi
        if ! kill -0 "$HARNESS_XVFB_PID" 2>/dev/null; then break; fi
        sleep 0.1
    done
    harness_log "Xvfb on :$n did not come up"
    return 1
}

# A private display for this shell: Xvfb on the first free display number, in DISPLAY.
harness_start_xvfb() {
    local n
    n=$(harness_free_display)
    harness_xvfb "$n" || return 1
    export DISPLAY=":$n"
}

# What the tests of a run had to say at its end (a run of a test made again, a process left
# holding a test's output), from the list in the run's folder: the x64 harness's, or the 32-bit
# session's (tools/x86/enter makes that the harness folder in there).
harness_say_leftovers() { # the run's folder
    if [ -s "$1/leftovers" ]; then cat "$1/leftovers" >&2; fi
}

# Wine's own Marlett, the face of the title bar's minimise, maximise and close symbols (Debian's
# fonts-wine). Debian's Wine doesn't find it where the package puts it, so its title bars show
# the letters "0 1 r"; from a prefix's Fonts folder it is found, by every program started after
# the copy, even while the prefix's wineserver runs.
HARNESS_MARLETT=/usr/share/wine/fonts/marlett.ttf

# Whether the prefix's Fonts folder holds a Marlett, its name in any case (Windows' own is
# MARLETT.TTF in some copies).
harness_has_marlett() { # prefix
    [ -n "$(find "$1/drive_c/windows/Fonts" -maxdepth 1 -iname marlett.ttf -print -quit \
        2>/dev/null)" ]
}

harness_wine_env() {
    export WINEDEBUG=-all
    # No debugger on a crash (it would hang invisibly), no Mono/Gecko installer prompts.
    export WINEDLLOVERRIDES="winedbg.exe=d;mscoree=d;mshtml=d"
    export WINEARCH=win64
}

# Creates a fresh prefix in $1 (seconds; the one slow step of a run).
harness_make_prefix() {
    prefix=$1
    WINEPREFIX=$prefix timeout 180 wineboot -i >/dev/null 2>&1 || {
        harness_log "wineboot failed for $prefix"
        return 1
    }
    # Chinese text in the stock GUI font needs a linked CJK font.
    WINEPREFIX=$prefix timeout 60 wine reg add \
        'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
        /v Tahoma /t REG_MULTI_SZ /d 'wqy-zenhei.ttc,WenQuanYi Zen Hei' /f >/dev/null 2>&1
    WINEPREFIX=$prefix timeout 60 wine reg add \
        'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
        /v 'MS Shell Dlg' /t REG_MULTI_SZ /d 'wqy-zenhei.ttc,WenQuanYi Zen Hei' /f >/dev/null 2>&1
    WINEPREFIX=$prefix timeout 60 wine reg add 'HKLM\Software\Wine\Drives' \
        /v y: /d network /f >/dev/null 2>&1
    # Drive letters may only change while the wineserver is down.
    WINEPREFIX=$prefix timeout 60 wineserver -w
    rm -f "$prefix/dosdevices/z:"
    ln -sfn "$HARNESS_REPO" "$prefix/dosdevices/y:"
}

harness_start() {
    HARNESS_DIR=$(mktemp -d /tmp/vctrainer-harness.XXXXXX)
    export HARNESS_DIR
    harness_wine_env
    harness_start_xvfb || return 1
    export WINEPREFIX="$HARNESS_DIR/prefix"
    export HARNESS_BASE_PREFIX="$WINEPREFIX"
    harness_log "display $DISPLAY, prefix $WINEPREFIX"
    harness_make_prefix "$WINEPREFIX"
}

harness_stop() {
    if [ -n "${HARNESS_DIR:-}" ]; then
        for p in "$HARNESS_DIR"/prefix*; do
            if [ -d "$p" ]; then WINEPREFIX=$p timeout 30 wineserver -k >/dev/null 2>&1 || true; fi
        done
    fi
    if [ -n "${HARNESS_XVFB_PID:-}" ]; then
        kill "$HARNESS_XVFB_PID" 2>/dev/null || true
        wait "$HARNESS_XVFB_PID" 2>/dev/null || true
        HARNESS_XVFB_PID=
    fi
    if [ -n "${HARNESS_DIR:-}" ]; then
        harness_say_leftovers "$HARNESS_DIR"
        rm -rf "$HARNESS_DIR"
        HARNESS_DIR=
    fi
}
