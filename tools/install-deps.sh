#!/bin/sh
# Installs the Debian packages the build and the Wine tests need, only when one is missing.
set -eu

PACKAGES="cmake make g++ g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest \
libgtest-dev wine wine64 xvfb xdotool imagemagick fonts-wqy-zenhei x11-utils python3 procps \
libasound2 python3-fonttools python3-pil clang libclang-rt-14-dev"
# Wine's own fonts: its Marlett draws the title bar's button symbols (run.sh, tools/pictures.sh).
PACKAGES="$PACKAGES fonts-wine"
# A real reader of the window's texts (tesseract with the simplified-Chinese data).
PACKAGES="$PACKAGES tesseract-ocr tesseract-ocr-chi-sim"
# The guides' pictures of the window, stored small (tools/pictures.sh).
PACKAGES="$PACKAGES optipng"
# The 32-bit exe, and the PE reader that checks both exes.
PACKAGES="$PACKAGES g++-mingw-w64-i686-posix binutils-mingw-w64-i686 python3-pefile"
# What makes the chroot the 32-bit exe runs in (tools/x86/env.sh); wine32 itself goes only there.
PACKAGES="$PACKAGES debootstrap util-linux"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -n "$missing" ]; then
    echo "Installing:$missing"
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages and not root: run as root or install them by hand." >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    # shellcheck disable=SC2086
    apt-get install -y -qq $missing >/dev/null
fi
