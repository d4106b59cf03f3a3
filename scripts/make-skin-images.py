#!/usr/bin/env python3
"""Draws the installer skin's images (PNG, standard library only) and copies
the skin's layouts beside them, giving the folder that make-skin-archive.py
packs.

usage: make-skin-images.py LAYOUT_FOLDER OUTPUT_FOLDER
"""
import math
import os
import shutil
import struct
import sys
import zlib

BLUE_DARK = (0x17, 0x4E, 0xC4)
BLUE = (0x2A, 0x7A, 0xF0)
BLUE_LIGHT = (0x4D, 0x9B, 0xFF)
WHITE = (0xFF, 0xFF, 0xFF)


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
                chunk(b"IEND", b""))


class Canvas:
    def __init__(self, width, height, fill=(0, 0, 0, 0)):
        self.w, self.h = width, height
        self.px = [[fill for _ in range(width)] for _ in range(height)]

    def blend(self, x, y, color, coverage):
        if coverage <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        r, g, b = color[:3]
        a = (color[3] if len(color) > 3 else 255) / 255.0 * min(coverage, 1.0)
        dr, dg, db, da = self.px[y][x]
        da /= 255.0
        oa = a + da * (1 - a)
        if oa <= 0:
            return
        mix = lambda s, d: int(round((s * a + d * da * (1 - a)) / oa))
        self.px[y][x] = (mix(r, dr), mix(g, dg), mix(b, db), int(round(oa * 255)))

    def shape(self, inside, color, box=None, samples=4):
        """Fills the points where inside(x, y) holds, anti-aliased."""
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        step = 1.0 / samples
        for y in range(max(0, int(y0)), min(self.h, int(math.ceil(y1)))):
            for x in range(max(0, int(x0)), min(self.w, int(math.ceil(x1)))):
                hits = 0
                for sy in range(samples):
                    for sx in range(samples):
                        if inside(x + (sx + 0.5) * step, y + (sy + 0.5) * step):
                            hits += 1
                if hits:
                    c = color(x, y) if callable(color) else color
                    self.blend(x, y, c, hits / float(samples * samples))

    def save(self, path):
        write_png(path, self.w, self.h, self.px)


def lerp(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def round_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def segment(ax, ay, bx, by, half_width):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / float(dx * dx + dy * dy)))
        return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= half_width ** 2
    return inside


def polygon(points):
    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def banner(path):
    w, h = 580, 249
    c = Canvas(w, h)
    for y in range(h):
        for x in range(w):
            t = (y / float(h)) * 0.7 + (x / float(w)) * 0.3
            r, g, b = lerp(BLUE_DARK, BLUE_LIGHT, t)
            c.px[y][x] = (r, g, b, 255)
    # Soft light discs give the banner depth.
    for cx, cy, r, a in ((470, 40, 150, 26), (90, 230, 120, 20), (540, 220, 70, 18), (250, -40, 110, 14)):
        c.shape(circle(cx, cy, r), (255, 255, 255, a), (cx - r, cy - r, cx + r + 1, cy + r + 1), samples=1)
    c.save(path)


def logo(path, size=96):
    c = Canvas(size, size)
    m = size / 2.0
    c.shape(circle(m, m, m - 1), (255, 255, 255, 255))
    c.shape(circle(m, m, m - 7), lambda x, y: lerp(BLUE_LIGHT, BLUE_DARK, y / float(size)) + (255,))
    # The letter T as two white bars, and an orbit arc around it.
    c.shape(round_rect(m - 24, m - 24, m + 24, m - 13, 4), WHITE + (255,))
    c.shape(round_rect(m - 6, m - 20, m + 6, m + 26, 4), WHITE + (255,))
    ring = lambda x, y: (m - 19) ** 2 <= (x - m) ** 2 + (y - m) ** 2 <= (m - 15) ** 2 and x > m + 4 and y > m - 4
    c.shape(ring, (255, 255, 255, 200))
    c.save(path)


def close_button(path, hover):
    c = Canvas(30, 30)
    if hover:
        c.shape(lambda x, y: True, (0xE8, 0x3B, 0x3B, 255))
    c.shape(segment(10, 10, 20, 20, 1.0), WHITE + (255,))
    c.shape(segment(20, 10, 10, 20, 1.0), WHITE + (255,))
    c.save(path)


def min_button(path, hover):
    c = Canvas(30, 30)
    if hover:
        c.shape(lambda x, y: True, (255, 255, 255, 50))
    c.shape(segment(10, 15.5, 20, 15.5, 0.8), WHITE + (255,))
    c.save(path)


def install_button(path, top, bottom):
    w, h = 200, 44
    c = Canvas(w, h)
    c.shape(round_rect(0.5, 0.5, w - 0.5, h - 0.5, 22), lambda x, y: lerp(top, bottom, y / float(h)) + (255,))
    c.save(path)


