#!/usr/bin/python3
"""Makes Calimor.ttf, the calligraphy face of the slogan, from Debian's AR PL UKai (Kai style).

Needs fonts-arphic-ukai and python3-fonttools. The result is committed; the build only embeds it.
The subset keeps ASCII, the GB2312 symbols and its 3,755 common (level 1) characters, so the slogan
and everyday simplified-Chinese text render, while the file that start-up writes stays near two
megabytes instead of seventeen.
"""
import datetime
import sys
from pathlib import Path

from fontTools import subset
from fontTools.ttLib import TTCollection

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
    chars = [chr(c) for c in range(0x20, 0x7F)]
    for lead in list(range(0xA1, 0xAA)) + list(range(0xB0, 0xD8)):
        for trail in range(0xA1, 0xFF):
            try:
                chars.append(bytes([lead, trail]).decode("gb2312"))
            except UnicodeDecodeError:
                pass
    return "".join(chars)


def rename(font):
    name = font["name"]
    copyright_text = name.getDebugName(0)
    licence_text = name.getDebugName(13)
    licence_url = name.getDebugName(14)
    name.names = []
    strings = {
        0: copyright_text,
        1: FAMILY,
        2: SUBFAMILY,
        3: FAMILY + " " + SUBFAMILY + " " + MODIFIED,
        4: FAMILY,
        5: "Version 1.000; derived from AR PL UKai CN 0.2.20080216",
        6: POSTSCRIPT,
        10: NOTICE,
        13: licence_text,
        14: licence_url,
    }
    for name_id, text in strings.items():
        if not text:
            continue
        for lang in LANGUAGES:
            # Names 1, 2 and 4 carry the face in both languages; the others once, in English.
            if lang != 0x0409 and name_id not in (1, 2, 4):
                continue
            name.setName(text, name_id, 3, 1, lang)
    # A Macintosh family name keeps tools that read only that record from seeing the old name.
    name.setName("Calimor", 1, 1, 0, 0)
    name.setName(SUBFAMILY, 2, 1, 0, 0)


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
    rename(font)
    os2 = font["OS/2"]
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
    print(f"{OUT.name}: {OUT.stat().st_size} bytes, {len(font.getGlyphOrder())} glyphs")


if __name__ == "__main__":
    main()
