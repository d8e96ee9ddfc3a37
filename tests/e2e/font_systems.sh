#!/bin/bash
# Runs the font end-to-end tests on three kinds of system, each in a copy of the harness's prefix:
#   linked    a Chinese face linked to the GUI font, as the harness makes its prefix
#   unlinked  the Chinese face installed but nothing linked to the GUI font, as in a plain prefix
#   none      no Chinese face at all: a font configuration that offers DejaVu only
# C: is a network drive in each, so a patch run finds no fixed drive and ends at once.
#   font_systems.sh <build>/e2e_fonts.exe
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)

# Inside a prepared copy (run by with-prefix, its wineserver down): make it the given system.
if [ "${1:-}" = --inside ]; then
    system=$2
    if [ "$system" != linked ]; then
        for face in Tahoma 'MS Shell Dlg'; do
            timeout 60 wine reg delete \
                'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
                /v "$face" /f >/dev/null 2>&1 || true
        done
        timeout 60 wineserver -w
    fi
    if [ "$system" = none ]; then
        # Wine keeps the fonts it found outside the prefix in the registry and loads them from
        # there on later starts, whatever fontconfig offers then: forget them.
        sed -i '/^"[^"]*"="\(Z:\|\\\\??\\\\unix\)\\\\/d' "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg"
    fi
    # A first start: the trainer has not yet written its font into the font folder.
    rm -f "$WINEPREFIX/drive_c/windows/Fonts/Calimor.ttf"
    # One system's run: RUN_BOUND x 3 systems is below CTest's TIMEOUT for the test (README, "Time
    # limits").
    RUN_BOUND=300
    E2E_FONT_SYSTEM=$system exec timeout -k 5 "$RUN_BOUND" wine 'W:\e2e_fonts.exe'
fi

exe=$(realpath "$1")
build=$(dirname "$exe")
work=$(mktemp -d "${HARNESS_DIR:?font_systems.sh: no harness (run the tests through ./test.sh)}/fonts.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Fontconfig keeps its cache where the configuration says: a private one here.
mkdir -p "$work/cache"
cat > "$work/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>$work/cache</cachedir>
</fontconfig>
EOF

run() { # system, then environment settings for every Wine program of that copy
    local system=$1
    shift
    echo "== $system"
    env "$@" "$repo/tools/wine/with-prefix" --drive "w:=$build:network" --type c:=network -- \
        bash "$0" --inside "$system"
}
shots=$build/font-shots
rm -f "$shots"/*.bmp "$shots"/*.txt
status=0
run linked || status=1
run unlinked || status=1
run none FONTCONFIG_FILE="$work/fonts.conf" || status=1
echo "Screenshots of every page: $shots/"

# A real reader on what each system shows: the help must give back at least 90 % of its Chinese
# characters; the other pages' figures are printed for a person to compare.
echo "== read by tesseract"
for system in linked unlinked none; do
    for text in help about instructions; do
        minimum=0
        if [ "$text" = help ]; then minimum=90; fi
        if [ ! -f "$shots/$system-$text.bmp" ]; then
            echo "$system-$text.bmp: not saved"
            status=1
        elif ! /usr/bin/python3 "$repo/tests/e2e/ocr_share.py" "$shots/$system-$text.bmp" \
            "$shots/$system-$text.txt" "$minimum"; then
            echo "  below $minimum %"
            status=1
        fi
    done
done
# The title, active and behind another window: every one of its Chinese characters, in order.
for system in linked unlinked none; do
    for state in active inactive; do
        shot=$shots/$system-title-$state.bmp
        if [ ! -f "$shot" ]; then
            echo "$(basename "$shot"): not saved"
            status=1
        elif ! /usr/bin/python3 "$repo/tests/e2e/ocr_share.py" "$shot" "$shots/$system-title.txt" \
            100 --bar; then
            echo "  the title is not read whole"
            status=1
        fi
    done
done
exit $status
