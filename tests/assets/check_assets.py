#!/usr/bin/python3
"""Checks the committed font, animation and icon with readers independent of the trainer's own
code: fonttools for the font, PIL and ImageMagick's identify for the GIF, PIL for the icon."""
import re
import struct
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

    def test_regular_weight_and_simplified_chinese_code_page(self):
        os2 = self.font["OS/2"]
        self.assertEqual(os2.usWeightClass, 400)
        self.assertTrue(os2.ulCodePageRange1 & (1 << 18), "GB2312 code page bit")

    def test_keeps_its_licence_beside_it(self):
        text = (ASSETS / "Calimor-LICENSE.txt").read_text(encoding="utf-8")
        self.assertIn("ARPHIC PUBLIC LICENSE", text)


class TextFaceTest(unittest.TestCase):
    """The plain face the window's texts are drawn in under Wine."""

    def setUp(self):
        self.font = TTFont(ASSETS / "KestadHei.ttf")

    def test_holds_every_character_of_the_window_texts(self):
        texts = window_texts()
        joined = "".join(texts)
        for sample in ("热键与功能说明：", "游戏外挂", "变为飞机", "没有找到游戏目录"):
            self.assertIn(sample, joined, "the texts are read from the sources")
        self.assertIn('"变为飞机"', joined, "escapes are undone")
        cmap = self.font.getBestCmap()
        glyf = self.font["glyf"]
        # The ellipsis stands for the folders a shortened path leaves out.
        chars = {c for c in joined if c >= " "} | {"…"}
        missing = sorted(c for c in chars if ord(c) not in cmap)
        self.assertEqual(missing, [], "run make_text_font.py")
        blank = sorted(c for c in chars - {" "} if glyf[cmap[ord(c)]].numberOfContours == 0)
        self.assertEqual(blank, [])

    def test_holds_the_folder_names_a_path_may_have(self):
        cmap = self.font.getBestCmap()
        for word in ("游戏", "侠盗猎车手", "罪恶都市", "桌面", "下载", "Program Files (x86)"):
            with self.subTest(word=word):
                self.assertTrue(all(ord(c) in cmap for c in word))

    def test_asks_for_smoothing_at_the_text_size(self):
        # Wine draws a face unsmoothed wherever its gasp table says so, and then thin strokes
        # drop out at 11 pixels.
        ranges = sorted(self.font["gasp"].gaspRange.items())
        for size in range(9, 17):
            flags = next(flags for top, flags in ranges if size <= top)
            self.assertTrue(flags & 2, f"no smoothing at {size} px")

    def test_a_line_at_eleven_pixels_takes_twelve(self):
        # The help's eighteen lines then fit their label, 224 pixels high.
        os2, upm = self.font["OS/2"], self.font["head"].unitsPerEm
        ascent, descent = round(os2.usWinAscent * 11 / upm), round(os2.usWinDescent * 11 / upm)
        self.assertEqual(ascent + descent, 12)

    def test_names_and_licence(self):
        name = self.font["name"]
        self.assertEqual(name.getName(1, 3, 1, 0x0409).toUnicode(), "Kestad Hei")
        text = (ASSETS / "KestadHei-LICENSE.txt").read_text(encoding="utf-8")
        self.assertIn("Apache License", text)
        self.assertIn("WenQuanYi Micro Hei", text)


class IconTest(unittest.TestCase):
    """One image of each size Windows asks for, from 100 % to 200 % and Explorer's views."""
    SIZES = [16, 20, 24, 32, 40, 48, 64, 256]

    def setUp(self):
        self.bytes = (ASSETS / "app.ico").read_bytes()

    def entries(self):
        _, kind, count = struct.unpack_from("<HHH", self.bytes)
        self.assertEqual(kind, 1)
        for i in range(count):
            side, _, _, _, _, bits, size, offset = struct.unpack_from(
                "<BBBBHHII", self.bytes, 6 + 16 * i)
            yield side or 256, bits, self.bytes[offset:offset + size]

    def test_every_size_once_in_32_bit_colour_the_largest_as_png(self):
        entries = list(self.entries())
        self.assertEqual([side for side, _, _ in entries], self.SIZES)
        for side, bits, image in entries:
            self.assertEqual(bits, 32, side)
            self.assertEqual(image.startswith(b"\x89PNG"), side == 256, side)

    def test_each_size_reads_as_its_own_opaque_image(self):
        icon = Image.open(ASSETS / "app.ico")
        self.assertEqual(sorted(icon.info["sizes"]), [(s, s) for s in self.SIZES])
        for side in self.SIZES:
            icon.size = (side, side)
            image = icon.convert("RGBA")
            self.assertEqual(image.size, (side, side))
            self.assertEqual(image.getextrema()[3], (255, 255), side)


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
