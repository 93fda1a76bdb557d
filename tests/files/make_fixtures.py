#!/usr/bin/env python3
"""Writes the native survey documents of versions 1 to 14 used by the reader
tests, from the document's byte tables (struct, big-endian), independently
of the program's own writer. Run from anywhere: python3 make_fixtures.py
With --check FILE it walks a version 14 document instead (the writer's test).

Every fixture holds the same survey, stored as each version stores it; the
values follow the formulas below, which the tests repeat."""

import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "fixtures")


def i8(v):
    return struct.pack(">B", v)


def i16(v):
    return struct.pack(">h", v)


def i32(v):
    return struct.pack(">i", v)


def f32(v):
    return struct.pack(">f", v)


def f64(v):
    return struct.pack(">d", v)


def rgb(c):
    return struct.pack(">HHH", *c)


def rect(r):
    return struct.pack(">hhhh", *r)


def ext80(v):
    """80-bit extended real: sign and 15-bit exponent (bias 16383), then the
    64-bit significand with its explicit integer bit."""
    if isinstance(v, tuple):  # (biased exponent, significand) given as such
        e, m = v
        return struct.pack(">HQ", e, m)
    if v == 0:
        return bytes(10)
    sign = 0x8000 if v < 0 else 0
    m, e = math.frexp(abs(v))  # abs(v) = m * 2**e, 0.5 <= m < 1
    return struct.pack(">HQ", sign | (e - 1 + 16383), int(m * 2**64))


def pstr(s, size):
    b = s.encode("mac_roman")
    return bytes([len(b)]) + b + bytes(size - 1 - len(b))


# ---- the survey -------------------------------------------------------------

NPUNTI = 5
EDGES = [(1, 2, 3, 0), (2, 3, 1, 4), (3, 4, 2, 0), (1, 3, 0, 2)]  # first two fixed
NFISSI = 2
NUMCURVE = (3, 2)


def point_xyz(i):
    return 1000.5 + i * 1.25, 2000.25 - i * 0.5, 100 + i * 0.125, 90 - i * 0.25


def view(k):  # k = 1, 2, 3
    return dict(scaladis=500.0 * k, largfoglio=42.0 + k, altfoglio=29.5, xfoglio=1000.0 + k,
                yfoglio=2000.0 + k, largpunti=800 + k, altpunti=600 + k, scalavid=2.0 * k,
                origtop=300 + k, origleft=-100 - k, pch=10 + k, pcv=20 + k, altgriglia=700 + k,
                larggriglia=900 + k, rect=(1 + k, 2 + k, 500 + k, 700 + k))


SWITCHES = [1, 0, 1, 0, 1, 0, 1, 1, 0]


def block_new(v):
    b = i8(1) + i8(1)  # gradcorrente, orientcorrente
    for k in (1, 2, 3):
        w = view(k)
        b += b"".join(f64(w[n]) for n in ("scaladis", "largfoglio", "altfoglio", "xfoglio", "yfoglio"))
        b += i16(w["largpunti"]) + i16(w["altpunti"]) + f64(w["scalavid"])
        b += i32(w["origtop"]) + i32(w["origleft"]) + i16(w["pch"]) + i16(w["pcv"])
        b += i16(w["altgriglia"]) + i16(w["larggriglia"]) + rect(w["rect"])
    b += f64(50) + i16(7) + i16(9) + f64(1000) + f64(2000)
    b += f64(1420) + f64(2297)  # far corner of the plan
    b += b"".join(f64(x) for x in (100, 90, 2, 0.5, 300, 0.25))
    b += bytes(SWITCHES)
    if v >= 7:
        b += f64(1234.5) + f64(2345.5)
    if v >= 8:
        for c in range(6):
            b += f64(0.1 * (c + 1)) + f64(0.3 / (c + 1)) + f64(0.8)
        b += bytes([1 if v >= 10 else 7, 0, 1, 0, 1])
        if v <= 9:
            b += i8(0 if v == 8 else 5)  # 0 -> hatching
        else:
            b += i8(2)
            b += rgb((1000, 2000, 3000)) + rgb((4000, 5000, 6000))
            if v >= 13:
                for s in range(2):
                    for c in range(7):
                        b += rgb((s * 100 + c, s * 100 + c + 1, s * 100 + c + 2))
            b += bytes([1, 0, 1]) + f64(0.75) + i8(1)
    if v >= 9:
        b += i16(5)
    if v >= 11:
        for t, d in ((1, 3), (2, 2), (3, 1), (4, 0)):
            b += f64(1.0) + i16(t) + i16(d)
        b += f64(2.54)
    if v >= 12:
        # The pads are carried as held; the two bytes after a 16-bit slot are
        # not read (the writer of version 14 puts zeros there).
        tail = bytes(2) if v >= 14 else bytes([0xEE, 0xEE])
        # lighting, 50 bytes
        b += rgb((1, 2, 3)) + bytes([1, 0x31]) + f64(0.3) + rgb((4, 5, 6)) + bytes([0, 0x32]) + f64(0.6)
        b += f32(1) + f32(2) + f32(3) + i16(2) + tail + bytes([0, 0x33])
        # view, 20 or 24 bytes
        b += rgb((7, 8, 9)) + bytes([0, 0x34]) + i32(1) + i32(2) + i32(0)
        if v >= 13:
            b += i16(1) + tail
        # camera, 76 bytes
        b += b"orth" + f64(0.5) + f64(250) + f32(10) + f32(20) + f32(30) + f32(1) + f32(2) + f32(3)
        b += f64(0.5) + f64(5000) + bytes([0, 1, 0, 0x35]) + f32(0) + f32(0) + f32(1)
    return b


