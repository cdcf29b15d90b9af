#!/usr/bin/env python3
"""Draws the program's icons and writes them as PNG files beside this script.

    python3 resources/make-icons.py

Only the standard library is used. Each picture is drawn from polygons on a
canvas four times larger than the icon and averaged down, which smooths the
edges; the large logo is drawn at its own size.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

SLATE = (55, 71, 79)
GREY = (144, 164, 174)
LIGHT = (207, 216, 220)
WHITE = (255, 255, 255)
BLUE = (30, 136, 229)
NAVY = (21, 67, 130)
RED = (229, 57, 53)
GREEN = (67, 160, 71)
ORANGE = (251, 140, 0)
YELLOW = (253, 216, 53)
WOOD = (239, 200, 150)
PINK = (240, 128, 160)


class Canvas:
    """RGBA picture filled by even-odd polygons, in design units.

    A design unit is `scale` pixels; (ox, oy) is where the design origin
    lies in pixels.
    """

    def __init__(self, width, height, grid, supersample=4, ox=0.0, oy=0.0):
        self.width, self.height, self.ss = width, height, supersample
        self.scale = width / grid if grid else 1.0
        self.ox, self.oy = ox, oy
        self.rows = [bytearray(width * supersample * 4)
                     for _ in range(height * supersample)]

    def _map(self, point):
        f = self.ss
        return ((self.ox + point[0] * self.scale) * f,
                (self.oy + point[1] * self.scale) * f)

    def fill(self, contours, colour):
        """Fills the contours (lists of points) with the even-odd rule."""
        edges = []
        for contour in contours:
            pts = [self._map(p) for p in contour]
            for i, a in enumerate(pts):
                b = pts[(i + 1) % len(pts)]
                if a[1] != b[1]:
                    edges.append((a, b))
        if not edges:
            return
        wide = len(self.rows[0]) // 4
        top = max(0, int(min(min(a[1], b[1]) for a, b in edges)))
        bottom = min(len(self.rows) - 1,
                     int(max(max(a[1], b[1]) for a, b in edges)) + 1)
        pixel = bytes(colour) + b'\xff'
        for y in range(top, bottom + 1):
            yc = y + 0.5
            xs = []
            for (x0, y0), (x1, y1) in edges:
                if (y0 <= yc < y1) or (y1 <= yc < y0):
                    xs.append(x0 + (yc - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            row = self.rows[y]
            for i in range(0, len(xs) - 1, 2):
                start = max(0, math.ceil(xs[i] - 0.5))
                end = min(wide, math.ceil(xs[i + 1] - 0.5))
                if end > start:
                    row[start * 4:end * 4] = pixel * (end - start)

    def polygon(self, points, colour):
        self.fill([points], colour)

    def rect(self, x, y, w, h, colour):
        self.polygon([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], colour)

    def ellipse(self, cx, cy, rx, ry, colour):
        self.polygon(ellipse_points(cx, cy, rx, ry), colour)

    def disc(self, cx, cy, r, colour):
        self.ellipse(cx, cy, r, r, colour)

    def ring(self, cx, cy, r, width, colour):
        self.fill([ellipse_points(cx, cy, r + width / 2, r + width / 2),
                   ellipse_points(cx, cy, r - width / 2, r - width / 2)],
                  colour)

    def line(self, x0, y0, x1, y1, width, colour, round_caps=False):
        dx, dy = x1 - x0, y1 - y0
        length = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / length * width / 2, dx / length * width / 2
        self.polygon([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny),
                      (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)], colour)
        if round_caps:
            self.disc(x0, y0, width / 2, colour)
            self.disc(x1, y1, width / 2, colour)

    def polyline(self, points, width, colour):
        for a, b in zip(points, points[1:]):
            self.line(a[0], a[1], b[0], b[1], width, colour, round_caps=True)

    def frame(self, x, y, w, h, width, colour):
        """Outline of a rectangle whose border is centred on its edges."""
        half = width / 2
        self.fill([[(x - half, y - half), (x + w + half, y - half),
                    (x + w + half, y + h + half), (x - half, y + h + half)],
                   [(x + half, y + half), (x + w - half, y + half),
                    (x + w - half, y + h - half), (x + half, y + h - half)]],
                  colour)

    def arc(self, cx, cy, r, a0, a1, width, colour):
        """Thick arc from angle a0 to a1 (degrees, counter-clockwise, y up)."""
        steps = max(8, int(abs(a1 - a0) / 4))
        outer, inner = [], []
        for i in range(steps + 1):
            a = math.radians(a0 + (a1 - a0) * i / steps)
            outer.append((cx + (r + width / 2) * math.cos(a),
                          cy - (r + width / 2) * math.sin(a)))
            inner.append((cx + (r - width / 2) * math.cos(a),
                          cy - (r - width / 2) * math.sin(a)))
        self.polygon(outer + inner[::-1], colour)

    def rounded_rect(self, x, y, w, h, radius, colour):
        self.polygon(rounded_points(x, y, w, h, radius), colour)

    def pixels(self):
        """Rows of straight-alpha RGBA bytes at the icon's size."""
        f = self.ss
        if f == 1:
            return [bytes(row) for row in self.rows]
        out = []
        count = f * f
        for y in range(self.height):
            band = self.rows[y * f:(y + 1) * f]
            summed = [sum(v) for v in zip(*band)]
            channels = [summed[c::4] for c in range(4)]
            row = bytearray()
            for x in range(0, self.width * f, f):
                alpha = sum(channels[3][x:x + f])
                if alpha == 0:
                    row += b'\0\0\0\0'
                    continue
                for c in range(3):
                    row.append(min(255, round(sum(channels[c][x:x + f])
                                              * 255 / alpha)))
                row.append(round(alpha / count))
            out.append(bytes(row))
        return out


