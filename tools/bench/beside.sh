#!/bin/bash
# Times a patch run with the trainer kept in the game's folder against the walk of the same drive:
# a tree of about 200,000 entries with the game where the walk reaches it last, the benchmark's
# exe copied below the game's folder and started from there (beside.cpp says what it times).
#   tools/bench/beside.sh [build dir, default build/windows] [rounds]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build/windows}")
rounds=${2:-5}
if [ -z "${1:-}" ]; then
    tools/install-deps.sh
    cmake --preset windows >/dev/null
    cmake --build --preset windows -j"$(nproc)" --target beside_bench
fi
. tools/wine/harness.sh
trap harness_stop EXIT
harness_start

# The walk's tree (walk.sh): 20 x 20 x 25 folders, 19 files in each of the 10,000 innermost:
# 200,420 entries. Wine lists a folder's names in sorted order, digits before letters, so the
# walk reaches vicecity\ after every numbered folder.
tree=$(mktemp -d "$HARNESS_DIR/tree.XXXXXX")
(cd "$tree" && mkdir -p {1..20}/{1..20}/{1..25} &&
    printf '%s\n' {1..20}/{1..20}/{1..25}/file{1..19}.dat | xargs touch)
mkdir -p "$tree/vicecity/data" "$tree/vicecity/trainer"
printf 'MZ' > "$tree/vicecity/gta-vc.exe"
cp tests/fixtures/tank.ide "$tree/vicecity/data/default.ide"
cp "$build/beside_bench.exe" "$tree/vicecity/trainer/"

tools/wine/with-prefix --type c:=network --drive "t:=$tree" -- \
    timeout -k 5 3600 wine 'T:\vicecity\trainer\beside_bench.exe' "$rounds"