def block_old(v):
    b = bytes([1, 0xAA, 0xBB, 0xCC]) + bytes([1, 0x11, 0x22, 0x33])
    for k in (1, 2, 3):
        w = view(k)
        b += b"".join(ext80(w[n]) for n in ("scaladis", "largfoglio", "altfoglio", "xfoglio", "yfoglio"))
        b += i16(w["largpunti"]) + i16(w["altpunti"]) + ext80(w["scalavid"])
        if v >= 4:
            b += i32(w["origtop"]) + i32(w["origleft"])
        else:
            b += i16(w["origtop"]) + i16(w["origleft"])
        b += i16(w["pch"]) + i16(w["pcv"])
        if v >= 3:
            b += i16(w["altgriglia"]) + i16(w["larggriglia"]) + rect(w["rect"])
    b += ext80(50)
    if v <= 2:
        b += i16(777) + i16(999)  # one grid pair for the three views
    b += i16(7) + i16(9) + ext80(1000) + ext80(2000)
    if v <= 2:
        b += rect((11, 12, 13, 14)) + rect((21, 22, 23, 24)) + rect((31, 32, 33, 34))
    b += ext80(1420) + ext80(2297)
    b += b"".join(ext80(x) for x in (100, 90, 2, 0.5, 300))
    b += ext80(1010.0) + ext80(2020.0) + ext80(1030.0) + ext80(2040.0)  # the section line
    b += bytes(SWITCHES)
    return b


BLOCK_SIZES = {1: 405, 2: 405, 3: 413, 4: 425, 5: 331, 6: 331, 7: 347, 8: 497, 9: 499,
               10: 523, 11: 579, 12: 725, 13: 813, 14: 813}

# 80-bit coordinates of the old points beyond double precision: x of point 1 is
# 1 + 2**-60 (nearest double 1.0), x of point 2 is 1 + 2**-52 + 2**-53 + 2**-60
# (nearest double 1 + 2**-51).
OLD_X = {1: (16383, (1 << 63) | (1 << 3)),
         2: (16383, (1 << 63) | (1 << 11) | (1 << 10) | (1 << 3))}


def point(v, i):
    x, y, z1, z2 = point_xyz(i)
    if v <= 4:
        return ext80(OLD_X.get(i, x)) + ext80(y) + f32(z1)
    b = f64(x) + f64(y) + f32(z1)
    if v == 5:
        return b
    if v <= 7:
        return b + pstr("P%d" % i, 16)
    b += f32(z2) + pstr("P%d" % i, 16) + i16(i) + i16(-i)
    if v <= 13:
        return b
    return b + bytes([i % 2, 0x5A]) + i16(i + 1) + i16(i % 7 + 1) + i16(100 + i) + i16(-100 - i)


SECTIONS = {1: [(1001.0, 2001.0), (1002.0, 2002.0), (1003.0, 2003.0)],
            8: [(1008.0, 2008.0), (1009.0, 2009.0)],
            15: [(1015.0, 2015.0)]}


def sections(v):
    stored = 20 if v >= 14 else 10 if v >= 10 else 6
    counts = [len(SECTIONS.get(s, [])) for s in range(1, stored + 1)]
    b = b"".join(i16(c) for c in counts)
    for s in range(1, stored + 1):
        for x, y in SECTIONS.get(s, []):
            b += f64(x) + f64(y)
    return b


TRIANGLES = [((1, 2, 3), 3), ((2, 3, 4), 6)]


def triangles(v):
    b = i32(len(TRIANGLES)) if v >= 13 else i16(len(TRIANGLES))
    for k, (vs, cls) in enumerate(TRIANGLES):
        b += b"".join(i32(x) if v >= 13 else i16(x) for x in vs)
        b += f64(1001.0 + k) + f64(2001.0 + k) + f64(0.5 + k) + bytes([1, 0]) + i16(77 + k)
        b += i16(cls) + i16(cls - 1) + f32(0.25 * (k + 1)) + f32(0.125 * (k + 1))
    return b


PICTURE = bytes(range(10, 20))


