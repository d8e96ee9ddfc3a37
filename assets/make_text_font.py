#!/usr/bin/python3
"""Makes KestadHei.ttf, the plain face of the window's texts, from Debian's WenQuanYi Micro Hei.

Needs fonts-wqy-microhei and python3-fonttools (or the font's path as the first argument). The
result is committed; the build only embeds it.

Why a face of our own: under Wine the window's texts come out unsmoothed in the Chinese faces a
Linux system has, because Wine obeys a face's "gasp" table and WenQuanYi Zen Hei's forbids
smoothing from 9 to 16 pixels; at the GUI font's 11 pixels their thin strokes then drop out.
Micro Hei asks for smoothing at every size above 5 pixels, and this copy keeps that table.

The subset keeps ASCII, Latin-1, the GB2312 symbols and all 6,763 GB2312 characters: the window's
texts, and the folder names a path in the status line may hold. Its line height is 1.08 em, so
that at 11 pixels a line takes 12: the help's eighteen lines fit their label, as they do in the
GUI font of Windows.
"""
import datetime
import re
import sys
from pathlib import Path

from fontTools import subset
from fontTools.ttLib import TTCollection

SOURCE = Path("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc")
HERE = Path(__file__).resolve().parent
ROOT = HERE.parent
OUT = HERE / "KestadHei.ttf"

FAMILY = "Kestad Hei"
SUBFAMILY = "Regular"
POSTSCRIPT = "KestadHei-Regular"
# Fixed so that running the script twice gives the same bytes.
MODIFIED = "2026-12-13"
NOTICE = (
    "Modified " + MODIFIED + " by the vctrainer project from WenQuanYi Micro Hei 0.2.0-beta "
    "(Debian fonts-wqy-microhei): subset to ASCII, Latin-1, general punctuation and GB2312, "
    "line metrics set to 0.9 em above and 0.18 em below the baseline, renamed to Kestad Hei. "
    "Distributed under the Apache License 2.0, whose text accompanies this file as "
    "KestadHei-LICENSE.txt."
)
LANGUAGES = (0x0409, 0x0804)  # English (US), Chinese (PRC)
ASCENT, DESCENT = 0.9, 0.18  # of the em


def gb2312_text():
    chars = []
    for lead in list(range(0xA1, 0xAA)) + list(range(0xB0, 0xF8)):
        for trail in range(0xA1, 0xFF):
            try:
                chars.append(bytes([lead, trail]).decode("gb2312"))
            except UnicodeDecodeError:
                pass
    return "".join(chars)


def window_texts():
    """The wide literals of the sources that hold the window's texts: some may lie outside GB2312."""
    literal = re.compile(r'L"((?:[^"\\\n]|\\.)*)"')
    return "".join(found.group(1) for folder in ("app", "ui", "patcher")
                   for path in sorted((ROOT / folder).glob("*.cpp"))
                   for found in literal.finditer(path.read_text(encoding="utf-8")))


def rename(font):
    name = font["name"]
    copyright_text = name.getDebugName(0)
    name.names = []
    strings = {
        0: copyright_text,
        1: FAMILY,
        2: SUBFAMILY,
        3: FAMILY + " " + SUBFAMILY + " " + MODIFIED,
        4: FAMILY,
        5: "Version 1.000; derived from WenQuanYi Micro Hei 0.2.0-beta",
        6: POSTSCRIPT,
        10: NOTICE,
        13: "Licensed under the Apache License, Version 2.0",
        14: "http://www.apache.org/licenses/LICENSE-2.0",
    }
    for name_id, text in strings.items():
        if not text:
            continue
        for lang in LANGUAGES:
            # Names 1, 2 and 4 carry the face in both languages; the others once, in English.
            if lang != 0x0409 and name_id not in (1, 2, 4):
                continue
            name.setName(text, name_id, 3, 1, lang)
    name.setName(FAMILY, 1, 1, 0, 0)
    name.setName(SUBFAMILY, 2, 1, 0, 0)


def main():
    source = Path(sys.argv[1]) if len(sys.argv) > 1 else SOURCE
    if not source.exists():
        sys.exit(f"{source} is missing: apt-get install fonts-wqy-microhei")
    font = TTCollection(str(source)).fonts[0]  # the proportional face, not the Mono one
    options = subset.Options()
    options.layout_features = []
    options.drop_tables += ["FFTM", "GDEF", "GPOS", "GSUB", "vhea", "vmtx"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.glyph_names = False
    subsetter = subset.Subsetter(options)
    latin = "".join(chr(c) for c in range(0x20, 0x7F)) + "".join(chr(c) for c in range(0xA0, 0x100))
    subsetter.populate(text=latin + "…‘’“”–—" + gb2312_text() + window_texts())
    subsetter.subset(font)
    rename(font)
    upm = font["head"].unitsPerEm
    ascent, descent = round(ASCENT * upm), round(DESCENT * upm)
    os2, hhea = font["OS/2"], font["hhea"]
    os2.usWinAscent, os2.usWinDescent = ascent, descent
    os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap = ascent, -descent, 0
    hhea.ascent, hhea.descent, hhea.lineGap = ascent, -descent, 0
    os2.usWeightClass = 400
    os2.fsSelection = (os2.fsSelection & ~0b1100001) | 0b1000000  # REGULAR, not italic or bold
    os2.ulCodePageRange1 |= 1 << 18  # GB2312
    font["head"].macStyle = 0
    # Reproducible bytes: fixed timestamps instead of "now".
    stamp = int((datetime.datetime.fromisoformat(MODIFIED) - datetime.datetime(1904, 1, 1)).total_seconds())
    font["head"].created = stamp
    font["head"].modified = stamp
    font.recalcTimestamp = False
    font.save(str(OUT))
    print(f"{OUT.name}: {OUT.stat().st_size} bytes, {len(font.getGlyphOrder())} glyphs, "
          f"gasp {font['gasp'].gaspRange}")


if __name__ == "__main__":
    main()