def ellipse_points(cx, cy, rx, ry, steps=96):
    return [(cx + rx * math.cos(2 * math.pi * i / steps),
             cy + ry * math.sin(2 * math.pi * i / steps)) for i in range(steps)]


def rounded_points(x, y, w, h, r):
    pts = []
    corners = [(x + w - r, y + r, -90), (x + w - r, y + h - r, 0),
               (x + r, y + h - r, 90), (x + r, y + r, 180)]
    for cx, cy, start in corners:
        for i in range(7):
            a = math.radians(start + 15 * i)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def along(origin, angle, points):
    """Places points given along an axis (t, n) at origin, turned by angle."""
    ca, sa = math.cos(math.radians(angle)), math.sin(math.radians(angle))
    return [(origin[0] + t * ca - n * sa, origin[1] - t * sa - n * ca)
            for t, n in points]


def write_png(path, canvas):
    def chunk(kind, data):
        body = kind + data
        return (struct.pack('>I', len(data)) + body
                + struct.pack('>I', zlib.crc32(body) & 0xffffffff))
    raw = b''.join(b'\0' + row for row in canvas.pixels())
    header = struct.pack('>IIBBBBB', canvas.width, canvas.height, 8, 6, 0, 0, 0)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header)
                + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


# The 128-pixel icons are drawn on a 128 grid, the small ones on their own size.

def camera(c):
    c.rounded_rect(40, 24, 40, 24, 6, SLATE)
    c.rounded_rect(10, 36, 108, 72, 12, SLATE)
    c.rect(20, 46, 16, 8, ORANGE)
    c.disc(64, 72, 30, LIGHT)
    c.disc(64, 72, 22, NAVY)
    c.disc(64, 72, 14, BLUE)
    c.disc(56, 64, 5, WHITE)


def video_camera(c, lit):
    c.rounded_rect(2, 10, 20, 14, 3, RED if lit else SLATE)
    c.polygon([(21, 17), (30, 11), (30, 23)], RED if lit else SLATE)
    c.disc(7, 7, 4, GREY)
    c.disc(16, 7, 4, GREY)
    c.disc(7, 17, 2.5, WHITE if lit else RED)


