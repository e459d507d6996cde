#!/usr/bin/env python3
"""Draws zel's icons, cursors and bitmaps into PNG files beside this script.

Every picture is a stack of shapes drawn with 4 x 4 samples per pixel. Dark shapes carry a
light rim and light shapes a dark one, so that each reads on a light and on a dark theme.
Run it again after changing a picture; the PNG files are kept in the repository.
"""
import math
import os
import struct
import zlib

SAMPLES = 4
HERE = os.path.dirname(os.path.abspath(__file__))


def write_png(path, width, height, pixels):
    rows = b"".join(b"\x00" + bytes(v for p in pixels[y * width:(y + 1) * width] for v in p)
                    for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


def render(width, height, layers, name):
    """layers: (test(x, y) -> bool or colour, rgba); later layers cover earlier ones."""
    pixels = []
    for py in range(height):
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    colour = None
                    for test, rgba in layers:
                        hit = test(x, y)
                        if hit:
                            colour = hit if isinstance(hit, tuple) else rgba
                    if colour:
                        a = colour[3] / 255.0
                        for k in range(3):
                            acc[k] += colour[k] * a
                        acc[3] += a
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if alpha <= 0:
                pixels.append((0, 0, 0, 0))
            else:
                pixels.append(tuple(int(round(acc[k] / acc[3])) for k in range(3)) + (int(round(alpha * 255)),))
    write_png(os.path.join(HERE, name), width, height, pixels)


# Shapes -----------------------------------------------------------------------------------------

def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def ring(cx, cy, r0, r1, start=0.0, end=360.0):
    def test(x, y):
        d = math.hypot(x - cx, y - cy)
        if not r0 <= d <= r1:
            return False
        a = math.degrees(math.atan2(-(y - cy), x - cx)) % 360
        return start <= a <= end if start <= end else a >= start or a <= end
    return test


def segment(x0, y0, x1, y1, width):
    def test(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= width / 2
    return test


def polygon(points):
    def test(x, y):
        inside = False
        n = len(points)
        for i in range(n):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
            if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                inside = not inside
        return inside
    return test


def grow(points, amount):
    """The polygon pushed out from its centre by `amount` pixels (for rims of convex shapes)."""
    cx = sum(p[0] for p in points) / len(points)
    cy = sum(p[1] for p in points) / len(points)
    out = []
    for x, y in points:
        d = math.hypot(x - cx, y - cy) or 1.0
        out.append((x + (x - cx) / d * amount * 1.6, y + (y - cy) / d * amount * 1.6))
    return out


def any_of(*tests):
    return lambda x, y: any(t(x, y) for t in tests)


def shifted(test, dx, dy):
    return lambda x, y: test(x - dx, y - dy)


BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)
DARK = (40, 40, 48, 255)
LIGHT = (245, 245, 240, 255)
GREEN = (40, 170, 60, 255)
RED = (210, 40, 40, 255)
BLUE = (50, 110, 210, 255)
YELLOW = (240, 200, 60, 255)
GREY = (150, 150, 150, 255)


def outlined(test_fat, test, fill, rim=LIGHT):
    return [(test_fat, rim), (test, fill)]


# Pictures ---------------------------------------------------------------------------------------

def mandelbrot(size):
    """A small Mandelbrot set on a deep blue square with rounded corners."""
    corner = size * 0.18

    def inside_square(x, y):
        cx = min(max(x, corner), size - corner)
        cy = min(max(y, corner), size - corner)
        return math.hypot(x - cx, y - cy) <= corner

    def colour(x, y):
        if not inside_square(x, y):
            return False
        c = complex(-2.15 + 2.75 * x / size, -1.375 + 2.75 * y / size)
        z = 0j
        for k in range(40):
            z = z * z + c
            if abs(z) > 2:
                t = min(1.0, k / 12.0)
                return (int(20 + 235 * t), int(40 + 150 * t * t), int(120 - 90 * t), 255)
        return BLACK

    return [(colour, None)]


def picture_stack(size):
    s = size / 32.0
    layers = []
    for k, fill in enumerate([(90, 160, 230, 255), (240, 170, 60, 255), (60, 180, 90, 255)]):
        x0, y0 = (2 + 5 * k) * s, (2 + 5 * k) * s
        x1, y1 = x0 + 19 * s, y0 + 16 * s
        layers.append((rect(x0, y0, x1, y1), DARK))
        layers.append((rect(x0 + max(1, s), y0 + max(1, s), x1 - max(1, s), y1 - max(1, s)), LIGHT))
        layers.append((rect(x0 + 2 * s, y0 + 2 * s, x1 - 2 * s, y1 - 2 * s), fill))
    # A little Mandelbrot-black blob on the front picture.
    layers.append((ellipse(21 * s, 22 * s, 3.2 * s, 2.6 * s), DARK))
    layers.append((ellipse(17.5 * s, 22 * s, 1.4 * s, 1.4 * s), DARK))
    return layers


def cross_cursor():
    arms = any_of(rect(14, 1, 17, 13), rect(14, 18, 17, 30), rect(1, 14, 13, 17), rect(18, 14, 30, 17), rect(14, 14, 17, 17))
    thin = any_of(rect(15, 2, 16, 12), rect(15, 19, 16, 29), rect(2, 15, 12, 16), rect(19, 15, 29, 16))
    dot = rect(15, 15, 16, 16)
    return [(arms, WHITE), (thin, BLACK), (dot, BLACK)]


def arrow_up_cursor():
    head = [(16, 1), (23, 10), (18.5, 10), (18.5, 22), (13.5, 22), (13.5, 10), (9, 10)]
    return [(polygon(grow(head, 1.1)), WHITE), (polygon(head), BLACK)]


def double_arrow_cursor():
    """Up and down: a weight handle is dragged vertically."""
    shape = [(2, 16), (9, 9), (9, 13.5), (23, 13.5), (23, 9), (30, 16), (23, 23), (23, 18.5), (9, 18.5), (9, 23)]
    rim = [(0.5, 16), (10, 6.5), (10, 12.5), (22, 12.5), (22, 6.5), (31.5, 16), (22, 25.5), (22, 19.5), (10, 19.5), (10, 25.5)]
    shape = [(y, x) for x, y in shape]
    rim = [(y, x) for x, y in rim]
    return [(polygon(rim), WHITE), (polygon(shape), BLACK)]


def digit_cursor():
    beam = any_of(rect(15, 4, 17, 26), rect(11, 3, 21, 5), rect(11, 25, 21, 27))
    beam_rim = any_of(rect(14, 3, 18, 27), rect(10, 2, 22, 6), rect(10, 24, 22, 28))
    return [(beam_rim, WHITE), (beam, BLACK)]


def check_mark(width, height):
    a, b, c = (3, height * 0.55), (width * 0.4, height - 3), (width - 3, 3)
    return [(any_of(segment(*a, *b, 5.0), segment(*b, *c, 5.0)), DARK),
            (any_of(segment(*a, *b, 2.8), segment(*b, *c, 2.8)), GREEN)]


def black_cross(size):
    m = size - 3
    return [(any_of(segment(3, 3, m, m, 4.6), segment(3, m, m, 3, 4.6)), LIGHT),
            (any_of(segment(3, 3, m, m, 2.6), segment(3, m, m, 3, 2.6)), BLACK)]


def start_triangle(size):
    tri = [(4, 2), (size - 2, size / 2), (4, size - 2)]
    return [(polygon(grow(tri, 1.0)), DARK), (polygon(tri), GREEN)]


def placeholder(size):
    def stripes(x, y):
        return (110, 110, 120, 255) if int((x + y) / 4) % 2 == 0 else (170, 170, 180, 255)
    return [(rect(0, 0, size, size), DARK), (lambda x, y: rect(1, 1, size - 1, size - 1)(x, y) and stripes(x, y), None),
            (ellipse(16, 16, 7, 7), LIGHT), (ring(16, 16, 3, 5, 300, 200), DARK), (rect(15, 14, 17, 17), DARK)]


def base_shape(hyperbolic, rised, size=19):
    """The cross-section of a Base surface: a bowl or funnel (sunken), a dome or peak (rised)."""
    def height(x):
        t = min(1.0, abs(x - size / 2.0) / (size / 2.0 - 1.5))
        h = math.sqrt(t) if hyperbolic else t * t
        return 1.0 - h if rised else h

    def curve(x):
        return size - 3.5 - (size - 7) * height(x)

    def ground(x, y):
        return 1 <= x < size - 1 and curve(x) <= y < size - 2

    def line(x, y):
        return 1 <= x < size - 1 and abs(y - curve(x)) <= 0.8

    return [(rect(0, size - 2, size, size - 1), DARK), (ground, (120, 170, 230, 255)), (line, DARK)]


def tool_bar():
    """Eight 16 x 15 images side by side: new, open, save, bitmap, back, forward, select, refresh."""
    layers = []

    def at(slot, test):
        return shifted(test, slot * 16, 0)

    page = [(3, 1), (10, 1), (13, 4), (13, 14), (3, 14)]
    layers += [(at(0, polygon(page)), DARK), (at(0, polygon([(4, 2), (9.5, 2), (12, 4.5), (12, 13), (4, 13)])), WHITE),
               (at(0, polygon([(9.5, 1.5), (9.5, 4.5), (12.5, 4.5)])), GREY)]
    folder = [(1, 4), (6, 4), (7, 5.5), (14, 5.5), (14, 13), (1, 13)]
    layers += [(at(1, polygon(folder)), DARK), (at(1, polygon([(2, 5), (5.5, 5), (6.5, 6.5), (13, 6.5), (13, 12), (2, 12)])), YELLOW)]
    layers += [(at(2, rect(1, 1, 15, 14)), DARK), (at(2, rect(2, 2, 14, 13)), BLUE), (at(2, rect(4, 2, 12, 6)), WHITE),
               (at(2, rect(5, 9, 11, 13)), LIGHT), (at(2, rect(6, 10, 8, 12)), DARK)]
    layers += [(at(3, rect(1, 2, 15, 13)), DARK), (at(3, rect(2, 3, 14, 12)), (140, 200, 250, 255)),
               (at(3, polygon([(2, 12), (6, 6), (9, 10), (11, 8), (14, 12)])), (50, 140, 60, 255)),
               (at(3, ellipse(11.5, 5.5, 1.5, 1.5)), YELLOW)]
    back = [(1.5, 7.5), (7.5, 1.5), (7.5, 5), (14, 5), (14, 10), (7.5, 10), (7.5, 13.5)]
    fwd = [(16 - x, y) for x, y in back]
    layers += [(at(4, polygon(back)), DARK), (at(4, polygon(grow(back, -0.9))), GREEN)]
    layers += [(at(5, polygon(fwd)), DARK), (at(5, polygon(grow(fwd, -0.9))), GREEN)]
    layers += [(at(6, ring(6.5, 6.5, 3, 5.2)), BLUE), (at(6, ellipse(6.5, 6.5, 3, 3)), (200, 230, 255, 255)),
               (at(6, segment(10, 10, 14, 14, 3.2)), (150, 90, 40, 255))]
    layers += [(at(7, ring(8, 7.5, 3.2, 6, 110, 20)), DARK), (at(7, ring(8, 7.5, 4, 5.2, 110, 20)), GREEN),
               (at(7, polygon([(10.5, 7.5), (15.5, 7.5), (13, 11)])), (20, 120, 40, 255))]
    return layers


# The desktop's icon theme: the program and its document type at every usual size.
HICOLOR_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
APP_ID = "org.quillfen.Zel"


def main():
    for size in (16, 32, 64):
        render(size, size, mandelbrot(size), "icon128_%d.png" % size)
        render(size, size, picture_stack(size), "icon140_%d.png" % size)
    for size in HICOLOR_SIZES:
        folder = "hicolor/%dx%d/" % (size, size)
        for kind in ("apps", "mimetypes"):
            os.makedirs(os.path.join(HERE, folder + kind), exist_ok=True)
        render(size, size, mandelbrot(size), folder + "apps/%s.png" % APP_ID)
        render(size, size, picture_stack(size), folder + "mimetypes/application-x-zel.png")
    render(32, 32, cross_cursor(), "cursor131.png")
    render(32, 32, arrow_up_cursor(), "cursor132.png")
    render(32, 32, double_arrow_cursor(), "cursor133.png")
    render(32, 32, digit_cursor(), "cursor155.png")
    render(128, 15, tool_bar(), "bitmap128.png")
    render(20, 16, check_mark(20, 16), "bitmap137.png")
    render(16, 16, black_cross(16), "bitmap154.png")
    render(32, 32, placeholder(32), "bitmap157.png")
    render(16, 16, start_triangle(16), "bitmap158.png")
    render(19, 19, base_shape(False, True), "bitmap145.png")
    render(19, 19, base_shape(False, False), "bitmap146.png")
    render(19, 19, base_shape(True, False), "bitmap151.png")
    render(19, 19, base_shape(True, True), "bitmap152.png")


if __name__ == "__main__":
    main()
