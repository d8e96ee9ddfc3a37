#!/bin/bash
# Builds and runs the animation CPU benchmark and the start-up benchmark under Wine in a private
# harness: what the look costs. They print figures, not verdicts.
#   tools/bench/animation_cpu.sh [seconds] [start-up runs]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BENCH_BUILD_DIR:-build/windows}
if [ -z "${BENCH_BUILD_DIR:-}" ]; then
    tools/install-deps.sh
    cmake --preset windows >/dev/null
    cmake --build --preset windows -j"$(nproc)" --target vctrainer animation_cpu startup_bench
fi
. tools/wine/harness.sh
trap harness_stop EXIT
harness_start

# The trainer's Linux process in this harness's prefix, and its user + system clock ticks.
trainer_pid() {
    for p in $(pgrep -f 'vctrainer\.exe' || true); do
        if tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then
            echo "$p"
            return
        fi
    done
}
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

# Read line by line as they come (no buffering filter in between): each phase is timed live.
tools/wine/wine-run "$build/animation_cpu.exe" "${1:-10}" | while read -r word phase rest; do
    rest=${rest%$'\r'}
    phase=${phase%$'\r'}
    if [ "$word" != phase ]; then
        echo "$word $phase $rest"
    elif [ "$phase" = end ]; then
        awk -v t0="$start" -v t1="$(ticks "$pid")" -v hz="$hz" -v wall="$rest" -v name="$name" \
            'BEGIN { printf "trainer CPU, %s: %.2f%% of one core over %.1f s\n", name, 100 * (t1 - t0) / hz / wall, wall }'
    else
        name=$phase
        pid=$(trainer_pid)
        start=$(ticks "$pid")
    fi
done
tools/wine/wine-run "$build/startup_bench.exe" "${2:-20}"
