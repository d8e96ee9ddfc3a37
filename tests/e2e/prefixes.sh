#!/bin/bash
# Under Wine the trainer reaches only programs of its own prefix: real X key presses on a focused
# stand-in game bring the cheat from a trainer in the game's prefix and nothing from one elsewhere.
#   prefixes.sh <build folder holding vctrainer.exe and standin_game.exe>
set -euo pipefail
build=$(realpath "$1")
base=${HARNESS_BASE_PREFIX:?prefixes.sh: no harness (run the tests through ./test.sh)}
work=$(mktemp -d "$HARNESS_DIR/prefixes.XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for p in "$work"/game "$work"/other; do
        if [ -d "$p" ]; then WINEPREFIX=$p timeout 30 wineserver -k >/dev/null 2>&1 || true; fi
    done
    rm -rf "$work"
}
trap cleanup EXIT

# Two copies of the harness's prefix, each with a wineserver of its own and the build as W:.
for name in game other; do
    mkdir "$work/$name"
    cp -a "$base/." "$work/$name/"
    ln -s "$build" "$work/$name/dosdevices/w:"
done

start() { # prefix, Windows program, arguments...
    local prefix=$1
    shift
    WINEPREFIX=$work/$prefix timeout -k 5 300 wine "$@" >/dev/null 2>&1 &
    pids+=($!)
}
# Waits until n shown X windows have a title that matches the pattern; prints the last of them.
window() { # pattern, n (default 1)
    local found=
    for _ in $(seq 1 150); do
        found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null || true)
        if [ -n "$found" ] && [ "$(echo "$found" | wc -l)" -ge "${2:-1}" ]; then
            echo "$found" | tail -n 1
            return 0
        fi
        sleep 0.2
    done
    echo "no window like '$1' appeared" >&2
    return 1
}
# A player's click on the game's window, then Ctrl+F1: real X events. (Without a window manager
# only the click makes the window the active one of its prefix; the X focus alone would not.)
press_ctrl_f1_on() {
    xdotool mousemove --window "$1" 100 100 click 1
    xdotool windowfocus --sync "$1"
    sleep 0.3
    xdotool key ctrl+F1
}
# The letter events a stand-in logged, as "<vk> <down|up>" lines.
letters() {
    awk '$1 ~ /^(4[1-9A-F]|5[0-9A])$/ { print $1, $2 }' "$1" 2>/dev/null || true
}
# Waits until the log holds at least n letter events, or a few seconds pass.
wait_letters() {
    for _ in $(seq 1 50); do
        [ "$(letters "$1" | wc -l)" -ge "$2" ] && break
        sleep 0.1
    done
    sleep 1 # anything more (a second sequence) would have arrived by now
}
cheat=$(for c in A S P I R I N E; do printf '%X down\n%X up\n' "'$c" "'$c"; done)
status=0
check() { # what, command that holds
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; status=1; fi
}

game_log=$work/game/drive_c/standin.log
other_log=$work/other/drive_c/standin.log

# A trainer in the other prefix only, while the game of the game's prefix has the focus.
start game 'W:\standin_game.exe' 'C:\standin.log' 'Standin game (game prefix)'
game=$(window '^Standin game \(game prefix\)$')
start other 'W:\vctrainer.exe'
window '^Kestad ' >/dev/null
press_ctrl_f1_on "$game"
wait_letters "$game_log" 16
check "the game received the real Ctrl and F1 presses" grep -q '^11 down' "$game_log"
check "the game received no cheat from the trainer of another prefix" \
    test -z "$(letters "$game_log")"

# A trainer in the game's prefix as well: the same press now brings exactly one cheat.
start game 'W:\vctrainer.exe'
window '^Kestad ' 2 >/dev/null
press_ctrl_f1_on "$game"
wait_letters "$game_log" 16
check "the game received the cheat once from the trainer of its own prefix" \
    test "$(letters "$game_log")" = "$cheat"

# The trainer of the other prefix was listening all along: it types into a game of its prefix.
start other 'W:\standin_game.exe' 'C:\standin.log' 'Standin game (other prefix)'
other_game=$(window '^Standin game \(other prefix\)$')
press_ctrl_f1_on "$other_game"
wait_letters "$other_log" 16
check "a game in the other prefix received the cheat once from its own trainer" \
    test "$(letters "$other_log")" = "$cheat"
check "the first game received nothing more" test "$(letters "$game_log")" = "$cheat"

if [ "$status" -ne 0 ]; then
    echo "game's log:" && cat "$game_log" || true
    echo "other's log:" && cat "$other_log" || true
fi
exit "$status"
