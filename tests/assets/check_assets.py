#!/usr/bin/python3
"""Checks the committed font and animation with readers independent of the trainer's own code:
fonttools for the font, PIL and ImageMagick's identify for the GIF."""
import re
import subprocess
import sys
import unittest
from pathlib import Path

from fontTools.ttLib import TTFont
from PIL import Image

ROOT = Path(__file__).resolve().parents[2]
ASSETS = ROOT / "assets"
FACE = "草檀斋Calimor字体"
# Where the window's texts are written: the template in app/, the status texts in patcher/.
TEXT_SOURCES = ("app", "ui", "patcher")


def window_texts():
    """Every wide string literal of the sources that hold the window's texts, unescaped."""
    literal = re.compile(r'L"((?:[^"\\\n]|\\.)*)"')
    escapes = {"r": "\r", "n": "\n", "t": "\t"}
    texts = []
    for folder in TEXT_SOURCES:
        for path in sorted((ROOT / folder).glob("*.cpp")):
            for found in literal.finditer(path.read_text(encoding="utf-8")):
                texts.append(re.sub(r"\\(.)", lambda e: escapes.get(e.group(1), e.group(1)),
                                    found.group(1)))
    return texts


class FontTest(unittest.TestCase):
    def setUp(self):
        self.font = TTFont(ASSETS / "Calimor.ttf")

    def test_is_a_truetype_font_with_glyph_outlines(self):
        self.assertEqual(self.font.sfntVersion, "\x00\x01\x00\x00")
        self.assertIn("glyf", self.font)
        self.assertNotIn("CFF ", self.font)

    def test_windows_names_in_english_and_chinese(self):
        name = self.font["name"]
        for lang in (0x0409, 0x0804):
            with self.subTest(lang=hex(lang)):
                for name_id, want in ((1, FACE), (2, "Regular"), (4, FACE)):
                    record = name.getName(name_id, 3, 1, lang)
                    self.assertIsNotNone(record, f"name {name_id}")
                    self.assertEqual(record.toUnicode(), want)

    def test_slogan_glyphs_have_outlines(self):
        cmap = self.font.getBestCmap()
        glyf = self.font["glyf"]
        for ch in "为人民服务":
            with self.subTest(ch=ch):
                self.assertIn(ord(ch), cmap)
                self.assertGreater(glyf[cmap[ord(ch)]].numberOfContours, 0)

    def test_holds_every_character_of_the_window_texts(self):
        # The window falls back to this face where the system has no Chinese one.
        texts = window_texts()
        joined = "".join(texts)
        for sample in ("热键与功能说明：", "游戏外挂", "变为飞机", "没有找到游戏目录"):
            self.assertIn(sample, joined, "the texts are read from the sources")
        self.assertIn('"变为飞机"', joined, "escapes are undone")
        cmap = self.font.getBestCmap()
        glyf = self.font["glyf"]
        chars = {c for c in joined if c >= " "}
        missing = sorted(c for c in chars if ord(c) not in cmap)
        self.assertEqual(missing, [], "add them to make_font.py's subset and run it")
        blank = sorted(c for c in chars - {" "} if glyf[cmap[ord(c)]].numberOfContours == 0)
        self.assertEqual(blank, [])

    def test_regular_weight_and_simplified_chinese_code_page(self):
        os2 = self.font["OS/2"]
        self.assertEqual(os2.usWeightClass, 400)
        self.assertTrue(os2.ulCodePageRange1 & (1 << 18), "GB2312 code page bit")

    def test_keeps_its_licence_beside_it(self):
        text = (ASSETS / "Calimor-LICENSE.txt").read_text(encoding="utf-8")
        self.assertIn("ARPHIC PUBLIC LICENSE", text)


class PreviewTest(unittest.TestCase):
    PATH = ASSETS / "preview.gif"

    def test_header_loop_and_comment(self):
        data = self.PATH.read_bytes()
        self.assertEqual(data[:6], b"GIF89a")
        im = Image.open(self.PATH)
        self.assertEqual(im.size, (176, 144))
        self.assertEqual(im.info.get("loop"), 254)
        self.assertTrue(0 < len(im.info.get("comment", b"")) < 100)
        self.assertEqual(data.count(b"NETSCAPE2.0"), 1)

    def test_42_full_frames_with_delay_0_and_no_transparency(self):
        im = Image.open(self.PATH)
        self.assertEqual(im.n_frames, 42)
        for i in range(im.n_frames):
            im.seek(i)
            with self.subTest(frame=i):
                self.assertEqual(im.tile[0][1], (0, 0, 176, 144), "covers the whole screen")
                self.assertEqual(im.info.get("duration", 0), 0)
                self.assertIn(im.disposal_method, (0,))
                self.assertNotIn("transparency", im.info)

    def test_identify_sees_256_entry_colour_tables_and_no_interlace(self):
        out = subprocess.run(["identify", "-verbose", str(self.PATH)], check=True,
                             capture_output=True, text=True).stdout
        lines = [line.strip() for line in out.splitlines()]
        self.assertEqual(lines.count("Colormap entries: 256"), 42)
        self.assertEqual(lines.count("Interlace: None"), 42)
        self.assertEqual(sum(line.startswith("Geometry: 176x144+0+0") for line in lines), 42)

    def test_no_colour_table_entry_is_the_colour_key(self):
        out = subprocess.run(["identify", "-verbose", str(self.PATH)], check=True,
                             capture_output=True, text=True).stdout
        lines = out.splitlines()
        entries = []
        for i, line in enumerate(lines):
            if line.strip() == "Colormap:":
                for entry in lines[i + 1:i + 257]:
                    found = re.match(r"\s*\d+: \(\s*(\d+),\s*(\d+),\s*(\d+)\)", entry)
                    if found:
                        entries.append(found.groups())
        self.assertEqual(len(entries), 42 * 256, "every frame's colour table is listed")
        self.assertNotIn(("0", "255", "0"), entries)


if __name__ == "__main__":
    sys.exit(unittest.main())
