#!/usr/bin/env python3
"""Draws the program's icons and writes resources/icons.txt.

Every icon is drawn here from lines, boxes and small hand-made letters; the
text form it writes is the one the program reads (one quoted row of
characters per pixel row). Run it again after changing a drawing:
    python3 scripts/make_icons.py > resources/icons.txt
"""

import math

# . see-through, K black, B blue, R red, G grey, D dark grey, W white, Y yellow
class Icon:
    def __init__(self, ident, w, h, title):
        self.ident, self.w, self.h, self.title = ident, w, h, title
        self.px = [['.'] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def line(self, x0, y0, x1, y1, c='K', dash=0):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            if dash and (i // dash) % 2:
                continue
            self.set(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def rect(self, x0, y0, x1, y1, c='K', dash=0):
        self.line(x0, y0, x1, y0, c, dash)
        self.line(x1, y0, x1, y1, c, dash)
        self.line(x1, y1, x0, y1, c, dash)
        self.line(x0, y1, x0, y0, c, dash)

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def circle(self, cx, cy, r, c='K', start=0, end=360):
        steps = max(16, int(r * 8))
        for i in range(steps + 1):
            a = math.radians(start + (end - start) * i / steps)
            self.set(round(cx + r * math.cos(a)), round(cy - r * math.sin(a)), c)

    def poly(self, pts, c='K', dash=0):
        for (a, b) in zip(pts, pts[1:] + pts[:1]):
            self.line(a[0], a[1], b[0], b[1], c, dash)

    def dot(self, x, y, c='K', size=1):
        self.fill(x - size + 1, y - size + 1, x + size - 1, y + size - 1, c)

    def text(self, x, y, s, c='K'):
        for ch in s:
            rows = FONT[ch]
            for j, row in enumerate(rows):
                for i, v in enumerate(row):
                    if v == '#':
                        self.set(x + i, y + j, c)
            x += len(rows[0]) + 1

    def arrow_head(self, x, y, dx, dy, c='K', size=2):
        # Two short strokes back from the tip (x, y) against direction (dx, dy).
        px, py = -dy, dx
        for s in (1, -1):
            self.line(x, y, x - dx * size + px * size * s, y - dy * size + py * size * s, c)

    def write(self):
        out = ['ICON %d %d %d' % (self.ident, self.w, self.h)]
        out.append('  # ' + self.title)
        for row in self.px:
            out.append('  "' + ''.join(row) + '"')
        out.append('end')
        return '\n'.join(out)


FONT = {
    '1': [".#.", "##.", ".#.", ".#.", "###"],
    '2': ["##.", "..#", ".#.", "#..", "###"],
    'D': ["##.", "#.#", "#.#", "#.#", "##."],
    '3': ["##.", "..#", ".#.", "..#", "##."],
    ':': [".", "#", ".", "#", "."],
    'T': ["#####", "..#..", "..#..", "..#..", "..#.."],
    'A': [".#.", "#.#", "###", "#.#", "#.#"],
    "'": ["#", "#", ".", ".", "."],
    '+': ["...", ".#.", "###", ".#.", "..."],
    '-': ["...", "...", "###", "...", "..."],
}


def magnifier(ic, cx, cy, r, sign=None):
    ic.circle(cx, cy, r, 'K')
    ic.line(cx + r - 1, cy + r - 1, cx + r + 3, cy + r + 3, 'D')
    ic.line(cx + r, cy + r - 1, cx + r + 4, cy + r + 3, 'D')
    if sign:
        ic.line(cx - 2, cy, cx + 2, cy, 'B')
        if sign == '+':
            ic.line(cx, cy - 2, cx, cy + 2, 'B')


def strip_icons():
    icons = []
    ic = Icon(34, 16, 16, 'whole sheet')
    ic.rect(2, 2, 13, 13)
    ic.fill(3, 3, 12, 12, 'W')
    ic.line(4, 10, 7, 6, 'B'), ic.line(7, 6, 11, 9, 'B')
    icons.append(ic)

    ic = Icon(35, 16, 16, 'zoom to a rectangle')
    ic.rect(1, 1, 12, 10, 'D', dash=2)
    magnifier(ic, 8, 8, 3)
    icons.append(ic)

    ic = Icon(36, 16, 16, 'print scale 1:1')
    ic.text(2, 5, '1:1')
    ic.line(1, 12, 14, 12, 'B')
    icons.append(ic)

    ic = Icon(37, 16, 16, 'redraw')
    ic.circle(8, 8, 5, 'B', start=60, end=390)
    ic.arrow_head(11, 4, 1, -1, 'B')
    icons.append(ic)

    ic = Icon(38, 16, 16, 'fit the survey')
    for x, y in ((2, 2), (13, 2), (2, 13), (13, 13)):
        sx = 1 if x < 8 else -1
        sy = 1 if y < 8 else -1
        ic.line(x, y, x + 3 * sx, y), ic.line(x, y, x, y + 3 * sy)
    for x, y in ((6, 6), (9, 5), (7, 10), (10, 9)):
        ic.dot(x, y, 'R')
    icons.append(ic)

    ic = Icon(81, 16, 16, 'zoom in')
    magnifier(ic, 6, 6, 4, '+')
    icons.append(ic)

    ic = Icon(82, 16, 16, 'zoom out')
    magnifier(ic, 6, 6, 4, '-')
    icons.append(ic)

    ic = Icon(60, 16, 16, 'texts')
    ic.fill(3, 2, 12, 3, 'K'), ic.fill(7, 2, 8, 13, 'K')
    ic.line(5, 13, 10, 13)
    icons.append(ic)

    ic = Icon(70, 16, 16, 'turn left')
    ic.circle(8, 9, 5, 'B', start=10, end=170)
    ic.arrow_head(3, 9, 0, 1, 'B')
    ic.line(2, 13, 14, 13, 'D')
    icons.append(ic)

    ic = Icon(71, 16, 16, 'tilt down')
    ic.line(8, 2, 8, 11, 'B'), ic.arrow_head(8, 11, 0, 1, 'B', 3)
    ic.line(2, 13, 14, 13, 'D')
    icons.append(ic)

    ic = Icon(72, 16, 16, 'tilt up')
    ic.line(8, 3, 8, 12, 'B'), ic.arrow_head(8, 3, 0, -1, 'B', 3)
    ic.line(2, 14, 14, 14, 'D')
    icons.append(ic)

    ic = Icon(73, 16, 16, 'turn right')
    ic.circle(8, 9, 5, 'B', start=10, end=170)
    ic.arrow_head(13, 9, 0, 1, 'B')
    ic.line(2, 13, 14, 13, 'D')
    icons.append(ic)

    for ident, digit, title in ((40, '1', 'surface 1'), (41, '2', 'surface 2')):
        ic = Icon(ident, 16, 16, title)
        ic.text(6, 2, digit)
        ic.line(1, 12, 5, 9, 'D'), ic.line(5, 9, 9, 11, 'D'), ic.line(9, 11, 14, 8, 'D')
        icons.append(ic)

    ic = Icon(42, 16, 16, '3D view')
    ic.rect(2, 5, 10, 13)
    ic.line(2, 5, 5, 2), ic.line(10, 5, 13, 2), ic.line(10, 13, 13, 10)
    ic.line(5, 2, 13, 2), ic.line(13, 2, 13, 10)
    ic.fill(3, 6, 9, 12, 'Y')
    icons.append(ic)
    return icons


def tool_icons():
    icons = []
    ic = Icon(13, 24, 24, 'section line A-A\'')
    ic.line(4, 18, 19, 5, 'R')
    ic.line(2, 16, 6, 20, 'R'), ic.line(17, 3, 21, 7, 'R')
    ic.text(2, 2, 'A')
    ic.text(15, 15, "A'")
    icons.append(ic)

    ic = Icon(14, 24, 24, 'two points joined')
    ic.line(5, 18, 18, 5, 'B')
    ic.dot(5, 18, 'K', 2), ic.dot(18, 5, 'K', 2)
    icons.append(ic)

    ic = Icon(80, 24, 24, 'a chain of lines')
    pts = [(3, 19), (8, 8), (14, 15), (20, 4)]
    for a, b in zip(pts, pts[1:]):
        ic.line(a[0], a[1], b[0], b[1], 'B')
    for p in pts:
        ic.dot(p[0], p[1], 'K', 2)
    icons.append(ic)

    ic = Icon(15, 24, 24, 'calculation rectangle from scratch')
    ic.rect(3, 5, 20, 18, 'K', dash=2)
    ic.line(6, 15, 11, 8, 'D'), ic.line(11, 8, 17, 14, 'D'), ic.line(6, 15, 17, 14, 'D')
    icons.append(ic)

    ic = Icon(16, 24, 24, 'calculation rectangle')
    ic.rect(3, 5, 18, 18, 'K', dash=2)
    ic.line(20, 2, 20, 8, 'B'), ic.line(17, 5, 23, 5, 'B')
    ic.line(6, 15, 11, 8, 'D'), ic.line(11, 8, 15, 14, 'D')
    icons.append(ic)

    ic = Icon(17, 24, 24, 'calculation polygon')
    ic.poly([(3, 10), (10, 3), (20, 7), (18, 19), (7, 20)], 'K', dash=2)
    ic.line(8, 14, 12, 9, 'D'), ic.line(12, 9, 16, 14, 'D')
    icons.append(ic)

    ic = Icon(18, 24, 24, 'calculator')
    ic.rect(5, 2, 18, 21)
    ic.fill(6, 3, 17, 20, 'G')
    ic.fill(7, 4, 16, 7, 'W')
    for r in range(3):
        for k in range(3):
            ic.fill(7 + k * 4, 10 + r * 4, 8 + k * 4, 11 + r * 4, 'K')
    icons.append(ic)

    ic = Icon(31, 24, 24, 'new point')
    ic.line(11, 3, 11, 20), ic.line(2, 11, 20, 11)
    ic.dot(11, 11, 'R', 2)
    icons.append(ic)

    ic = Icon(32, 24, 24, 'elevations inside a polygon')
    ic.poly([(2, 14), (8, 9), (15, 12), (13, 21), (4, 20)], 'K')
    ic.line(19, 3, 19, 14, 'B'), ic.arrow_head(19, 3, 0, -1, 'B', 3)
    icons.append(ic)

    ic = Icon(33, 24, 24, 'move a triangle node')
    ic.poly([(3, 20), (12, 20), (8, 11)], 'K')
    ic.line(8, 11, 16, 5, 'D', dash=1), ic.line(3, 20, 16, 5, 'D', dash=1), ic.line(12, 20, 16, 5, 'D', dash=1)
    ic.dot(16, 5, 'R', 2)
    icons.append(ic)

    ic = Icon(50, 24, 24, 'drag the elevation')
    ic.dot(8, 16, 'R', 2)
    ic.line(16, 4, 16, 20, 'B')
    ic.arrow_head(16, 4, 0, -1, 'B', 3), ic.arrow_head(16, 20, 0, 1, 'B', 3)
    icons.append(ic)

    ic = Icon(51, 24, 24, 'move points')
    ic.line(11, 2, 11, 21, 'B'), ic.line(2, 11, 21, 11, 'B')
    for dx, dy, x, y in ((0, -1, 11, 2), (0, 1, 11, 21), (-1, 0, 2, 11), (1, 0, 21, 11)):
        ic.arrow_head(x, y, dx, dy, 'B', 3)
    ic.dot(11, 11, 'R', 2)
    icons.append(ic)
    return icons


def strip3d_icons():
    # 20 x 20 icons of the 3D window's strip buttons, ids as their buttons.
    icons = []

    def scene(ic):
        ic.rect(6, 6, 13, 13, 'D')
        ic.line(7, 12, 9, 8, 'B'), ic.line(9, 8, 12, 11, 'B')

    for ident, title, eye, tip in ((143, 'view from the south', (9, 18), (0, -1)),
                                   (144, 'view from the west', (1, 9), (1, 0)),
                                   (145, 'view from the north', (9, 1), (0, 1)),
                                   (146, 'view from the east', (18, 9), (-1, 0))):
        ic = Icon(ident, 20, 20, title)
        scene(ic)
        ex, ey = eye
        dx, dy = tip
        ic.dot(ex, ey, 'R', 2)
        ic.line(ex + 2 * dx, ey + 2 * dy, ex + 4 * dx, ey + 4 * dy, 'K')
        ic.arrow_head(ex + 4 * dx, ey + 4 * dy, dx, dy, 'K')
        icons.append(ic)

    ic = Icon(152, 20, 20, 'view from above')
    ic.poly([(2, 14), (7, 10), (17, 10), (12, 14)], 'D')
    ic.line(9, 1, 9, 9, 'K'), ic.arrow_head(9, 9, 0, 1, 'K')
    ic.dot(9, 1, 'R', 2)
    icons.append(ic)

    ic = Icon(147, 20, 20, 'look at the centre')
    ic.circle(10, 10, 6, 'D')
    ic.line(10, 1, 10, 6, 'K'), ic.line(10, 14, 10, 18, 'K')
    ic.line(1, 10, 6, 10, 'K'), ic.line(14, 10, 18, 10, 'K')
    ic.dot(10, 10, 'R', 2)
    icons.append(ic)

    ic = Icon(148, 20, 20, 'view from the corner')
    scene(ic)
    ic.dot(17, 17, 'R', 2)
    ic.line(15, 15, 12, 12, 'K'), ic.arrow_head(12, 12, -1, -1, 'K')
    icons.append(ic)

    ic = Icon(149, 20, 20, 'copy the picture')
    ic.rect(2, 2, 12, 12, 'K'), ic.fill(3, 3, 11, 11, 'W')
    ic.line(4, 10, 7, 6, 'B'), ic.line(7, 6, 10, 9, 'B')
    ic.rect(7, 7, 17, 17, 'K'), ic.fill(8, 8, 16, 16, 'W')
    ic.line(9, 15, 12, 11, 'B'), ic.line(12, 11, 15, 14, 'B')
    icons.append(ic)

    ic = Icon(150, 20, 20, 'paste the picture into the plan')
    ic.rect(1, 8, 18, 18, 'D')
    ic.rect(4, 1, 12, 8, 'K'), ic.fill(5, 2, 11, 7, 'W')
    ic.line(6, 6, 8, 3, 'B'), ic.line(8, 3, 10, 5, 'B')
    ic.line(15, 3, 15, 13, 'K'), ic.arrow_head(15, 13, 0, 1, 'K')
    icons.append(ic)

    ic = Icon(151, 20, 20, 'export the scene')
    ic.poly([(3, 2), (11, 2), (14, 5), (14, 18), (3, 18)], 'K')
    ic.fill(4, 3, 10, 17, 'W'), ic.fill(11, 6, 13, 17, 'W')
    ic.line(11, 2, 11, 5, 'K'), ic.line(11, 5, 14, 5, 'K')
    ic.text(5, 8, '3'), ic.text(9, 8, 'D')
    ic.line(13, 12, 18, 12, 'B'), ic.arrow_head(18, 12, 1, 0, 'B')
    icons.append(ic)
    return icons


def grip():
    ic = Icon(131, 36, 10, 'grip that tears the tools off')
    for x in range(6, 30, 3):
        ic.line(x, 3, x, 6, 'D')
    return ic


def main():
    print('# The icons of the tool column and the icon strip, drawn by')
    print('# scripts/make_icons.py: ICON id width height, then one quoted row per')
    print('# pixel row. . see-through, K black, B blue, R red, G grey, D dark grey,')
    print('# W white, Y yellow.')
    print()
    for ic in strip_icons() + tool_icons() + [grip()] + strip3d_icons():
        print(ic.write())
        print()


if __name__ == '__main__':
    main()
