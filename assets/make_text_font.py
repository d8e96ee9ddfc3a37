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
import re
import sys
from pathlib import Path

from fontTools import subset
from fontTools.ttLib import TTCollection

from fontsubset import gb2312_characters, rename, save_regular_gb2312

SOURCE = Path("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc")
HERE = Path(__file__).resolve().parent
ROOT = HERE.parent
OUT = HERE / "KestadHei.ttf"

FAMILY = "Kestad Hei"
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


def window_texts():
    """The wide literals of the sources that hold the window's texts: some may lie outside GB2312."""
    literal = re.compile(r'L"((?:[^"\\\n]|\\.)*)"')
    return "".join(found.group(1) for folder in ("app", "ui", "patcher")
                   for path in sorted((ROOT / folder).glob("*.cpp"))
                   for found in literal.finditer(path.read_text(encoding="utf-8")))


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
    subsetter.populate(text=latin + "…‘’“”–—" + gb2312_characters(list(range(0xA1, 0xAA)) + list(range(0xB0, 0xF8)))
                        + window_texts())
    subsetter.subset(font)
    rename(font, FAMILY, "Version 1.000; derived from WenQuanYi Micro Hei 0.2.0-beta", POSTSCRIPT,
           NOTICE, ("Licensed under the Apache License, Version 2.0",
                    "http://www.apache.org/licenses/LICENSE-2.0"), MODIFIED, LANGUAGES)
    upm = font["head"].unitsPerEm
    ascent, descent = round(ASCENT * upm), round(DESCENT * upm)
    os2, hhea = font["OS/2"], font["hhea"]
    os2.usWinAscent, os2.usWinDescent = ascent, descent
    os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap = ascent, -descent, 0
    hhea.ascent, hhea.descent, hhea.lineGap = ascent, -descent, 0
    save_regular_gb2312(font, OUT, MODIFIED)
    print(f"{OUT.name}: {OUT.stat().st_size} bytes, {len(font.getGlyphOrder())} glyphs, "
          f"gasp {font['gasp'].gaspRange}")


if __name__ == "__main__":
    main()
