#!/bin/bash
# The pictures of the trainer's window that the players' guides show, made from the built exe:
#   tools/pictures.sh            builds the 64-bit exe and makes docs/*.png anew (commit them)
#   tools/pictures.sh --check <build>/e2e_pictures.exe
#                                makes them in the build and compares them pixel for pixel with
#                                the committed ones: the test e2e_pictures_x64, in test.sh's
#                                harness
# Both take them the same way: in a private 1024 x 768 X display, in a copy of the harness's
# prefix made plain as a player's is (nothing linked to the GUI font) at 96 DPI, with Wine's own
# Marlett in its Fonts folder, so that the title bar's buttons show their symbols as on Windows
# and in most Wine builds (Debian's Wine alone doesn't find that font by itself), with C: a
# network drive (not searched) and a stand-in game on the hard disk E:, e2e_pictures.exe starts
# the trainer, selects each page and saves the window's rectangle. Through the see-through slogan
# shows a plain blue desktop. The preview's picture is its first frame, caught as the loop comes
# round to it; the check leaves it out, as a frame on screen for 50 ms is caught on the move.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
docs=$repo/docs

# What each picture shows, for the messages.
describe() {
    case $1 in
    page0-hotkeys) echo 'page 0 "游戏外挂" (the hotkeys)' ;;
    page1-preview) echo 'page 1 "效果预览" (the preview)' ;;
    page2-links) echo 'page 2 "相关链接", with the slogan shown' ;;
    page3-patch) echo 'page 3 "坦克VS飞机" (the patch)' ;;
    page3-patched) echo 'page 3 "坦克VS飞机" after a patch run' ;;
    esac
}
compared="page0-hotkeys page2-links page3-patch page3-patched"
# The desktop seen through the slogan's characters.
desktop='#3A6EA5'

# Inside the prepared copy (run by with-prefix, its wineserver down): made plain, given Marlett,
# then the pictures taken. A program reads the font links and the Fonts folder as it starts, so
# the trainer started after these changes sees them.
if [ "${1:-}" = --inside ]; then
    . "$repo/tools/wine/harness.sh"
    cp "$HARNESS_MARLETT" "$WINEPREFIX/drive_c/windows/Fonts/"
    for face in Tahoma 'MS Shell Dlg'; do
        timeout 60 wine reg delete \
            'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
            /v "$face" /f >/dev/null 2>&1 || true
    done
    # One run: well inside CTest's TIMEOUT for the test (README, "Time limits").
    RUN_BOUND=300
    exec timeout -k 5 "$RUN_BOUND" wine 'W:\e2e_pictures.exe' --gtest_filter="$2"
fi

# Takes the pictures with the given program and gtest filter and writes them as PNGs into a
# folder.
take() { # e2e_pictures.exe, folder, filter
    local exe build work game bmp png status=0
    exe=$(realpath "$1")
    build=$(dirname "$exe")
    work=$(mktemp -d "$HARNESS_DIR/pictures.XXXXXX")
    game="$work/e/Games/Grand Theft Auto Vice City"
    mkdir -p "$game/data" "$2"
    printf 'MZ' >"$game/gta-vc.exe"
    cp "$repo/tests/fixtures/tank.ide" "$game/data/default.ide"
    rm -rf "$build/pictures"
    "$repo/tools/wine/with-prefix" --dpi 96 --drive "w:=$build:network" --drive "e:=$work/e:hd" \
        --type c:=network -- bash "$0" --inside "$3" || status=$?
    rm -rf "$work"
    for bmp in "$build"/pictures/*.bmp; do
        [ -f "$bmp" ] || continue
        png=$2/$(basename "$bmp" .bmp).png
        # The BMP's fourth byte is no colour's. What shows through is the backdrop's magenta,
        # drawn as a plain desktop of Windows' classic blue.
        convert "$bmp" -alpha off -fill "$desktop" -opaque '#FF00FF' -strip "$png"
        optipng -quiet "$png"
    done
    return $status
}

if [ "${1:-}" = --check ]; then
    : "${HARNESS_DIR:?pictures.sh --check: no harness (run the tests through ./test.sh)}"
    made=$(dirname "$(realpath "$2")")/pictures-made
    rm -rf "$made"
    status=0
    take "$2" "$made" '-*Preview*' || {
        echo "e2e_pictures.exe failed (above): the pictures were not all taken"
        status=1
    }
    for name in $compared; do
        what="docs/$name.png, $(describe "$name")"
        if [ ! -f "$made/$name.png" ]; then
            echo "$what: not taken"
            status=1
            continue
        fi
        code=0
        differ=$(compare -metric AE "$docs/$name.png" "$made/$name.png" "$made/$name-diff.png" \
            2>&1) || code=$?
        case $code in
        0) echo "$what: the same" ;;
        1)
            echo "$what: $differ pixels differ from what the exe shows now ($made/$name.png;" \
                "red in $made/$name-diff.png)"
            status=1
            ;;
        *)
            echo "$what: not comparable with what the exe shows now ($made/$name.png): $differ"
            status=1
            ;;
        esac
    done
    if [ $status -ne 0 ]; then
        echo "The window no longer looks as the guides show it. If the change is meant, make" \
            "the pictures anew with tools/pictures.sh and commit docs/*.png."
    fi
    exit $status
fi

cd "$repo"
tools/install-deps.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$(nproc)" --target vctrainer e2e_pictures
. tools/wine/harness.sh
trap harness_stop EXIT
harness_start
take build/windows/e2e_pictures.exe "$docs" '*'
ls -l "$docs"/*.png
