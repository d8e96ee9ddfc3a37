#!/bin/bash
# Plays the voice prompt many times in the real trainer and prints its memory at idle, at the peak
# and after the playbacks end (voice_memory.cpp says how), once without a sound device and once
# with the recording device of the tests.
#   tools/bench/voice_memory.sh [build dir, default build/windows] [presses] [rounds]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build/windows}")
presses=${2:-20}
rounds=${3:-2}
if [ -z "${1:-}" ]; then
    tools/install-deps.sh
    cmake --preset windows >/dev/null
    cmake --build --preset windows -j"$(nproc)" --target voice_memory
fi
. tools/wine/harness.sh
trap harness_stop EXIT
harness_start

run() {
    tools/wine/with-prefix --drive "w:=$build" -- \
        timeout -k 5 900 wine 'W:\voice_memory.exe' "$presses" "$rounds" 2> >(grep -v '^ALSA lib' >&2)
}
run
conf=$build/voice-capture/alsa.conf
if [ -f "$conf" ]; then
    ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:$conf run
else
    echo "no recording device at $conf (configure with GoogleTest sources to get one)"
fi
