#!/usr/bin/env python3
"""Draws the saver's apple (70 x 75 pixels, transparent corners) into apple.png."""
import math
import struct
import sys
import zlib

WIDTH, HEIGHT, SAMPLES = 70, 75, 4


def inside_ellipse(x, y, cx, cy, rx, ry):
    return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def colour_at(x, y):
    """RGBA of one sample point, or None where the picture is empty."""
    # Leaf: an ellipse turned by 30 degrees, right of the stem.
    lx, ly = x - 45, y - 13
    a = math.radians(-30)
    u, v = lx * math.cos(a) - ly * math.sin(a), lx * math.sin(a) + ly * math.cos(a)
    if (u / 11) ** 2 + (v / 5) ** 2 <= 1.0:
        return (60, 150, 40, 255)
    # Stem: a thin slanted bar.
    if 4 <= y <= 22 and abs(x - (35 + (22 - y) * 0.25)) <= 2.0:
        return (100, 60, 25, 255)
    # Body: two round lobes and a lower bowl, with a dent at the top.
    body = (inside_ellipse(x, y, 24, 43, 21, 26) or inside_ellipse(x, y, 46, 43, 21, 26)
            or inside_ellipse(x, y, 35, 52, 26, 21))
    dent = inside_ellipse(x, y, 35, 16, 7, 6)
    if not body or dent:
        return None
    # Shading: lighter toward the upper left, a small white highlight.
    if inside_ellipse(x, y, 20, 34, 5, 8):
        return (255, 220, 220, 255)
    shade = max(0.0, min(1.0, ((x - 15) + (y - 25)) / 90))
    red = int(230 - 90 * shade)
    return (red, int(30 - 20 * shade), int(35 - 20 * shade), 255)


def render():
    rows = []
    for py in range(HEIGHT):
        row = bytearray([0])
        for px in range(WIDTH):
            acc = [0, 0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
                    if c:
                        for i in range(3):
                            acc[i] += c[i] * c[3]
                        acc[3] += c[3]
            n = SAMPLES * SAMPLES
            if acc[3]:
                row += bytes([acc[0] // acc[3], acc[1] // acc[3], acc[2] // acc[3], acc[3] // n])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return b"".join(rows)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def main(path):
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
           + chunk(b"IDAT", zlib.compress(render(), 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "apple.png")
