#!/usr/bin/env python3
"""Reads a Sketra drawing file with struct, from the format's byte tables.

sketra_check.py decode FILE [--sheet W H]
    Checks every rule of the layout and prints one line per record:
      numRecord N / calA H / calB H0 V0 H1 V1
      L x1 y1 z1 x2 y2 z2 g i h        line (kind 1)
      M x y z marker g i h             point marker (kind 2)
      P x y z d e j k l g i h m        polyline start (kind 7)
      V x y z ordinal                  polyline vertex (kind 8)
      T src w h x y face font size colour "text"   text (kind 9)
      I v8 creator u24 u26 x y w h L   picture (kind 10)
    then "layers OKPENDENZE", "colours C", one "C name r g b pen" line per
    colour and "size BYTES". Numbers with 6 decimals.
    With --sheet, every line other than the grid's (g, h, i = 1, 2, 7) and
    every marker must lie on the W x H sheet (positions rounded half up).

sketra_check.py smooth FILE N K PRECISE S OL OT ORIENT x,y x,y ...
    The N-th polyline (from 1) must be the smoothed line through the world
    vertices given: its vertex records equal the coefficient tables applied
    with exact fractions, then turned into sheet units (s, the integer
    origins and the orientation), within 1e-9.

Exit status 1 (with the reason printed) when the file breaks a rule.
"""
import math
import struct
import sys
from fractions import Fraction

HEADER = 19
REC = 84


def fail(why):
    print("FAIL " + why)
    sys.exit(1)


def f6(v):
    return "%.6f" % v


def zero_except(r, named, what):
    """Every byte of the record that the kind's table does not name is 0."""
    for o in range(REC):
        if o not in named and r[o] != 0:
            fail("%s: byte %d is %d, not 0" % (what, o, r[o]))


def span(start, size):
    return set(range(start, start + size))


def named_bytes(*fields):
    s = set()
    for start, size in fields:
        s |= span(start, size)
    return s


HEAD = [(0, 2), (6, 1), (8, 2), (10, 14), (24, 2), (26, 2)]


def check_head(r, what):
    if struct.unpack_from("<h", r, 0)[0] != 1 or struct.unpack_from("<h", r, 8)[0] != 1:
        fail(what + ": head 1s at 0 and 8")
    if r[10:24] != b"Kelvo C" + bytes(7):
        fail(what + ": creator field %r" % r[10:24])
    if struct.unpack_from("<2h", r, 24) != (1, 1):
        fail(what + ": head 1s at 24 and 26")


def pascal(b, cap, what):
    n = b[0]
    if n > cap:
        fail("%s: text length %d above %d" % (what, n, cap))
    return b[1:1 + n].decode("mac_roman")


