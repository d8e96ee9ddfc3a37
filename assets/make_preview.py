#!/usr/bin/python3
"""Draws preview.gif, the animation of the page "效果预览": a sunset drive along the beach road.

Needs python3-pil. The frames are drawn here with PIL; the GIF file itself is written by this
script, block by block, because its structure is fixed exactly (every frame full-size, its own
256-entry colour table after the first, a graphic control block of delay 0 and disposal 0, one
NETSCAPE2.0 block, one comment) and PIL's writer optimises frames into smaller rectangles.
No colour table entry is pure green RGB(0, 255, 0): that colour is the main window's see-through
key. The result is committed; the build only embeds it.
"""
import math
import random
import struct
from pathlib import Path

from PIL import Image, ImageDraw

W, H = 176, 144
FRAMES = 42
LOOPS = 254
COMMENT = b"vctrainer preview: Ocean Drive at sunset"
KEY = (0, 255, 0)
# The car's body colour: a marker the end-to-end test finds on screen (no other part uses it).
CAR = (255, 0, 200)
OUT = Path(__file__).resolve().parent / "preview.gif"


def lerp(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def sky(draw, horizon):
    stops = [(0.0, (38, 16, 74)), (0.45, (150, 40, 120)), (0.8, (250, 120, 90)), (1.0, (255, 190, 110))]
    for y in range(horizon):
        t = y / (horizon - 1)
        for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
            if t0 <= t <= t1:
                draw.line([(0, y), (W, y)], fill=lerp(c0, c1, (t - t0) / (t1 - t0)))
                break


def sun(draw, frame, horizon):
    cx, r = 118, 22
    cy = horizon - 6 + frame * 0.25  # sinks slowly over the loop
    for y in range(int(cy - r), horizon):
        dy = y - cy
        if abs(dy) > r:
            continue
        # Stripes that widen towards the horizon, as on a retro poster.
        if y > cy and (y - int(cy)) % 5 < (y - cy) / r * 3:
            continue
        half = math.sqrt(r * r - dy * dy)
        draw.line([(cx - half, y), (cx + half, y)], fill=lerp((255, 230, 90), (255, 110, 60), (y - cy + r) / (2 * r)))


def skyline(draw, horizon):
    rnd = random.Random(7)
    x = 0
    while x < 70:
        w = rnd.randint(7, 13)
        h = rnd.randint(14, 38)
        colour = rnd.choice([(90, 40, 110), (110, 50, 120), (75, 35, 95)])
        draw.rectangle([x, horizon - h, x + w, horizon], fill=colour)
        for wy in range(horizon - h + 3, horizon - 3, 5):
            for wx in range(x + 2, x + w - 1, 4):
                if rnd.random() < 0.55:
                    draw.point((wx, wy), fill=(255, 215, 140))
        x += w + rnd.randint(0, 3)


def sea(draw, frame, horizon, shore):
    for y in range(horizon, shore):
        t = (y - horizon) / (shore - horizon)
        draw.line([(0, y), (W, y)], fill=lerp((120, 60, 140), (20, 90, 150), t))
    # Glints under the sun, drifting with the frame.
    for i in range(14):
        y = horizon + 3 + i * 2
        phase = (frame * 3 + i * 11) % 23
        half = 14 - i * 0.6 + (phase % 5)
        draw.line([(118 - half + phase % 7 - 3, y), (118 + half + phase % 5 - 2, y)], fill=(255, 170, 110))


def beach(draw, frame, shore, road):
    draw.rectangle([0, shore, W, road], fill=(236, 200, 150))
    # Surf line that runs back and forth.
    offset = 3 * math.sin(frame / FRAMES * 2 * math.pi)
    for x in range(0, W, 2):
        y = shore + 1 + offset * 0.3 + math.sin((x + frame * 4) / 9) * 1.2
        draw.line([(x, y), (x + 2, y)], fill=(250, 245, 235))


def palm(draw, x, base, height, frame, lean):
    sway = math.sin(frame / FRAMES * 2 * math.pi + x) * 2
    top = (x + lean + sway, base - height)
    for i in range(height):
        t = i / height
        px = x + (lean + sway) * t * t
        draw.line([(px - 2, base - i), (px + 2, base - i)], fill=(60, 30, 45))
    for angle in range(0, 360, 45):
        a = math.radians(angle + sway * 4)
        end = (top[0] + math.cos(a) * 18, top[1] + math.sin(a) * 7 + 5)
        mid = ((top[0] + end[0]) / 2, min(top[1], end[1]) - 3)
        draw.line([top, mid, end], fill=(30, 70, 55), width=3)


def road(draw, frame, y0):
    draw.rectangle([0, y0, W, H], fill=(55, 50, 70))
    draw.line([(0, y0), (W, y0)], fill=(200, 200, 210))
    for x in range(-20, W + 20, 20):
        xs = x - (frame * 4) % 20
        draw.rectangle([xs, y0 + 17, xs + 10, y0 + 18], fill=(250, 220, 120))


def car(draw, frame, y0):
    x = 8 + frame * 4 - 18  # left end; the body's centre moves 4 px a frame
    body = [x, y0 + 6, x + 36, y0 + 14]
    draw.polygon([(x + 8, y0 + 6), (x + 14, y0 + 1), (x + 25, y0 + 1), (x + 30, y0 + 6)], fill=CAR)
    draw.polygon([(x + 11, y0 + 6), (x + 15, y0 + 2), (x + 19, y0 + 2), (x + 19, y0 + 6)], fill=(120, 200, 230))
    draw.polygon([(x + 21, y0 + 6), (x + 21, y0 + 2), (x + 24, y0 + 2), (x + 28, y0 + 6)], fill=(120, 200, 230))
    draw.rectangle(body, fill=CAR)
    draw.line([(x + 1, y0 + 9), (x + 35, y0 + 9)], fill=(255, 120, 230))
    for wx in (x + 8, x + 28):
        draw.ellipse([wx - 4, y0 + 10, wx + 4, y0 + 18], fill=(20, 20, 25))
        draw.ellipse([wx - 2, y0 + 12, wx + 2, y0 + 16], fill=(180, 180, 190))
    draw.rectangle([x + 35, y0 + 8, x + 36, y0 + 10], fill=(255, 250, 200))


def frame_image(frame):
    horizon, shore, road_top = 70, 92, 110
    im = Image.new("RGB", (W, H))
    draw = ImageDraw.Draw(im)
    sky(draw, horizon)
    sun(draw, frame, horizon)
    skyline(draw, horizon)
    sea(draw, frame, horizon, shore)
    beach(draw, frame, shore, road_top)
    for x, height, lean in ((22, 52, 6), (150, 60, -7), (164, 44, -4)):
        palm(draw, x, road_top + 2, height, frame, lean)
    road(draw, frame, road_top + 2)
    car(draw, frame, road_top + 8)
    return im


def palette_and_indices(im):
    q = im.quantize(colors=256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    pal = q.getpalette()[: 256 * 3]
    pal += [0] * (768 - len(pal))
    colours = [tuple(pal[i : i + 3]) for i in range(0, 768, 3)]
    colours = [(0, 254, 0) if c == KEY else c for c in colours]
    return colours, q.tobytes()


def lzw(indices, min_size=8):
    """GIF's variable-length LZW, emitting a clear code whenever the table fills."""
    clear, end = 1 << min_size, (1 << min_size) + 1
    out, bits, nbits = bytearray(), 0, 0

    def emit(code, size):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    size = min_size + 1
    table = {}
    nxt = end + 1
    emit(clear, size)
    prefix = indices[0]
    for b in indices[1:]:
        key = (prefix, b)
        if key in table:
            prefix = table[key]
            continue
        emit(prefix, size)
        if nxt < 4096:
            table[key] = nxt
            if nxt == (1 << size) and size < 12:
                size += 1
            nxt += 1
        else:
            emit(clear, size)
            table, nxt, size = {}, end + 1, min_size + 1
        prefix = b
    emit(prefix, size)
    emit(end, size)
    if nbits:
        out.append(bits & 0xFF)
    blocks = bytearray([min_size])
    for i in range(0, len(out), 255):
        chunk = out[i : i + 255]
        blocks += bytes([len(chunk)]) + chunk
    return bytes(blocks + b"\x00")


def table_bytes(colours):
    return b"".join(bytes(c) for c in colours)


def main():
    frames = [palette_and_indices(frame_image(f)) for f in range(FRAMES)]
    gif = bytearray(b"GIF89a")
    gif += struct.pack("<HHBBB", W, H, 0xF7, 0, 0)  # global table of 256 entries
    gif += table_bytes(frames[0][0])
    gif += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01" + struct.pack("<H", LOOPS) + b"\x00"
    gif += b"\x21\xFE" + bytes([len(COMMENT)]) + COMMENT + b"\x00"
    for n, (colours, indices) in enumerate(frames):
        gif += b"\x21\xF9\x04\x00\x00\x00\x00\x00"  # delay 0, disposal 0, no transparency
        local = n > 0
        gif += b"\x2C" + struct.pack("<HHHHB", 0, 0, W, H, 0x87 if local else 0x00)
        if local:
            gif += table_bytes(colours)
        gif += lzw(indices)
    gif += b"\x3B"
    OUT.write_bytes(bytes(gif))
    print(f"{OUT.name}: {len(gif)} bytes, {FRAMES} frames")


if __name__ == "__main__":
    main()
