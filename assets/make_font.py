#!/usr/bin/python3
"""Makes Calimor.ttf, the calligraphy face of the slogan, from Debian's AR PL UKai (Kai style).

Needs fonts-arphic-ukai and python3-fonttools. The result is committed; the build only embeds it.
The subset keeps ASCII, the GB2312 symbols and its 3,755 common (level 1) characters, so the slogan
and everyday simplified-Chinese text render, while the file that start-up writes stays near two
megabytes instead of seventeen.
"""
import sys
from pathlib import Path

from fontTools import subset
from fontTools.ttLib import TTCollection

from fontsubset import gb2312_characters, rename, save_regular_gb2312

SOURCE = Path("/usr/share/fonts/truetype/arphic/ukai.ttc")
HERE = Path(__file__).resolve().parent
OUT = HERE / "Calimor.ttf"

FAMILY = "草檀斋Calimor字体"
SUBFAMILY = "Regular"
POSTSCRIPT = "Calimor-Regular"
# Fixed so that running the script twice gives the same bytes.
MODIFIED = "2026-12-12"
NOTICE = (
    "Modified " + MODIFIED + " by the vctrainer project from AR PL UKai CN 0.2.20080216 "
    "(Debian fonts-arphic-ukai): subset to ASCII and GB2312 symbols and level 1, renamed to Calimor, vertical "
    "and positioning tables dropped. Distributed under the Arphic Public License, whose text "
    "accompanies this file as Calimor-LICENSE.txt."
)
LANGUAGES = (0x0409, 0x0804)  # English (US), Chinese (PRC)


def gb2312_text():
    ascii_text = "".join(chr(c) for c in range(0x20, 0x7F))
    return ascii_text + gb2312_characters(list(range(0xA1, 0xAA)) + list(range(0xB0, 0xD8)))


def main():
    if not SOURCE.exists():
        sys.exit(f"{SOURCE} is missing: apt-get install fonts-arphic-ukai")
    font = TTCollection(str(SOURCE)).fonts[0]  # the CN face: simplified-Chinese glyph forms
    options = subset.Options()
    options.layout_features = ["vert", "vrt2"]
    options.drop_tables += ["FFTM", "GDEF", "GPOS", "VORG", "vhea", "vmtx", "gasp"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.glyph_names = False
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=gb2312_text())
    subsetter.subset(font)
    name = font["name"]
    rename(font, FAMILY, "Version 1.000; derived from AR PL UKai CN 0.2.20080216", POSTSCRIPT,
           NOTICE, (name.getDebugName(13), name.getDebugName(14)), MODIFIED, LANGUAGES,
           mac_family="Calimor", subfamily=SUBFAMILY)
    save_regular_gb2312(font, OUT, MODIFIED)
    print(f"{OUT.name}: {OUT.stat().st_size} bytes, {len(font.getGlyphOrder())} glyphs")


if __name__ == "__main__":
    main()