def read(path):
    b = open(path, "rb").read()
    out = []
    if len(b) < HEADER + 2 * REC + 108 + 2:
        fail("file too short: %d" % len(b))
    version, = struct.unpack_from(">h", b, 0)
    d1, d2 = struct.unpack_from(">2d", b, 2)
    if version != 8 or d1 != 0.0 or d2 != 0.0 or b[18] != 0 or b[:19] != b"\x00\x08" + bytes(17):
        fail("header bytes %r" % b[:19])
    a = b[HEADER:HEADER + REC]
    if a[6] != 0:
        fail("calibration A kind %d" % a[6])
    zero_except(a, named_bytes((6, 1), (28, 48), (76, 4)), "calibration A")
    ca = struct.unpack_from("<6d", a, 28)
    num, = struct.unpack_from("<i", a, 76)
    H = ca[1]
    if (ca[0], ca[2], ca[3], ca[4], ca[5]) != (0.0, 0.0, 1000.0, H, 0.0):
        fail("calibration A doubles %r" % (ca,))
    out.append("numRecord %d" % num)
    out.append("calA " + f6(H))
    c = b[HEADER + REC:HEADER + 2 * REC]
    if c[6] != 4 or c[76] != 1 or c[77] != 1:
        fail("calibration B kind or bytes 76, 77")
    zero_except(c, named_bytes((6, 1), (28, 48), (76, 2)), "calibration B")
    cb = struct.unpack_from("<6d", c, 28)
    if cb[2] != 0.0 or cb[5] != 0.0 or cb[4] != cb[1]:
        fail("calibration B doubles %r" % (cb,))
    out.append("calB %s %s %s %s" % (f6(cb[0]), f6(cb[1]), f6(cb[3]), f6(cb[4])))
    if num < 2:
        fail("numRecord %d below 2" % num)

    pos = HEADER + 2 * REC
    pending = 0      # vertex records the last start record still announces
    ordinal = 0
    for n in range(2, num):
        if pos + REC > len(b):
            fail("record %d lies past the end" % n)
        r = b[pos:pos + REC]
        pos += REC
        kind = r[6]
        what = "record %d (kind %d)" % (n, kind)
        if pending and kind != 8:
            fail("%s: %d vertex records missing" % (what, pending))
        if kind == 1:
            check_head(r, what)
            zero_except(r, named_bytes(*HEAD, (28, 48), (76, 6)), what)
            v = struct.unpack_from("<6d", r, 28)
            g, i, h = struct.unpack_from("<3h", r, 76)
            out.append("L " + " ".join(f6(x) for x in v) + " %d %d %d" % (g, i, h))
        elif kind == 2:
            check_head(r, what)
            zero_except(r, named_bytes(*HEAD, (28, 24), (52, 8)), what)
            v = struct.unpack_from("<3d", r, 28)
            mk, g, i, h = struct.unpack_from("<4h", r, 52)
            out.append("M " + " ".join(f6(x) for x in v) + " %d %d %d %d" % (mk, g, i, h))
        elif kind == 7:
            check_head(r, what)
            zero_except(r, named_bytes(*HEAD, (28, 40), (68, 2), (70, 10)), what)
            v = struct.unpack_from("<5d", r, 28)
            j, k = r[68], r[69]
            l, g, i, h, m = struct.unpack_from("<5h", r, 70)
            if l < 0:
                fail("%s: vertex count %d" % (what, l))
            pending, ordinal = l, 0
            out.append("P " + " ".join(f6(x) for x in v) + " %d %d %d %d %d %d %d" % (j, k, l, g, i, h, m))
        elif kind == 8:
            check_head(r, what)
            zero_except(r, named_bytes(*HEAD, (28, 24), (52, 4)), what)
            v = struct.unpack_from("<3d", r, 28)
            o, = struct.unpack_from("<i", r, 52)
            ordinal += 1
            if pending == 0 or o != ordinal:
                fail("%s: ordinal %d where %d expected (%d left)" % (what, o, ordinal, pending))
            pending -= 1
            out.append("V " + " ".join(f6(x) for x in v) + " %d" % o)
        elif kind == 9:
            # 28..68 is the text field: its bytes past the length are the
            # element's own, so only the fixed fields around it must be 0.
            zero_except(r, named_bytes((0, 2), (6, 1), (8, 20), (28, 41), (70, 1), (72, 8)), what)
            src, = struct.unpack_from("<h", r, 0)
            w, hh = struct.unpack_from("<2h", r, 8)
            x, y = struct.unpack_from("<2d", r, 12)
            text = pascal(r[28:69], 40, what)
            face = r[70]
            font, size, colour, hundred = struct.unpack_from("<4h", r, 72)
            if src not in (0, 1) or hundred != 100:
                fail("%s: fields at 0 and 78: %d %d" % (what, src, hundred))
            if src == 1 and ((w, hh, face, font, size) != (7 * len(text), 9, 0, 4, 9) or
                             any(r[29 + len(text):69])):
                fail("%s: a walk text with width %d height %d face %d font %d size %d" %
                     (what, w, hh, face, font, size))
            out.append("T %d %d %d %s %s %d %d %d %d \"%s\"" % (src, w, hh, f6(x), f6(y), face, font, size,
                                                              colour, text))
        elif kind == 10:
            zero_except(r, named_bytes((6, 1), (8, 2), (10, 14), (24, 4), (28, 16), (58, 16)), what)
            v8, = struct.unpack_from("<h", r, 8)
            creator = r[10:24]
            u = struct.unpack_from("<2h", r, 24)
            x, y = struct.unpack_from("<2d", r, 28)
            w, hh = struct.unpack_from("<2d", r, 58)
            if pos + 4 > len(b):
                fail(what + ": no picture length")
            L, = struct.unpack_from(">i", b, pos)
            if L < 0 or pos + 4 + L > len(b):
                fail("%s: picture length %d" % (what, L))
            pos += 4 + L
            out.append("I %d %s %d %d %s %s %s %s %d" % (v8, creator.rstrip(b"\0").decode("latin-1"), u[0], u[1],
                                                        f6(x), f6(y), f6(w), f6(hh), L))
        else:
            fail("%s: no such kind" % what)
    if pending:
        fail("the last polyline lacks %d vertex records" % pending)

    lay = b[pos:pos + 108]
    if len(lay) != 108:
        fail("no layer block")
    if struct.unpack_from("<h", lay, 0)[0] != 1 or lay[2:4] != b"\0\0" or lay[4] not in (0, 1) or \
            lay[5:8] != b"\x01\0\0" or lay[8:] != b"\x01" * 100:
        fail("layer block %r" % lay[:8])
    out.append("layers %d" % lay[4])
    pos += 108
    count, = struct.unpack_from(">h", b, pos)
    pos += 2
    if count < 0 or pos + 30 * count != len(b):
        fail("%d colours in %d bytes" % (count, len(b) - pos))
    out.append("colours %d" % count)
    for i in range(count):
        r = b[pos:pos + 30]
        pos += 30
        name = pascal(r[:22], 21, "colour %d" % (i + 1))
        red, green, blue = struct.unpack_from("<3H", r, 22)
        pen, = struct.unpack_from("<h", r, 28)
        out.append("C %s %d %d %d %d" % (name.replace(" ", "_") or "-", red, green, blue, pen))
    out.append("size %d" % len(b))
    return out


