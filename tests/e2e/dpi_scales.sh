#!/bin/bash
# Runs the DPI end-to-end tests at four screen scales (LogPixels 96, 120, 144 and 192), each in a
# copy of the harness's prefix made plain: a Chinese face installed but nothing linked to the GUI
# font, as a player's prefix is. C: is a network drive; E: is a hard disk with the game on it.
#   dpi_scales.sh <build>/e2e_dpi.exe <tests/fixtures>
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)

# Inside a prepared copy (run by with-prefix, its wineserver down): make it the given scale.
if [ "${1:-}" = --inside ]; then
    dpi=$2
    build=$3
    for face in Tahoma 'MS Shell Dlg'; do
        timeout 60 wine reg delete \
            'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
            /v "$face" /f >/dev/null 2>&1 || true
    done
    # winecfg's "Screen resolution": both places Wine reads it from.
    timeout 60 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" \
        /f >/dev/null 2>&1
    timeout 60 wine reg add \
        'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
        /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
    timeout 60 wineserver -w
    # Wine now and then refuses a start on a busy machine (error 1359): the program never runs and
    # says nothing. gtest's report, written at the end of every run, tells a run from no start.
    report=$build/e2e_dpi-$dpi.xml
    # One scale's run: RUN_BOUND x 4 scales is below CTest's TIMEOUT for the test (README, "Time
    # limits"); a start that Wine refuses ends at once.
    RUN_BOUND=300
    for attempt in 1 2 3; do
        rm -f "$report"
        code=0
        E2E_DPI=$dpi timeout -k 5 "$RUN_BOUND" wine 'W:\e2e_dpi.exe' "--gtest_output=xml:W:\\e2e_dpi-$dpi.xml" ||
            code=$?
        if [ -f "$report" ]; then exit "$code"; fi
        echo "e2e_dpi.exe ran no test (exit $code, start $attempt of 3)"
    done
    exit 1
fi

exe=$(realpath "$1")
fixtures=$(realpath "$2")
build=$(dirname "$exe")
work=$(mktemp -d "${HARNESS_DIR:?dpi_scales.sh: no harness (run the tests through ./test.sh)}/dpi.XXXXXX")
trap 'rm -rf "$work"' EXIT

shots=$build/dpi-shots
mkdir -p "$shots"
rm -f "$shots"/*.bmp "$shots"/*.txt
status=0
for dpi in 96 120 144 192; do
    echo "== LogPixels $dpi"
    # The game where a player has it, its definition file a fresh copy for each run.
    game="$work/$dpi/Rockstar Games/Grand Theft Auto Vice City"
    mkdir -p "$game/data"
    : >"$game/gta-vc.exe"
    cp "$fixtures/tank.ide" "$game/data/default.ide"
    "$repo/tools/wine/with-prefix" --drive "w:=$build:network" --drive "e:=$work/$dpi:hd" \
        --type c:=network -- bash "$0" --inside "$dpi" "$build" || status=1
done
echo "Screenshots of every page at every scale: $shots/"

# A real reader on what each scale shows: the help and the patch page's instructions, at least
# 90 % of their Chinese characters; the title, active, every one of its characters in order.
echo "== read by tesseract"
for dpi in 96 120 144 192; do
    for text in help instructions; do
        if [ ! -f "$shots/$dpi-$text.bmp" ]; then
            echo "$dpi-$text.bmp: not saved"
            status=1
        elif ! /usr/bin/python3 "$repo/tests/e2e/ocr_share.py" "$shots/$dpi-$text.bmp" \
            "$shots/$dpi-$text.txt" 90; then
            echo "  below 90 %"
            status=1
        fi
    done
    shot=$shots/$dpi-title-active.bmp
    if [ ! -f "$shot" ]; then
        echo "$(basename "$shot"): not saved"
        status=1
    elif ! /usr/bin/python3 "$repo/tests/e2e/ocr_share.py" "$shot" "$shots/$dpi-title.txt" 100 \
        --bar; then
        echo "  the title is not read whole"
        status=1
    fi
done
exit $status