def clock(c):
    c.disc(64, 64, 58, SLATE)
    c.disc(64, 64, 50, WHITE)
    for hour in range(12):
        a = math.radians(hour * 30)
        inner = 38 if hour % 3 else 34
        c.line(64 + inner * math.sin(a), 64 - inner * math.cos(a),
               64 + 46 * math.sin(a), 64 - 46 * math.cos(a),
               6 if hour % 3 == 0 else 3, SLATE)
    c.line(64, 64, 40, 50, 8, SLATE, round_caps=True)
    c.line(64, 64, 90, 34, 5, SLATE, round_caps=True)
    c.disc(64, 64, 6, RED)


def fullscreen(c):
    for sx, sy in ((1, 1), (-1, 1), (1, -1), (-1, -1)):
        x0, y0 = (3 if sx > 0 else 29), (3 if sy > 0 else 29)
        c.line(x0, y0, x0 + sx * 10, y0, 3, SLATE)
        c.line(x0, y0 - sy * 1.5, x0, y0 + sy * 10, 3, SLATE)
        c.line(x0 + sx * 3, y0 + sy * 3, x0 + sx * 10, y0 + sy * 10, 2.5, BLUE)
    c.rect(12, 12, 8, 8, BLUE)


def save(c):
    c.rounded_rect(12, 12, 104, 104, 10, BLUE)
    c.rect(34, 12, 60, 36, LIGHT)
    c.rect(74, 18, 12, 24, SLATE)
    c.rounded_rect(26, 64, 76, 46, 4, WHITE)
    for y in (76, 88, 100):
        c.rect(34, y, 60, 4, GREY)


def page(c, x, y, w, h, fill, outline):
    fold = w * 0.28
    pts = [(x, y), (x + w - fold, y), (x + w, y + fold), (x + w, y + h), (x, y + h)]
    c.polygon(pts, outline)
    inset = 5
    c.polygon([(x + inset, y + inset), (x + w - fold - 2, y + inset),
               (x + w - inset, y + fold + 2), (x + w - inset, y + h - inset),
               (x + inset, y + h - inset)], fill)
    c.polygon([(x + w - fold, y), (x + w - fold, y + fold), (x + w, y + fold)],
              outline)


def file_copy(c):
    page(c, 14, 10, 64, 84, LIGHT, GREY)
    page(c, 48, 34, 66, 86, WHITE, SLATE)
    for y in (66, 80, 94, 108):
        c.rect(58, y, 44, 5, BLUE)


def restore(c):
    page(c, 16, 10, 72, 96, WHITE, SLATE)
    for y in (44, 58, 72):
        c.rect(28, y, 44, 5, GREY)
    c.arc(86, 86, 22, 200, 20, 10, GREEN)
    c.polygon([(98, 72), (124, 70), (114, 96)], GREEN)


def big_arrow(c, mirror):
    pts = [(12, 64), (62, 16), (62, 44), (116, 44), (116, 84), (62, 84), (62, 112)]
    if mirror:
        pts = [(128 - x, y) for x, y in pts]
    c.polygon(pts, BLUE)


def turn_arrow(c, mirror):
    def m(x):
        return 128 - x if mirror else x
    a0, a1 = (150, -80) if not mirror else (30, 260)
    c.arc(64, 72, 38, a0, a1, 14, GREEN)
    tip_base = (64 + 38 * math.cos(math.radians(150)),
                72 - 38 * math.sin(math.radians(150)))
    bx, by = tip_base
    c.polygon([(m(bx - 22), by - 4), (m(bx + 20), by - 6), (m(bx - 4), by + 30)],
              GREEN)


def pencil(c):
    origin, angle = (22, 106), 45
    c.polygon(along(origin, angle, [(0, 0), (22, -11), (22, 11)]), WOOD)
    c.polygon(along(origin, angle, [(0, 0), (8, -4), (8, 4)]), SLATE)
    c.polygon(along(origin, angle, [(22, -11), (92, -11), (92, 11), (22, 11)]), YELLOW)
    c.polygon(along(origin, angle, [(22, -3), (92, -3), (92, 3), (22, 3)]), ORANGE)
    c.polygon(along(origin, angle, [(92, -11), (104, -11), (104, 11), (92, 11)]), GREY)
    c.polygon(along(origin, angle, [(104, -11), (118, -11), (118, 11), (104, 11)]), PINK)