def round_half_up(v):
    return math.floor(v + 0.5)


def check_sheet(lines, W, H):
    def inside(x, y):
        return 0 <= round_half_up(x) < W and 0 <= round_half_up(y) < H

    for line in lines:
        f = line.split()
        if f[0] == "L" and (f[7], f[8], f[9]) != ("1", "7", "2"):
            x1, y1, _, x2, y2 = (float(v) for v in f[1:6])
            if not (inside(x1, y1) and inside(x2, y2)):
                fail("line off the sheet: " + line)
        elif f[0] == "M" and not inside(float(f[1]), float(f[2])):
            fail("marker off the sheet: " + line)


# The smoothed points of one vertex window, from the coefficient tables.
B4 = [(Fraction(1, 2), Fraction(1, 2), 0, 0, 0, 0),
      (Fraction(7, 16), Fraction(1, 2), Fraction(1, 16), Fraction(-5, 16), Fraction(3, 8), Fraction(-1, 16)),
      (Fraction(1, 4), Fraction(1, 2), Fraction(1, 4), Fraction(-1, 4), Fraction(1, 2), Fraction(-1, 4)),
      (Fraction(1, 16), Fraction(1, 2), Fraction(7, 16), Fraction(-1, 16), Fraction(3, 8), Fraction(-5, 16)),
      (0, Fraction(1, 2), Fraction(1, 2), 0, 0, 0)]
B8 = [(Fraction(1, 2), Fraction(1, 2), 0, 0, 0, 0),
      (Fraction(31, 64), Fraction(1, 2), Fraction(1, 64), Fraction(-13, 64), Fraction(7, 32), Fraction(-1, 64)),
      (Fraction(7, 16), Fraction(1, 2), Fraction(1, 16), Fraction(-5, 16), Fraction(3, 8), Fraction(-1, 16)),
      (Fraction(23, 64), Fraction(1, 2), Fraction(9, 64), Fraction(-21, 64), Fraction(15, 32), Fraction(-9, 64)),
      (Fraction(1, 4), Fraction(1, 2), Fraction(1, 4), Fraction(-1, 4), Fraction(1, 2), Fraction(-1, 4)),
      (Fraction(9, 64), Fraction(1, 2), Fraction(23, 64), Fraction(-9, 64), Fraction(15, 32), Fraction(-21, 64)),
      (Fraction(1, 16), Fraction(1, 2), Fraction(7, 16), Fraction(-1, 16), Fraction(3, 8), Fraction(-5, 16)),
      (Fraction(1, 64), Fraction(1, 2), Fraction(31, 64), Fraction(-1, 64), Fraction(7, 32), Fraction(-13, 64)),
      (0, Fraction(1, 2), Fraction(1, 2), 0, 0, 0)]


