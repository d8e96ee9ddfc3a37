#!/bin/bash
# Times the voice prompt in the real trainer, once without a sound device and once with the
# recording device of the tests (voice.cpp says what it measures).
#   tools/bench/voice.sh [build dir, default build/windows] [presses]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build/windows}")
presses=${2:-5}
if [ -z "${1:-}" ]; then
    tools/install-deps.sh
    cmake --preset windows >/dev/null
    cmake --build --preset windows -j"$(nproc)" --target voice_bench
fi
. tools/wine/harness.sh
trap harness_stop EXIT
harness_start

run() {
    tools/wine/with-prefix --drive "w:=$build" -- \
        timeout -k 5 300 wine 'W:\voice_bench.exe' "$presses" 2> >(grep -v '^ALSA lib' >&2)
}
run
conf=$build/voice-capture/alsa.conf
if [ -f "$conf" ]; then
    ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:$conf run
else
    echo "no recording device at $conf (configure with GoogleTest sources to get one)"
fi
