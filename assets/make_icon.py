#!/usr/bin/env python3
"""Draws the program icon: a 32 x 32, 256-colour ICO of a star over a Vice City sunset."""
import struct
import sys

W = H = 32


def palette():
    # A sunset ramp (purple to orange), the sea, a white star and black; the rest unused.
    cols = [(0, 0, 0)] * 256
    for i in range(16):
        t = i / 15
        cols[i] = (int(90 + 160 * t), int(30 + 120 * t), int(140 - 100 * t))
    cols[16] = (20, 120, 170)   # sea
    cols[17] = (10, 70, 120)    # deep sea
    cols[18] = (255, 255, 255)  # star
    cols[19] = (255, 210, 60)   # sun
    cols[20] = (0, 0, 0)
    return cols


def inside_star(x, y, cx=16, cy=13, r_out=10, r_in=4):
    import math
    dx, dy = x + 0.5 - cx, y + 0.5 - cy
    r = math.hypot(dx, dy)
    if r > r_out:
        return False
    ang = (math.atan2(dy, dx) + math.pi / 2) % (2 * math.pi / 5)
    frac = abs(ang - math.pi / 5) / (math.pi / 5)
    return r <= r_in + (r_out - r_in) * frac ** 1.6


def pixels():
    rows = []
    for y in range(H):
        row = []
        for x in range(W):
            if y >= 24:
                c = 16 if (x + y) % 5 else 17
            elif (x - 16) ** 2 + (y - 24) ** 2 <= 36:
                c = 19
            else:
                c = min(15, y * 16 // 24)
            if inside_star(x, y):
                c = 18
            row.append(c)
        rows.append(row)
    return rows


def ico():
    pal = palette()
    px = pixels()
    header = struct.pack('<IiiHHIIiiII', 40, W, H * 2, 1, 8, 0, W * H, 0, 0, 256, 0)
    colours = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in pal)
    xor = b''.join(bytes(row) for row in reversed(px))
    and_mask = bytes(4 * H)  # fully opaque; rows are 32 bits wide
    image = header + colours + xor + and_mask
    entry = struct.pack('<BBBBHHII', W, H, 0, 0, 1, 8, len(image), 6 + 16)
    return struct.pack('<HHH', 0, 1, 1) + entry + image


if __name__ == '__main__':
    out = sys.argv[1] if len(sys.argv) > 1 else 'app.ico'
    with open(out, 'wb') as f:
        f.write(ico())