def smoothed(vertices, k, precise):
    table = B8 if precise else B4
    pts = [vertices[0]]
    for w in range(len(vertices) - 2):
        p0, p1, p2 = vertices[w], vertices[w + 1], vertices[w + 2]
        for a, b, c, a2, b2, c2 in table:
            pts.append(tuple(a * p0[i] + b * p1[i] + c * p2[i] + k * (a2 * p0[i] + b2 * p1[i] + c2 * p2[i])
                             for i in range(2)))
    pts.append(vertices[-1])
    return pts


def precise_records(path):
    """Like read, but the vertex positions with every digit, for the 1e-9 check."""
    b = open(path, "rb").read()
    lines = read(path)
    num = int(lines[0].split()[1])
    pos = HEADER + 2 * REC
    exact = []
    for _ in range(2, num):
        r = b[pos:pos + REC]
        pos += REC
        if r[6] in (7, 8):
            exact.append(struct.unpack_from("<2d", r, 28))
        if r[6] == 10:
            pos += 4 + struct.unpack_from(">i", b, pos)[0]
    return lines, exact


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "decode":
        lines = read(sys.argv[2])
        if len(sys.argv) == 6 and sys.argv[3] == "--sheet":
            check_sheet(lines, int(sys.argv[4]), int(sys.argv[5]))
        print("\n".join(lines))
    elif len(sys.argv) >= 11 and sys.argv[1] == "smooth":
        path, n = sys.argv[2], int(sys.argv[3])
        k = Fraction(float(sys.argv[4]))
        precise = sys.argv[5] == "1"
        s, ol, ot, orient = float(sys.argv[6]), int(sys.argv[7]), int(sys.argv[8]), int(sys.argv[9])
        vertices = [tuple(Fraction(float(c)) for c in v.split(",")) for v in sys.argv[10:]]
        lines, exact = precise_records(path)
        # The exact doubles of the polyline records, in order, replace the
        # rounded ones of the printed lines.
        pl = [i for i, line in enumerate(lines) if line.startswith(("P ", "V "))]
        for i, (x, y) in zip(pl, exact):
            f = lines[i].split()
            f[1], f[2] = repr(x), repr(y)
            lines[i] = " ".join(f)
        check_smooth_exact(lines, n, k, precise, s, ol, ot, orient, vertices)
    else:
        print(__doc__)
        sys.exit(2)


def check_smooth_exact(lines, n, k, precise, s, ol, ot, orient, vertices):
    starts = [i for i, line in enumerate(lines) if line.startswith("P ")]
    if n > len(starts):
        fail("no polyline %d" % n)
    at = starts[n - 1]
    expected = smoothed(vertices, k, precise)
    got = lines[at:at + len(expected)]
    if len(got) != len(expected) or not got[0].startswith("P ") or any(not g.startswith("V ") for g in got[1:]):
        fail("polyline %d has not %d vertices" % (n, len(expected)))
    if int(got[0].split()[8]) != len(expected) - 1:
        fail("polyline %d announces %s vertex records, not %d" % (n, got[0].split()[8], len(expected) - 1))
    for j, (g, e) in enumerate(zip(got, expected)):
        horiz, vert = (e[1], e[0]) if orient == 0 else (e[0], e[1])
        x = horiz * Fraction(s) - ol
        y = ot - vert * Fraction(s)
        gx, gy = Fraction(float(g.split()[1])), Fraction(float(g.split()[2]))
        if abs(gx - x) > Fraction(1, 10 ** 9) or abs(gy - y) > Fraction(1, 10 ** 9):
            fail("vertex %d of polyline %d at %r, expected %r" % (j, n, (float(gx), float(gy)),
                                                                  (float(x), float(y))))
    print("smooth ok %d" % len(expected))


if __name__ == "__main__":
    main()
