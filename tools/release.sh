#!/bin/bash
# Builds the release: dist/vctrainer-<version>-x64.exe, -x86.exe and dist/SHA256SUMS.
#   tools/release.sh            both exes
#   tools/release.sh x64        only the named ones (the reproducibility test builds one at a time)
# Each exe is built from scratch in build/release/<arch> with the same preset as the tested build,
# checked (tests/release/check_exe.py), and copied to dist/. The same commit gives the same bytes
# in any folder at any time, so anyone can rebuild a release and compare its checksums.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

archs=("$@")
if [ ${#archs[@]} -eq 0 ]; then archs=(x64 x86); fi

preset_of() {
    case "$1" in
    x64) echo windows ;;
    x86) echo windows32 ;;
    *) echo "release.sh: unknown architecture '$1' (x64 or x86)" >&2; return 1 ;;
    esac
}
for arch in "${archs[@]}"; do preset_of "$arch" >/dev/null; done

# Checksums of an exe that no commit makes would promise what nobody can rebuild. (A copy of the
# sources without git, as the reproducibility test makes, is built as it is.)
if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$root" ] &&
    [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "release.sh: the working tree has uncommitted changes; commit or stash them first." >&2
    git status --short --untracked-files=no >&2
    exit 1
fi

tools/install-deps.sh

files=()
version=
for arch in "${archs[@]}"; do
    dir=build/release/$arch
    rm -rf "$dir"
    cmake --preset "$(preset_of "$arch")" -B "$dir" -DVCTRAINER_TESTS=OFF >/dev/null
    cmake --build "$dir" --target vctrainer -j"$(nproc)" >/dev/null
    # The build's CTest list holds the exe's checks with this build's paths; run only those.
    check="ctest --test-dir $dir --no-tests=error --output-on-failure -R ^release_exe_$arch\$"
    if ! out=$($check 2>&1); then
        echo "$out" >&2
        exit 1
    fi
    v=$(cat "$dir/generated/version.txt")
    if [ -n "$version" ] && [ "$v" != "$version" ]; then
        echo "release.sh: the builds disagree on the version ($version, $v)" >&2
        exit 1
    fi
    version=$v
    files+=("vctrainer-$version-$arch.exe")
    mkdir -p dist
    cp "$dir/vctrainer.exe" "dist/vctrainer-$version-$arch.exe"
done

# The bytes depend on the toolchain's versions; say which made these.
echo "Built with:"
dpkg-query -W -f='  ${Package} ${Version}\n' cmake binutils-mingw-w64-x86-64 binutils-mingw-w64-i686 \
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-x86-64-dev mingw-w64-i686-dev

cd dist
sha256sum -- "${files[@]}" >SHA256SUMS
sha256sum -c --quiet SHA256SUMS
ls -l -- "${files[@]}" SHA256SUMS
cat SHA256SUMS
