#!/bin/bash
# What the trainer costs a game it runs beside: its wake-ups per second, CPU and memory in each
# state a player leaves it in (on the preview page among them: playing, minimised, behind another
# program's full-screen top-most window that holds the foreground, as a game does, then with that
# window minimised and the program's small window in front, then behind it again, come while that
# program was active: cover_game.exe), at 96 and 192 DPI,
# beside two floors in the same run: the least tab window, idle, and the least program that plays
# the same 42 frames stretched to the preview box's size, woken once per frame (cost.cpp and
# least_tabs.cpp). It prints figures, not verdicts.
#   tools/bench/cost.sh [seconds per state, default 8] [build dir, default build/windows]
# Wake-ups are the voluntary context switches of all the threads of the program's Linux process
# (the Wine process whose environment has the prefix), CPU its user + system time as a share of
# one core, memory its resident set (VmRSS) at the end of the state. Best on a quiet machine.
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ "${1:-}" = --measure ]; then
    # Inside a prefix copy at one DPI: runs the driver and measures each of its states.
    seconds=$2
    pid_of() {
        for p in $(pgrep -f "$1" || true); do
            if tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then
                echo "$p"
                return
            fi
        done
    }
    # "tid count" for each thread: a thread that ends within a state takes its count with it, so
    # the wake-ups of a state are summed over the threads, each from its own start.
    wakes() {
        for t in /proc/"$1"/task/*; do
            # A thread may end between the listing and the reading.
            awk -v t="${t##*/}" '/^voluntary_ctxt_switches/ { print t, $2 }' "$t/status" \
                2>/dev/null || true
        done
    }
    woke() { # before-file after-file: wake-ups in between
        awk 'NR == FNR { before[$1] = $2; next } { n += $2 - before[$1] } END { print n + 0 }' "$1" "$2"
    }
    threads() { ls /proc/"$1"/task | wc -l; }
    ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
    rss_mb() { awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }
    hz=$(getconf CLK_TCK)
    printf '%-58s %10s %7s %7s %7s\n' state wake-ups/s CPU% RSS-MB threads
    before=$(mktemp) after=$(mktemp)
    timeout -k 5 900 wine 'W:\cost_bench.exe' "$seconds" 2> >(grep -v '^ALSA lib' >&2) |
        while read -r word exe state; do
            word=${word%$'\r'} exe=${exe%$'\r'} state=${state%$'\r'}
            case $word in
            phase)
                name="$state"
                pid=$(pid_of "$exe")
                if [ -z "$pid" ]; then
                    echo "no Linux process of $exe in $WINEPREFIX"
                    continue
                fi
                wakes "$pid" >"$before"
                c0=$(ticks "$pid") t0=$(date +%s.%N) ;;
            end)
                [ -n "${pid:-}" ] || continue
                wakes "$pid" >"$after"
                c1=$(ticks "$pid") t1=$(date +%s.%N) rss=$(rss_mb "$pid") n=$(threads "$pid")
                awk -v n="$name" -v w="$(woke "$before" "$after")" -v c="$((c1 - c0))" \
                    -v hz="$hz" -v t0="$t0" -v t1="$t1" -v rss="$rss" -v threads="$n" 'BEGIN {
                        s = t1 - t0
                        printf "%-58s %10.1f %7.2f %7s %7s\n", n, w / s, 100 * c / hz / s, rss, threads
                    }'
                # COST_THREADS=1: each thread's own share, to tell which one wakes.
                if [ -n "${COST_THREADS:-}" ]; then
                    awk -v s="$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')" \
                        'NR == FNR { before[$1] = $2; next }
                         { printf "    thread %s: %.1f wake-ups/s\n", $1, ($2 - before[$1]) / s }' \
                        "$before" "$after"
                fi
                pid= ;;
            *) echo "$word $exe $state" ;;
            esac
        done
    exit 0
fi

. tools/bench/common.sh
seconds=${1:-8}
bench_start "${2:-}" vctrainer cost_bench least_tabs
build=$(realpath "${2:-build/windows}")
cp assets/preview.gif "$build/preview.gif"
# The voice plays on the tests' recording device where there is one (faster than real time).
conf=$build/voice-capture/alsa.conf
if [ -f "$conf" ]; then export ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:$conf; fi
for dpi in 96 192; do
    echo "== $dpi DPI, $seconds s a state, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
    tools/wine/with-prefix --dpi "$dpi" --drive "w:=$build" -- "$0" --measure "$seconds"
done