def ruler_bar(c, origin, angle, length, breadth, colour):
    c.polygon(along(origin, angle, [(0, 0), (length, 0), (length, breadth),
                                    (0, breadth)]), colour)
    for i in range(1, int(length // 10)):
        tick = breadth * (0.5 if i % 5 == 0 else 0.3)
        c.polygon(along(origin, angle, [(i * 10 - 1.5, breadth), (i * 10 + 1.5, breadth),
                                        (i * 10 + 1.5, breadth - tick),
                                        (i * 10 - 1.5, breadth - tick)]), SLATE)


def kruler(c):
    ruler_bar(c, (20, 108), 35, 112, 30, YELLOW)


def kruler2(c):
    ruler_bar(c, (6, 118), 0, 116, 28, YELLOW)
    c.line(18, 56, 110, 56, 6, BLUE)
    c.polygon([(6, 56), (26, 42), (26, 70)], BLUE)
    c.polygon([(122, 56), (102, 42), (102, 70)], BLUE)
    c.line(16, 32, 16, 80, 4, SLATE)
    c.line(112, 32, 112, 80, 4, SLATE)


def letter_a(c, x, y, h, colour):
    w = h * 0.9

    def p(u, v):
        return (x + u * w, y + v * h)
    c.fill([[p(0, 1), p(0.4, 0), p(0.6, 0), p(1, 1), p(0.8, 1), p(0.7, 0.72),
             p(0.3, 0.72), p(0.2, 1)],
            [p(0.37, 0.56), p(0.63, 0.56), p(0.5, 0.2)]], colour)


def text(c):
    letter_a(c, 6, 6, 52, SLATE)


def text_size(c):
    letter_a(c, 1, 3, 18, SLATE)
    letter_a(c, 15, 11, 10, BLUE)


def linepointer(c):
    c.line(4, 23, 23, 4, 2.5, SLATE, round_caps=True)


def arrow(c):
    c.line(3, 21, 17, 7, 2.5, SLATE, round_caps=True)
    c.polygon([(22, 2), (19.5, 13), (11, 4.5)], SLATE)


def curve(c):
    pts = [(2 + i, 12 - 7 * math.sin(i / 20 * 2 * math.pi)) for i in range(0, 21)]
    c.polyline(pts, 2.5, SLATE)


def rect_icon(c):
    c.frame(4, 6, 19, 15, 2.5, SLATE)


def ruler(c):
    c.line(4, 18, 20, 6, 2, SLATE)
    c.line(1.6, 14.8, 6.4, 21.2, 2, RED)
    c.line(17.6, 2.8, 22.4, 9.2, 2, RED)


def lines(c):
    pts = [(3, 20), (9, 7), (15, 17), (21, 4)]
    c.polyline(pts, 2, SLATE)
    for x, y in pts:
        c.disc(x, y, 2.2, RED)


def halfcircle(c):
    c.ring(12, 12, 9, 2, SLATE)
    c.line(12, 12, 20.5, 8, 1.8, RED)
    c.disc(12, 12, 2, RED)


def circle(c):
    c.ring(12, 12, 9, 2, SLATE)
    c.line(4, 15.5, 20, 8.5, 1.8, RED, round_caps=True)


def angle(c):
    c.line(4, 20, 22, 20, 2, SLATE, round_caps=True)
    c.line(4, 20, 16, 4, 2, SLATE, round_caps=True)
    c.arc(4, 20, 10, 0, 53, 1.6, RED)


def pen_style(c, pattern):
    """A thick horizontal line; pattern lists (dash length, gap) pairs."""
    width, y, x, end = 12, 64, 6, 122
    if not pattern:
        c.line(x, y, end, y, width, SLATE)
        return
    while x < end:
        for dash, gap in pattern:
            if x >= end:
                break
            if dash:
                c.line(x, y, min(x + dash, end), y, width, SLATE)
            x += dash + gap


def logo(c):
    c.disc(50, 50, 48, NAVY)
    c.ring(50, 50, 43, 2.5, WHITE)
    c.rounded_rect(26, 78, 46, 8, 2, WHITE)
    c.line(62, 80, 62, 66, 7, WHITE)
    c.arc(46, 46, 22, -50, 95, 7, WHITE)
    c.line(36, 16, 50, 56, 10, WHITE)
    c.line(34, 10, 37, 18, 12, WHITE)
    c.line(50, 56, 52, 63, 6, WHITE)
    c.rect(32, 64, 32, 4, WHITE)
    c.disc(50, 50, 3, BLUE)


SOLID = []
DASH = [(30, 14)]
DOT = [(0.01, 14)]
DASH_DOT = [(30, 12), (0.01, 12)]
DASH_DOT_DOT = [(30, 12), (0.01, 12), (0.01, 12)]


def dotted(pattern):
    """Turns the zero-length dashes of a pattern into round dots."""
    def draw(c):
        x, y, end = 12, 64, 122
        while x < end:
            for dash, gap in pattern:
                if x >= end:
                    break
                if dash < 1:
                    c.disc(x, y, 6, SLATE)
                    x += 6 + gap
                else:
                    c.line(x - 6, y, min(x - 6 + dash, end), y, 12, SLATE)
                    x += dash + gap
    return draw


ICONS = [
    ('res/32/camera.png', 128, 128, camera),
    ('res/32/video-camera.png', 32, 32, lambda c: video_camera(c, False)),
    ('res/32/video-camera1.png', 32, 32, lambda c: video_camera(c, True)),
    ('res/32/time.png', 128, 128, clock),
    ('res/32/fullscreen.png', 32, 32, fullscreen),
    ('res/32/save.png', 128, 128, save),
    ('res/32/file_copy.png', 128, 128, file_copy),
    ('res/32/restore.png', 128, 128, restore),
    ('res/32/back.png', 128, 128, lambda c: big_arrow(c, False)),
    ('res/32/forward.png', 128, 128, lambda c: big_arrow(c, True)),
    ('res/32/undo.png', 128, 128, lambda c: turn_arrow(c, False)),
    ('res/32/redo.png', 128, 128, lambda c: turn_arrow(c, True)),
    ('res/32/pencil.png', 128, 128, pencil),
    ('res/32/kruler.png', 128, 128, kruler),
    ('res/32/kruler2.png', 128, 128, kruler2),
    ('images/text.png', 64, 64, text),
    ('images/linepointer.png', 27, 27, linepointer),
    ('images/arrow.png', 24, 24, arrow),
    ('images/curve.png', 24, 24, curve),
    ('images/rect.png', 27, 27, rect_icon),
    ('images/ruler.png', 24, 24, ruler),
    ('images/lines.png', 24, 24, lines),
    ('images/halfcircle.png', 24, 24, halfcircle),
    ('images/circle.png', 24, 24, circle),
    ('images/angle.png', 24, 24, angle),
    ('images/text_size.png', 24, 23, text_size),
    ('images/solid_style_pen.png', 128, 128, lambda c: pen_style(c, SOLID)),
    ('images/dash_style_pen.png', 128, 128, lambda c: pen_style(c, DASH)),
    ('images/dot_style_pen.png', 128, 128, dotted(DOT)),
    ('images/dash_dot_style_pen.png', 128, 128, dotted(DASH_DOT)),
    ('images/dash_dot_dot_style_pen.png', 128, 128, dotted(DASH_DOT_DOT)),
]


def main():
    for name, width, height, draw in ICONS:
        canvas = Canvas(width, height, width)
        draw(canvas)
        path = os.path.join(HERE, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write_png(path, canvas)
    # The logo is square in design units, centred on its wider picture.
    width, height = 2598, 2218
    canvas = Canvas(width, height, 0, supersample=1, ox=(width - height) / 2)
    canvas.scale = height / 100
    logo(canvas)
    write_png(os.path.join(HERE, 'res', 'Zorvik logo.png'), canvas)


if __name__ == '__main__':
    main()
