#!/usr/bin/env python3
"""Draws a program skin's images (PNG, standard library only) into the folder
that make-skin-archive.py packs, beside the layouts make-skin-layouts.py
writes there. The updater shows the installer's images.

usage: make-skin-images.py OUTPUT_FOLDER installer|uninstaller|updater
"""
import math
import os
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


def banner(path, w=580, h=249, discs=((470, 40, 150, 26), (90, 230, 120, 20), (540, 220, 70, 18),
                                      (250, -40, 110, 14))):
    c = Canvas(w, h)
    for y in range(h):
        for x in range(w):
            t = (y / float(h)) * 0.7 + (x / float(w)) * 0.3
            r, g, b = lerp(BLUE_DARK, BLUE_LIGHT, t)
            c.px[y][x] = (r, g, b, 255)
    # Soft light discs give the banner depth.
    for cx, cy, r, a in discs:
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


def plain_button(path, fill, border, w=90, h=32):
    c = Canvas(w, h)
    c.shape(round_rect(0, 0, w, h, 4), border + (255,))
    c.shape(round_rect(1, 1, w - 1, h - 1, 3.2), fill + (255,))
    c.save(path)


def image_shadow(path, left, top, right, bottom, middle=20):
    """A shadow drawn from an image: the band widths are the image's corners
    (the window's "shadowcorner"), darkest next to the window."""
    w, h = left + middle + right, top + middle + bottom
    c = Canvas(w, h)
    for y in range(h):
        for x in range(w):
            # How far outside the window's edge the point lies, as a share of
            # that side's band.
            out = max((left - x) / float(left) if x < left else 0.0,
                      (x - (w - right) + 1) / float(right) if x >= w - right else 0.0,
                      (top - y) / float(top) if y < top else 0.0,
                      (y - (h - bottom) + 1) / float(bottom) if y >= h - bottom else 0.0)
            if out <= 0:
                continue
            t = 1.0 - min(out, 1.0)
            c.px[y][x] = (0, 0, 0, int(round(70 * t * t)))
    c.save(path)


def radio(path, selected):
    c = Canvas(14, 14)
    c.shape(circle(7, 7, 7), (BLUE if selected else (0xB8, 0xC2, 0xD0)) + (255,))
    c.shape(circle(7, 7, 6), WHITE + (255,))
    if selected:
        c.shape(circle(7, 7, 3.6), BLUE + (255,))
    c.save(path)


def small_close(path, hover, colour):
    c = Canvas(16, 16)
    if hover:
        c.shape(circle(8, 8, 8), (0xE8, 0x3B, 0x3B, 255))
        colour = WHITE
    c.shape(segment(4.5, 4.5, 11.5, 11.5, 0.9), colour + (255,))
    c.shape(segment(11.5, 4.5, 4.5, 11.5, 0.9), colour + (255,))
    c.save(path)


def farewell(path, w=240, h=150):
    """The first window's picture: a browser window with a sad face."""
    c = Canvas(w, h)
    c.shape(round_rect(20, 10, w - 20, h - 10, 10), (0xE3, 0xEC, 0xFA, 255))
    c.shape(round_rect(20, 10, w - 20, 34, 10), BLUE + (255,))
    c.shape(lambda x, y: 20 <= x <= w - 20 and 24 <= y <= 34, BLUE + (255,), (20, 24, w - 19, 35))
    for i, dot in enumerate(((0xFF, 0x6B, 0x6B), (0xFF, 0xC8, 0x50), (0x5C, 0xD6, 0x7A))):
        c.shape(circle(36 + 14 * i, 22, 4), dot + (255,), (30 + 14 * i, 16, 42 + 14 * i, 28))
    m, cy = w / 2.0, 92
    c.shape(circle(m, cy, 38), (0xFF, 0xC8, 0x50, 255), (m - 39, cy - 39, m + 40, cy + 40))
    c.shape(circle(m - 13, cy - 9, 4.5), (0x4A, 0x55, 0x68, 255), (m - 19, cy - 15, m - 7, cy - 3))
    c.shape(circle(m + 13, cy - 9, 4.5), (0x4A, 0x55, 0x68, 255), (m + 7, cy - 15, m + 19, cy - 3))
    frown = lambda x, y: 15 ** 2 <= (x - m) ** 2 + (y - cy - 26) ** 2 <= 18 ** 2 and y < cy + 16
    c.shape(frown, (0x4A, 0x55, 0x68, 255), (m - 20, cy + 4, m + 21, cy + 18))
    c.save(path)


def third_background(path, w=700, h=380, band=260):
    """The third window's upper part: the banner over a white strip that
    carries the state text and the progress bar."""
    c = Canvas(w, h, (255, 255, 255, 255))
    for y in range(band):
        for x in range(w):
            t = (y / float(band)) * 0.7 + (x / float(w)) * 0.3
            r, g, b = lerp(BLUE_DARK, BLUE_LIGHT, t)
            c.px[y][x] = (r, g, b, 255)
    for cx, cy, r, a in ((600, 30, 160, 24), (80, 240, 110, 18)):
        c.shape(circle(cx, cy, r), (255, 255, 255, a), (cx - r, max(0, cy - r), cx + r + 1, min(band, cy + r + 1)),
                samples=1)
    c.save(path)


def uninstaller_images(p):
    banner(p("uninstall_bg.png"), 600, 180, ((500, 20, 150, 26), (80, 170, 110, 20), (300, -60, 120, 14)))
    third_background(p("uninstallThird_bg.png"))
    logo(p("Tirvo.png"))
    farewell(p("farewell.png"))
    small_close(p("close_white.png"), False, WHITE)
    small_close(p("close_white_hover.png"), True, WHITE)
    small_close(p("close_grey.png"), False, (0x8A, 0x94, 0xA6))
    small_close(p("close_grey_hover.png"), True, (0x8A, 0x94, 0xA6))
    plain_button(p("confirm_normal.png"), BLUE, BLUE_DARK, 76, 30)
    plain_button(p("confirm_hover.png"), BLUE_LIGHT, BLUE, 76, 30)
    plain_button(p("cancel_normal.png"), (0xFF, 0xFF, 0xFF), (0xC4, 0xCC, 0xD8), 76, 30)
    plain_button(p("cancel_hover.png"), (0xF0, 0xF5, 0xFC), (0x9F, 0xB4, 0xD4), 76, 30)
    plain_button(p("uninstall_normal.png"), BLUE, BLUE_DARK, 93, 25)
    plain_button(p("uninstall_hover.png"), BLUE_LIGHT, BLUE, 93, 25)
    plain_button(p("quit_normal.png"), (0xFF, 0xFF, 0xFF), (0xC4, 0xCC, 0xD8), 93, 25)
    plain_button(p("quit_hover.png"), (0xF0, 0xF5, 0xFC), (0x9F, 0xB4, 0xD4), 93, 25)
    radio(p("radio_off.png"), False)
    radio(p("radio_on.png"), True)
    check_box(p("check_off.png"), False)
    check_box(p("check_on.png"), True)
    bar(p("processBK.png"), 700, 10, (0xE3, 0xE8, 0xEF), (0xD8, 0xDE, 0xE6))
    bar(p("processFore.png"), 700, 10, BLUE_LIGHT, BLUE)
    warning(p("uninstallwarning.png"))
    image_shadow(p("shadow.png"), 23, 13, 23, 33)


def installer_images(p):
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


KINDS = {"installer": installer_images, "updater": installer_images, "uninstaller": uninstaller_images}


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in KINDS:
        print(__doc__, file=sys.stderr)
        return 2
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    KINDS[sys.argv[2]](lambda name: os.path.join(out, name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
