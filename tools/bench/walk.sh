#!/bin/bash
# Builds a tree of about 200,000 entries on a Wine drive and times the game search over it
# against a bare walk (the floor) and the old two-listings walk, alternating in one run
# (walk.cpp says what each one does and which other walks can be named).
#   tools/bench/walk.sh [build dir, default build/windows] [rounds] [walk,...]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build/windows}")
rounds=${2:-9}
walks=${3:-ours,floor}
if [ -z "${1:-}" ]; then
    tools/install-deps.sh
    cmake --preset windows >/dev/null
    cmake --build --preset windows -j"$(nproc)" --target walk_bench
fi
. tools/wine/harness.sh
trap harness_stop EXIT
harness_start

# 20 x 20 x 25 folders, 19 files in each of the 10,000 innermost: 200,420 entries.
tree=$(mktemp -d "$HARNESS_DIR/tree.XXXXXX")
(cd "$tree" && mkdir -p {1..20}/{1..20}/{1..25} &&
    printf '%s\n' {1..20}/{1..20}/{1..25}/file{1..19}.dat | xargs touch)

tools/wine/with-prefix --type c:=network --drive "t:=$tree" --drive "w:=$build:network" -- \
    timeout -k 5 3600 wine 'W:\walk_bench.exe' T: "$rounds" "$walks"