def check_box(path, checked):
    c = Canvas(14, 14)
    if checked:
        c.shape(round_rect(0, 0, 14, 14, 3), BLUE + (255,))
        c.shape(segment(3.5, 7.2, 6, 9.8, 1.0), WHITE + (255,))
        c.shape(segment(6, 9.8, 10.8, 4.2, 1.0), WHITE + (255,))
    else:
        c.shape(round_rect(0, 0, 14, 14, 3), (0xB8, 0xC2, 0xD0, 255))
        c.shape(round_rect(1, 1, 13, 13, 2.2), WHITE + (255,))
    c.save(path)


def arrow(path, up):
    c = Canvas(12, 12)
    if up:
        pts = [(2, 8), (6, 3.5), (10, 8)]
    else:
        pts = [(2, 4), (6, 8.5), (10, 4)]
    c.shape(segment(pts[0][0], pts[0][1], pts[1][0], pts[1][1], 1.0), (0x60, 0x6B, 0x7A, 255))
    c.shape(segment(pts[1][0], pts[1][1], pts[2][0], pts[2][1], 1.0), (0x60, 0x6B, 0x7A, 255))
    c.save(path)


def folder_icon(path, hover):
    c = Canvas(30, 28)
    colour = (0xF5, 0xB8, 0x3A, 255) if not hover else (0xFF, 0xC8, 0x50, 255)
    c.shape(round_rect(5, 7, 14, 12, 1.5), colour)
    c.shape(round_rect(5, 9, 25, 22, 1.5), colour)
    c.shape(round_rect(5, 12, 25, 22, 1.5), (0xFF, 0xD7, 0x6E, 255))
    c.save(path)


def bar(path, w, h, top, bottom):
    c = Canvas(w, h)
    c.shape(round_rect(0, 0, w, h, h / 2.0), lambda x, y: lerp(top, bottom, y / float(h)) + (255,))
    c.save(path)


def warning(path, size=48):
    c = Canvas(size, size)
    c.shape(polygon([(size / 2.0, 3), (size - 2, size - 5), (2, size - 5)]), (0xF5, 0xA6, 0x23, 255))
    c.shape(round_rect(size / 2.0 - 2.5, 16, size / 2.0 + 2.5, 32, 2.5), WHITE + (255,))
    c.shape(circle(size / 2.0, 37.5, 2.8), WHITE + (255,))
    c.save(path)


def shadow(path, size=32, edge=10):
    """The band around the window: darkest at the window's edge, fading
    outwards; the middle, which lies under the window, stays clear."""
    c = Canvas(size, size)
    for y in range(size):
        for x in range(size):
            d = min(x, y, size - 1 - x, size - 1 - y)
            if d >= edge:
                continue
            t = (d + 0.5) / edge
            c.px[y][x] = (0, 0, 0, int(round(60 * t * t)))
    c.save(path)


def plain_button(path, fill, border):
    c = Canvas(90, 32)
    c.shape(round_rect(0, 0, 90, 32, 4), border + (255,))
    c.shape(round_rect(1, 1, 89, 31, 3.2), fill + (255,))
    c.save(path)


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    source, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    for name in sorted(os.listdir(source)):
        if name.endswith(".xml"):
            shutil.copyfile(os.path.join(source, name), os.path.join(out, name))
    p = lambda name: os.path.join(out, name)
    banner(p("bg.png"))
    logo(p("Tirvo.png"))
    close_button(p("close.png"), False)
    close_button(p("close_hover.png"), True)
    min_button(p("min.png"), False)
    min_button(p("min_hover.png"), True)
    install_button(p("installBK_normal.png"), (0x3A, 0x8D, 0xFF), (0x1F, 0x6B, 0xE8))
    install_button(p("installBK_hover.png"), (0x5A, 0xA2, 0xFF), (0x33, 0x80, 0xF5))
    install_button(p("installBK_disabled.png"), (0xB8, 0xC6, 0xDA), (0xA8, 0xB6, 0xCA))
    check_box(p("check_off.png"), False)
    check_box(p("check_on.png"), True)
    arrow(p("custom.png"), False)
    arrow(p("customInstall.png"), True)
    folder_icon(p("choose.png"), False)
    folder_icon(p("choose_hover.png"), True)
    bar(p("processBK.png"), 480, 10, (0xE3, 0xE8, 0xEF), (0xD8, 0xDE, 0xE6))
    bar(p("processFore.png"), 480, 10, BLUE_LIGHT, BLUE)
    warning(p("installwarning.png"))
    shadow(p("shadow.png"))
    plain_button(p("yes_normal.png"), BLUE, BLUE_DARK)
    plain_button(p("yes_hover.png"), BLUE_LIGHT, BLUE)
    plain_button(p("no_normal.png"), (0xFF, 0xFF, 0xFF), (0xC4, 0xCC, 0xD8))
    plain_button(p("no_hover.png"), (0xF0, 0xF5, 0xFC), (0x9F, 0xB4, 0xD4))
    return 0


if __name__ == "__main__":
    sys.exit(main())
