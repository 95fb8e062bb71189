#!/usr/bin/env python3
"""Draws the program's 32 x 32 icon pictures into data/icons/<resource>.png.

Each picture is a list of filled shapes painted in order, sampled 4 x 4 per pixel for smooth edges, and
written as a non-interlaced 8-bit RGBA PNG. Run it again after changing a drawing and check in the result:
  python3 scripts/make-icons.py
"""
import math
import os
import struct
import zlib

SIZE = 32
SAMPLES = 4

# ---- shapes: functions (x, y) -> inside, in pixel units -------------------------------------------------


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, w):
    return lambda x, y: (r - w) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def line(x0, y0, x1, y1, w):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = 0 if length2 == 0 else max(0, min(1, ((x - x0) * dx + (y - y0) * dy) / length2))
        px, py = x0 + t * dx, y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (w / 2) ** 2
    return inside


def polygon(points):
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    return inside


def arc(cx, cy, r, w, start, end):
    """A ring segment between two angles in degrees (0 = right, clockwise on screen)."""
    def inside(x, y):
        d2 = (x - cx) ** 2 + (y - cy) ** 2
        if not (r - w) ** 2 <= d2 <= r * r:
            return False
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360
        return (a - start) % 360 <= (end - start) % 360
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


# ---- colours --------------------------------------------------------------------------------------------

WHITE = (236, 236, 236, 255)
GREY = (128, 128, 128, 255)
DARK = (40, 40, 40, 255)
GREEN = (84, 196, 96, 255)
BLUE = (80, 150, 230, 255)
GOLD = (232, 188, 64, 255)
RED = (226, 70, 70, 255)
RED_T = (230, 60, 60, 190)
GREEN_T = (60, 200, 80, 190)
BLUE_T = (60, 110, 240, 190)

# ---- pictures -------------------------------------------------------------------------------------------


def camera(color):
    body = rounded(3, 11, 21, 25, 2)
    lens = polygon([(21, 15), (29, 11), (29, 25), (21, 21)])
    reels = union(circle(8, 7, 4), circle(16, 7, 4))
    return [(union(body, lens, reels), color), (circle(8, 7, 1.5), DARK), (circle(16, 7, 1.5), DARK)]


def lock(color, open_):
    shackle = arc(16, 13, 7, 2.6, 180, 360) if not open_ else arc(23, 11, 6, 2.6, 180, 360)
    legs = union(rect(9, 12, 11.6, 17), rect(20.4, 12, 23, 17)) if not open_ else rect(26.4, 10, 29, 17)
    body = rounded(6, 16, 26, 29, 2)
    return [(union(shackle, legs), color), (body, color), (circle(16, 21.5, 2), DARK), (rect(15.2, 22, 16.8, 26), DARK)]


def clipping(color):
    frame = []
    for i in range(2, 30, 5):
        frame += [rect(i, 2, i + 2.5, 3.5), rect(i, 28.5, i + 2.5, 30), rect(2, i, 3.5, i + 2.5),
                  rect(28.5, i, 30, i + 2.5)]
    blades = union(line(11, 22, 23, 8, 2.6), line(21, 22, 9, 8, 2.6))
    handles = union(ring(10, 24, 4, 1.8), ring(22, 24, 4, 1.8))
    return [(union(*frame), color), (union(blades, handles), color)]


def link(color, broken):
    if broken:
        left = minus(rounded(3, 11, 17, 21, 5), rounded(6, 14, 14, 18, 2))
        right = minus(rounded(15, 11, 29, 21, 5), rounded(18, 14, 26, 18, 2))
        left = minus(left, rect(13, 0, 32, 32))
        right = minus(right, rect(0, 0, 19, 32))
        sparks = union(line(16, 4, 16, 8, 1.6), line(11, 6, 13, 9, 1.6), line(21, 6, 19, 9, 1.6))
        return [(union(left, right, sparks), color)]
    left = minus(rounded(2, 11, 19, 21, 5), rounded(5, 14, 16, 18, 2))
    right = minus(rounded(13, 11, 30, 21, 5), rounded(16, 14, 27, 18, 2))
    return [(union(left, right), color)]


def gear():
    teeth = [line(16 + 9 * math.cos(math.radians(a)), 16 + 9 * math.sin(math.radians(a)),
                  16 + 13 * math.cos(math.radians(a)), 16 + 13 * math.sin(math.radians(a)), 5) for a in range(0, 360, 45)]
    return [(minus(union(circle(16, 16, 10), *teeth), circle(16, 16, 4)), GREY)]


def sparkle():
    def star(cx, cy, r):
        k = r * 0.25
        return polygon([(cx, cy - r), (cx + k, cy - k), (cx + r, cy), (cx + k, cy + k), (cx, cy + r),
                        (cx - k, cy + k), (cx - r, cy), (cx - k, cy - k)])
    return [(union(star(13, 17, 11), star(25, 7, 5), star(25, 26, 4)), GOLD)]


