#!/bin/bash
# Builds a release of one architecture from a copy of the working tree at another path and checks
# that it is byte-identical to the exe this build made, earlier and elsewhere: releases are
# reproducible, and the exe the other tests run is the one released.
#   reproducible.sh x64|x86 path/to/tested/vctrainer.exe
set -euo pipefail
arch=$1
tested=$(realpath "$2")
root=$(cd "$(dirname "$0")/../.." && pwd)
start=$SECONDS

work=$(mktemp -d /tmp/vctrainer-reproducible.XXXXXX)
trap 'rm -rf "$work"' EXIT
src=$work/another/place/vctrainer

# The files as they are now, uncommitted changes included, so the test checks what is tested;
# nothing git ignores (no build/, no dist/).
(cd "$root" && git ls-files -z --cached --others --exclude-standard) |
    while IFS= read -r -d '' f; do
        [ -e "$root/$f" ] || continue # deleted, not yet committed
        mkdir -p "$src/$(dirname "$f")"
        cp -p "$root/$f" "$src/$f"
    done

if ! out=$(cd "$src" && bash tools/release.sh "$arch" 2>&1); then
    echo "$out"
    echo "FAIL: tools/release.sh $arch failed on a copy of the sources"
    exit 1
fi
released=$(echo "$src"/dist/vctrainer-*-"$arch".exe)
echo "release build of $arch in $src: $((SECONDS - start)) s"
(cd "$src/dist" && sha256sum "$(basename "$released")") | sed 's/^/released: /'
sha256sum "$tested" | sed 's/^/tested:   /'

if cmp -s "$tested" "$released"; then
    echo "PASS: byte-identical ($(stat -c %s "$released") bytes)"
    exit 0
fi

echo "FAIL: $released differs from $tested"
echo "(a stale build? ./test.sh builds first; ctest alone does not)"
echo "differing bytes: $( (cmp -l "$tested" "$released" || true) | wc -l)"
# Where the differences are: which sections, and whether a path of either build leaked in.
/usr/bin/python3 - "$tested" "$released" <<'PY'
import sys, pefile
a, b = (open(p, "rb").read() for p in sys.argv[1:3])
pe = pefile.PE(data=a)
where = {}
for i, (x, y) in enumerate(zip(a, b)):
    if x != y:
        s = next((s.Name.rstrip(b"\0").decode() for s in pe.sections
                  if s.PointerToRawData <= i < s.PointerToRawData + s.SizeOfRawData), "headers")
        where.setdefault(s, []).append(i)
for s, offsets in where.items():
    print(f"  {s}: {len(offsets)} bytes, first at 0x{offsets[0]:x}")
if len(a) != len(b):
    print(f"  sizes {len(a)} and {len(b)}")
PY
for p in "$root" "$work"; do
    if strings -a "$tested" "$released" | grep -F "$p" >/dev/null; then
        echo "  the path $p is inside"
    fi
done
exit 1