def elements(v):
    b = i16(3)
    # free text, colour 5
    head = bytes([0, 0x11]) + i16(0x2233) + i16(0x4455) + i16(0) + bytes([0, 0]) + i16(0)
    t = head + bytes([9, 0x66]) + i16(120) + i16(12) + f64(3.5) + f64(-4.25) + pstr("Quota 100", 41)
    t += bytes([0x77, 1, 0x88]) + i16(4) + i16(12) + i16(5) + i16(-9) + bytes(range(20))
    # picture
    p = head + bytes([10, 0]) + i16(0) + b"Kelvo C" + bytes(7) + i16(1) + i16(1)
    p += f64(1010.0) + f64(2020.0) + bytes([0xDE, 0xAD, 0xBE, 0xEF]) + f64(30.0) + f64(15.0) + bytes(36)
    # another kind: header only, the rest as held
    o = head + bytes([7, 0]) + bytes(range(100, 192))
    assert len(t) == len(p) == len(o) == 106
    return b + t + p + i32(len(PICTURE)) + PICTURE + o


def labels():
    b = b""
    for s in range(2):
        b += i16(NUMCURVE[s])
        for k in range(NUMCURVE[s]):
            b += pstr("%d" % (100 + 10 * k) if k % 2 == 0 else "", 16) + f32(1.5 * k) + f32(-0.5 * s)
    return b


ALIAS = b"models/a"


def models():
    b = i16(1)
    b += f32(-1) + f32(-2) + f32(-3) + f32(1) + f32(2) + f32(3) + struct.pack("<I", 1)
    b += f32(5) + f32(6) + f32(7) + f32(0) + f32(0) + f32(0.5) + f32(1) + f32(1) + f32(2)
    return b + i32(len(ALIAS)) + ALIAS


TEXTURE = bytes(range(200, 212))


def texture():
    return f32(0.1) + f32(5) + f32(6) + i32(len(TEXTURE)) + TEXTURE


def document(v):
    blk = block_old(v) if v <= 4 else block_new(v)
    assert len(blk) == BLOCK_SIZES[v], (v, len(blk))
    d = i16(v) + blk
    if v >= 13:
        d += i32(len(EDGES)) + i32(NFISSI) + i32(NPUNTI)
    else:
        d += i16(len(EDGES)) + i16(NFISSI) + i16(NPUNTI)
    d += i16(NUMCURVE[0]) + (i16(NUMCURVE[1]) if v >= 8 else b"")
    for e in EDGES:
        d += b"".join(i32(x) if v >= 13 else i16(x) for x in e)
    for i in range(1, NPUNTI + 1):
        d += point(v, i)
    if v <= 4:
        return d
    d += sections(v)
    if v >= 8:
        d += triangles(v)
    if v >= 9:
        d += elements(v) + labels()
    if v >= 13:
        d += models() + texture()
    if v >= 14:
        d += i8(1)
    return d


def check(path):
    """Walks a version 14 document by the layout table and says whether every
    count lies within its table and the items end exactly with the file."""
    data = open(path, "rb").read()
    pos = 0

    def take(fmt):
        nonlocal pos
        size = struct.calcsize(fmt)
        if pos + size > len(data):
            raise ValueError("ends early at %d" % pos)
        v = struct.unpack_from(fmt, data, pos)
        pos += size
        return v

    (version,) = take(">h")
    if version != 14:
        raise ValueError("version %d" % version)
    take("813s")
    nsegm, nfissi, npunti = take(">iii")
    numcurve = take(">hh")
    if not (0 <= nfissi <= nsegm and npunti >= 0):
        raise ValueError("counts")
    for _ in range(nsegm):
        ends = take(">iiii")
        if not all(1 <= e <= npunti for e in ends[:2]) or not all(0 <= e <= npunti for e in ends[2:]):
            raise ValueError("edge %r" % (ends,))
    for _ in range(npunti):
        x, y, z1, z2, name = take(">ddff16s")[:5]
        take(">hhBBhhhh")
        if name[0] > 15:
            raise ValueError("point name")
    counts = take(">20h")
    for c in counts:
        if not 0 <= c <= 1500:
            raise ValueError("section count")
        take(">%dd" % (2 * c))
    (ntri,) = take(">i")
    for _ in range(ntri):
        t = take(">iiidddBBhhhff")
        if not all(1 <= v <= npunti for v in t[:3]) or not all(0 <= c <= 6 for c in t[9:11]):
            raise ValueError("triangle")
    (nelem,) = take(">h")
    for _ in range(nelem):
        (rec,) = take("106s")
        if rec[12] == 10:
            (n,) = take(">i")
            take("%ds" % n)
    for s in range(2):
        (n,) = take(">h")
        if n != numcurve[s]:
            raise ValueError("labels")
        take("%ds" % (24 * n))
    (nmod,) = take(">h")
    for _ in range(nmod):
        take("64s")
        (n,) = take(">i")
        take("%ds" % n)
    take(">fff")
    (n,) = take(">i")
    take("%ds" % n)
    take("B")
    if pos != len(data):
        raise ValueError("%d bytes after the last item" % (len(data) - pos))
    return npunti, nsegm, ntri, nelem


def main():
    import sys
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        try:
            print("points %d, edges %d, triangles %d, elements %d" % check(sys.argv[2]))
        except ValueError as e:
            print("not a sound version 14 document:", e)
            sys.exit(1)
        return
    os.makedirs(OUT, exist_ok=True)
    for v in range(1, 15):
        with open(os.path.join(OUT, "version_%02d.kec" % v), "wb") as f:
            f.write(document(v))


if __name__ == "__main__":
    main()