def clock():
    hands = union(line(16, 16, 16, 8, 2.4), line(16, 16, 22, 19, 2.4))
    return [(circle(16, 16, 14), WHITE), (ring(16, 16, 14, 2.5), DARK), (hands, DARK), (circle(16, 16, 1.8), RED)]


PICTURES = {
    # The program's own icon (windows, notification area): a blue tile with a film edge and a play mark.
    107: [(rounded(1, 1, 31, 31, 6), BLUE),
          (union(*[rect(4, y, 7, y + 2.5) for y in range(5, 27, 5)],
                 *[rect(25, y, 28, y + 2.5) for y in range(5, 27, 5)]), WHITE),
          (polygon([(11, 8), (23, 16), (11, 24)]), GOLD)],
    136: camera(GREEN),
    137: camera(GREY),
    138: camera(WHITE),
    141: [(union(arc(16, 16, 11, 3, 200, 340), polygon([(27, 9), (29, 19), (20, 15)]),
                 arc(16, 16, 11, 3, 20, 160), polygon([(5, 23), (3, 13), (12, 17)])), BLUE)],
    142: [(union(rect(4, 12, 10, 20), polygon([(9, 12), (18, 4), (18, 28), (9, 20)])), WHITE),
          (union(arc(18, 16, 7, 2.2, 300, 60), arc(18, 16, 12, 2.2, 305, 55)), WHITE)],
    144: lock(GOLD, False),
    145: lock(GREY, True),
    147: clipping(WHITE),
    148: clipping(GREY),
    149: [(union(ring(13, 13, 10, 3), line(20, 20, 28, 28, 5)), WHITE),
          (union(rect(8, 12, 18, 14), rect(12, 8, 14, 18)), WHITE)],
    150: [(minus(rect(5, 2, 27, 30), union(*[rect(7, y, 9.5, y + 2.5) for y in range(4, 28, 5)],
                                         *[rect(22.5, y, 25, y + 2.5) for y in range(4, 28, 5)],
                                         rect(12, 4, 20, 14.5), rect(12, 17.5, 20, 28))), WHITE)],
    151: [(rect(3, 5, 29, 27), WHITE), (rect(5.5, 7.5, 26.5, 24.5), BLUE),
          (polygon([(5.5, 24.5), (13, 13), (19, 21), (22, 17), (26.5, 24.5)]), GREEN), (circle(21, 12, 2.5), GOLD)],
    152: link(WHITE, False),
    153: link(GREY, True),
    154: gear(),
    155: sparkle(),
    156: [(union(rect(5, 4, 27, 9), rect(13.5, 4, 18.5, 28)), WHITE)],
    157: [(line(6, 26, 19, 13, 3.2), WHITE), (line(17, 15, 24, 8, 6), GREY), (circle(25, 7, 4.5), GREY),
          (circle(5, 27, 2), BLUE)],
    159: clock(),
    160: [(circle(16, 11, 8), RED_T), (circle(11, 20, 8), GREEN_T), (circle(21, 20, 8), BLUE_T)],
    162: [(rect(11, 3, 29, 21), GREY), (rect(7, 7, 25, 25), WHITE), (rect(3, 11, 21, 29), BLUE)],
}

# ---- rendering and PNG ----------------------------------------------------------------------------------


def render(layers):
    pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(SIZE * SIZE)]  # premultiplied floats
    step = 1.0 / SAMPLES
    for shape, (r, g, b, a) in layers:
        alpha = a / 255.0
        for py in range(SIZE):
            for px in range(SIZE):
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        if shape(px + (sx + 0.5) * step, py + (sy + 0.5) * step):
                            hits += 1
                if not hits:
                    continue
                cover = alpha * hits / (SAMPLES * SAMPLES)
                p = pixels[py * SIZE + px]
                p[0] = r / 255.0 * cover + p[0] * (1 - cover)
                p[1] = g / 255.0 * cover + p[1] * (1 - cover)
                p[2] = b / 255.0 * cover + p[2] * (1 - cover)
                p[3] = cover + p[3] * (1 - cover)
    rows = bytearray()
    for py in range(SIZE):
        rows.append(0)  # filter: none
        for px in range(SIZE):
            r, g, b, a = pixels[py * SIZE + px]
            if a > 0:
                r, g, b = r / a, g / a, b / a
            rows += bytes(round(min(1.0, v) * 255) for v in (r, g, b, a))
    return bytes(rows)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(raw):
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "icons")
    os.makedirs(folder, exist_ok=True)
    for resource, layers in sorted(PICTURES.items()):
        with open(os.path.join(folder, f"{resource}.png"), "wb") as f:
            f.write(png(render(layers)))


if __name__ == "__main__":
    main()
