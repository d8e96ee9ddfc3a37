#!/usr/bin/env python3
"""Draws the program icon: a white star over a Vice City sunset, at every size Windows asks for.

Windows picks the image nearest the size it needs (16 px in a window's caption at 100 %, 24 at
150 %, 32 in Alt+Tab, 48 to 256 in Explorer's views) and stretches the nearest one it has: an
icon of one size is blurred at every other scale. So the one design is drawn at each size, from
its shapes rather than from a smaller picture, with each pixel's colour the average of a grid of
samples inside it. The sizes up to 64 are 32-bit DIBs, which every Windows reads; 256 is a PNG,
as Windows Vista and later read it (a DIB of that size would take 256 KiB).
"""
import math
import struct
import sys
import zlib

SIZES = (16, 20, 24, 32, 40, 48, 64, 256)
PNG_FROM = 256

# The design, on a square of side 1 (x to the right, y down).
SKY_TOP = (90, 30, 140)      # purple
SKY_LOW = (250, 150, 40)     # orange at the horizon
SUN = (255, 210, 60)
SEA = (20, 120, 170)
SEA_DEEP = (10, 70, 120)
STAR = (255, 255, 255)
OUTLINE = (40, 20, 70)
HORIZON = 0.75
SUN_CENTRE, SUN_RADIUS = (0.5, 0.75), 0.19
STAR_CENTRE, STAR_OUTER, STAR_INNER = (0.5, 0.41), 0.34, 0.14
# The star's dark rim, so that it stands off the pale sky near the horizon at every size.
RIM = 0.035
WAVES = 3


def star_radius(angle):
    """The star's edge at an angle from its centre (0 = straight up): a five-pointed star."""
    sector = 2 * math.pi / 5
    a = angle % sector
    # Distance along the ray to the straight edge between a point (a = 0) and the inner corner.
    p = (0.0, -STAR_OUTER)
    q = (STAR_INNER * math.sin(sector / 2), -STAR_INNER * math.cos(sector / 2))
    if a > sector / 2:
        a = sector - a
    d = (math.sin(a), -math.cos(a))
    ex, ey = q[0] - p[0], q[1] - p[1]
    # Solve p + s e = t d for t.
    det = ex * d[1] - ey * d[0]
    return (ex * p[1] - ey * p[0]) / det


def colour_at(x, y):
    dx, dy = x - STAR_CENTRE[0], y - STAR_CENTRE[1]
    r = math.hypot(dx, dy)
    edge = star_radius(math.atan2(dx, -dy)) if r > STAR_INNER - RIM else STAR_OUTER
    if r <= edge:
        return STAR
    if r <= edge + RIM * 1.6:
        return OUTLINE
    if y >= HORIZON:
        band = int((y - HORIZON) / (1 - HORIZON) * WAVES * 2)
        return SEA if band % 2 == 0 else SEA_DEEP
    if (x - SUN_CENTRE[0]) ** 2 + (y - SUN_CENTRE[1]) ** 2 <= SUN_RADIUS ** 2:
        return SUN
    t = y / HORIZON
    return tuple(round(a + (b - a) * t) for a, b in zip(SKY_TOP, SKY_LOW))


def pixels(size):
    """Rows of (r, g, b, a), top row first; every pixel opaque."""
    grid = 8 if size <= 64 else 4
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            total = [0, 0, 0]
            for sy in range(grid):
                for sx in range(grid):
                    c = colour_at((px + (sx + 0.5) / grid) / size, (py + (sy + 0.5) / grid) / size)
                    for i in range(3):
                        total[i] += c[i]
            n = grid * grid
            row.append(tuple(round(v / n) for v in total) + (255,))
        rows.append(row)
    return rows


def dib(size):
    rows = pixels(size)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, size * size * 4, 0, 0, 0, 0)
    xor = b''.join(bytes((b, g, r, a)) for row in reversed(rows) for r, g, b, a in row)
    mask_row = (size + 31) // 32 * 4
    return header + xor + bytes(mask_row * size)  # all opaque: the alpha says so too


def png(size):
    rows = pixels(size)
    raw = b''.join(b'\0' + bytes(v for p in row for v in p) for row in rows)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack(
            '>I', zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def ico():
    images = [png(s) if s >= PNG_FROM else dib(s) for s in SIZES]
    offset = 6 + 16 * len(SIZES)
    entries = b''
    for size, image in zip(SIZES, images):
        side = size % 256  # 0 stands for 256
        entries += struct.pack('<BBBBHHII', side, side, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return struct.pack('<HHH', 0, 1, len(SIZES)) + entries + b''.join(images)


if __name__ == '__main__':
    out = sys.argv[1] if len(sys.argv) > 1 else 'app.ico'
    with open(out, 'wb') as f:
        f.write(ico())
