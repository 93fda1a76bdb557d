#!/usr/bin/env python3
"""Golden lines and outside readers for the exports' tests.

golden-dxf ORIENT X0 Y0 X1 Y1 2d|3d   header, tables, empty ENTITIES, EOF of a
                                       DXF file, from the tables of the format
dxf FILE      the file read back with ezdxf: a summary, one fact a line
dxf2d FILE    the same reader, every entity with its colour, line type,
              flags, text heights and angles (the 2D drawing)
ogr FILE      the file read back with ogrinfo: geometries and errors
gdl FILE      the GDL script parsed line by line
ferux FILE    the Ferux file decoded with struct
report FILE   the text report's point list split into its columns

Each reader prints its findings; an exit status of 1 means the file broke a
rule of its format (the reason is printed).
"""
import math
import re
import struct
import subprocess
import sys

CR = "\r"


def fail(why):
    print("FAIL " + why)
    sys.exit(1)


# ---- DXF golden lines, written from the format's tables -------------------

def pair(out, code, value):
    out.append("%3d" % code)
    out.append(value)


def fixed(v, d):
    return "%.*f" % (d, v)


LTYPES = [
    ("CONTINUOUS", "Solid line", 0, 0.0, []),
    ("HIDDEN", "_ " * 20, 2, 0.375, [0.25, -0.125]),
    ("DASHED", "__ " * 13 + " ", 2, 0.75, [0.5, -0.25]),
    ("PHANTOM", "_____ _ _ " * 4, 6, 2.5, [1.25, -0.25, 0.25, -0.25, 0.25, -0.25]),
    ("DASHDOT", "__ . " * 8, 4, 1.0, [0.5, -0.25, 0.0, -0.25]),
]


def golden_dxf(orient, x0, y0, x1, y1, kind):
    out = []
    a = (y0, x0) if orient == 0 else (x0, y0)
    b = (y1, x1) if orient == 0 else (x1, y1)
    pair(out, 0, "SECTION"); pair(out, 2, "HEADER")
    pair(out, 9, "$LTSCALE"); pair(out, 40, "10")
    for name, p in (("$LIMMIN", a), ("$LIMMAX", b), ("$EXTMIN", a), ("$EXTMAX", b)):
        pair(out, 9, name); pair(out, 10, fixed(p[0], 8)); pair(out, 20, fixed(p[1], 8))
    pair(out, 9, "$CLAYER"); pair(out, 8, "1")
    pair(out, 9, "$CECOLOR"); pair(out, 62, "7")
    pair(out, 9, "$CELTYPE"); pair(out, 6, "CONTINUOUS")
    pair(out, 0, "ENDSEC")
    pair(out, 0, "SECTION"); pair(out, 2, "TABLES")
    pair(out, 0, "TABLE"); pair(out, 2, "LTYPE"); pair(out, 70, "%6d" % 5)
    for name, desc, n, total, lengths in LTYPES:
        assert len(lengths) == n and (name == "CONTINUOUS" or len(desc) == 40)
        assert abs(sum(abs(x) for x in lengths) - total) < 1e-12
        pair(out, 0, "LTYPE"); pair(out, 2, name); pair(out, 70, "%6d" % 64)
        pair(out, 3, desc); pair(out, 72, "%6d" % 65); pair(out, 73, "%6d" % n)
        pair(out, 40, fixed(total, 13))
        for x in lengths:
            pair(out, 49, fixed(x, 13))
    pair(out, 0, "ENDTAB")
    colours = [7] * 12 if kind == "2d" else [5, 3]
    pair(out, 0, "TABLE"); pair(out, 2, "LAYER"); pair(out, 70, "%6d" % len(colours))
    for n, c in enumerate(colours, 1):
        pair(out, 0, "LAYER"); pair(out, 2, str(n)); pair(out, 70, "%6d" % 0)
        pair(out, 62, "%6d" % c); pair(out, 6, "CONTINUOUS")
    pair(out, 0, "ENDTAB")
    pair(out, 0, "TABLE"); pair(out, 2, "STYLE"); pair(out, 70, "%6d" % 1)
    pair(out, 0, "STYLE"); pair(out, 2, "STANDARD"); pair(out, 70, "%6d" % 0)
    pair(out, 40, "0.0"); pair(out, 41, "1.0"); pair(out, 50, "0.0")
    pair(out, 71, "%6d" % 0); pair(out, 42, "0.2"); pair(out, 3, "txt"); pair(out, 4, "")
    pair(out, 0, "ENDTAB"); pair(out, 0, "ENDSEC")
    pair(out, 0, "SECTION"); pair(out, 2, "ENTITIES"); pair(out, 0, "ENDSEC")
    pair(out, 0, "EOF")
    sys.stdout.buffer.write("".join(line + CR for line in out).encode("ascii"))


# ---- DXF read back ---------------------------------------------------------

def num(v):
    if not math.isfinite(v):
        fail("coordinate not finite: %r" % v)
    return "%.13f" % v


def vec(v):
    return ",".join(num(c) for c in (v.x, v.y, v.z))


def open_dxf(path):
    """The file read by ezdxf and audited, the audit's errors printed."""
    import ezdxf
    raw = open(path, "rb").read()
    if b"\n" in raw:
        fail("LF in a CR-only file")
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    print("audit errors", len(auditor.errors))
    for e in auditor.errors:
        print("  audit", e.message)
    return doc


def read_dxf(path):
    doc = open_dxf(path)
    print("version", doc.dxfversion)
    print("extmin", ",".join("%.8f" % c for c in doc.header["$EXTMIN"][:2]))
    print("extmax", ",".join("%.8f" % c for c in doc.header["$EXTMAX"][:2]))
    defaults = {"0", "DEFPOINTS", "BYBLOCK", "BYLAYER"}
    patterns = []
    for lt in doc.linetypes:
        if lt.dxf.name.upper() in defaults:
            continue
        tags = lt.pattern_tags.tags if lt.pattern_tags else []
        patterns.append("%s:%s" % (lt.dxf.name, ",".join("%g" % t.value for t in tags if t.code == 49)))
    print("linetypes", " ".join(patterns))
    print("layers", " ".join("%s:%d" % (la.dxf.name, la.dxf.color) for la in doc.layers
                             if la.dxf.name.upper() not in defaults))
    for e in doc.modelspace():
        t = e.dxftype()
        if t == "3DFACE":
            print("3DFACE", e.dxf.layer, " ".join(vec(e.dxf.get("vtx%d" % k)) for k in range(4)))
        elif t == "POLYLINE":
            print("POLYLINE", e.dxf.layer, "3d" if e.is_3d_polyline else "2d",
                  "closed" if e.is_closed else "open",
                  " ".join(vec(v.dxf.location) for v in e.vertices))
        elif t == "TEXT":
            print("TEXT", e.dxf.layer, repr(e.plain_text()))
        elif t == "LINE":
            print("LINE", e.dxf.layer, vec(e.dxf.start), vec(e.dxf.end))
        else:
            print(t, e.dxf.layer)


def read_dxf2d(path):
    doc = open_dxf(path)
    counts = {}
    for e in doc.modelspace():
        t = e.dxftype()
        head = "%s %s %d %s" % (t, e.dxf.layer, e.dxf.color, e.dxf.get("linetype", "-"))
        counts[(t, e.dxf.layer)] = counts.get((t, e.dxf.layer), 0) + 1
        if t == "LINE":
            print(head, vec(e.dxf.start), vec(e.dxf.end))
        elif t == "POLYLINE":
            print(head, "flags", e.dxf.flags, " ".join(
                "%s:%s" % (v.dxf.layer, vec(v.dxf.location)) for v in e.vertices))
        elif t == "TEXT":
            p = e.dxf.insert
            print(head, num(p.x) + "," + num(p.y) + "," + num(p.z), "h", num(e.dxf.height),
                  "a", num(e.dxf.rotation), repr(e.dxf.text))
        elif t == "CIRCLE":
            print(head, vec(e.dxf.center), "r", num(e.dxf.radius))
        else:
            print(head)
    for (t, layer), n in sorted(counts.items()):
        print("count", t, layer, n)


def read_ogr(path):
    r = subprocess.run(["ogrinfo", "-ro", "-al", path], capture_output=True, text=True)
    text = r.stdout + r.stderr
    errors = [line for line in text.splitlines() if "ERROR" in line]
    print("exit", r.returncode)
    print("errors", len(errors))
    for e in errors:
        print("  " + e)
    m = re.search(r"Feature Count: (\d+)", text)
    print("features", m.group(1) if m else "none")
    for line in text.splitlines():
        line = line.strip()
        g = re.match(r"(POLYGON Z|LINESTRING Z|POINT Z|LINESTRING|POINT|POLYGON|TIN Z|POLYHEDRALSURFACE Z) (.*)", line)
        if g:
            coords = re.findall(r"-?[\d.]+(?:e-?\d+)?", g.group(2))
            print(g.group(1), " ".join("%.6f" % float(c) for c in coords))
        t = re.match(r"Text \(String\) = (.*)", line)
        if t:
            print("Text", repr(t.group(1)))
    layers = {}
    for m in re.finditer(r"^\s*Layer \(String\) = (.*)$", text, re.M):
        layers[m.group(1)] = layers.get(m.group(1), 0) + 1
    print("ogr layers", " ".join("%s:%d" % kv for kv in sorted(layers.items())))


# ---- GDL ----------------------------------------------------------------

VERTEX = re.compile(r"^ {16}(-?\d+\.\d{3}), (-?\d+\.\d{3}), (-?\d+\.\d{3}), ([12])(,?)$")


def read_gdl(path):
    raw = open(path, "rb").read()
    if b"\n" in raw:
        fail("LF in the script")
    text = raw.decode("utf-8")
    if not text.endswith(CR):
        fail("last line without CR")
    lines = text[:-1].split(CR)
    for line in lines:
        if any(ord(c) < 32 for c in line):
            fail("control character in a line")
    rule = "! " + "-" * 51
    if lines[0] != rule or lines[1] != "! Kelvo C 8.0" or not lines[2].startswith("! ") or lines[3] != rule:
        fail("header lines")
    print("name", repr(lines[2][2:]))
    if lines[-1] != "! End of file":
        fail("last line")
    body = lines[4:-1]
    if len(body) % 4:
        fail("statement lines")
    print("lines", len(lines))
    print("statements", len(body) // 4)
    for i in range(0, len(body), 4):
        if body[i] != "PLANE_  3,":
            fail("statement head %r" % body[i])
        vs = []
        for k in range(3):
            m = VERTEX.match(body[i + 1 + k])
            if not m:
                fail("vertex line %r" % body[i + 1 + k])
            if (m.group(5) == ",") != (k < 2):
                fail("comma after vertex %d" % k)
            vs.append("%s,%s,%s" % m.group(1, 2, 3))
        print("PLANE_", m.group(4), " ".join(vs))


# ---- Ferux ----------------------------------------------------------------

def read_ferux(path):
    b = open(path, "rb").read()
    if len(b) < 213:
        fail("shorter than the header: %d" % len(b))
    h = {}
    h["magic"], = struct.unpack_from(">d", b, 0)
    h["i8"] = struct.unpack_from(">3h", b, 8)
    h["r14"], = struct.unpack_from(">d", b, 14)
    zeros = (struct.unpack_from(">2d", b, 22) + struct.unpack_from(">i", b, 38) + struct.unpack_from(">6h", b, 42)
             + struct.unpack_from(">4i", b, 54) + struct.unpack_from(">6d", b, 70) + tuple(b[118:122])
             + struct.unpack_from(">d", b, 122) + (b[130],) + struct.unpack_from(">2d", b, 133)
             + struct.unpack_from(">d", b, 165))
    h["i131"], = struct.unpack_from(">h", b, 131)
    north, east = struct.unpack_from(">2d", b, 149)
    h["b173"] = (b[173], b[174])
    h["t175"] = (b[175:183], b[183:191])
    flags = struct.unpack_from(">7h", b, 191)
    count, = struct.unpack_from(">h", b, 205)
    tail = struct.unpack_from(">3h", b, 207)
    if (h["magic"], h["i8"], h["r14"], h["i131"], h["b173"]) != (930.0, (1, 1, 3), 9.2, 6, (1, 1)):
        fail("fixed header fields %r" % h)
    if any(zeros) or any(tail):
        fail("header fields that must be 0")
    if h["t175"] != (b"\x07Kelvo C", b"\x07Kelvo C") or flags != (0, 0, 1, 0, 0, 0, 0):
        fail("header texts or flags")
    print("extents %.1f %.1f" % (north, east))
    print("count", count)
    if len(b) != 213 + 134 * count:
        fail("length %d for %d triangles" % (len(b), count))
    for i in range(count):
        o = 213 + 134 * i
        head = struct.unpack_from("<3hh3i4h2d", b, o)
        text = b[o + 44:o + 58]
        tail2 = struct.unpack_from("<hBB", b, o + 58)
        if head != (0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0.0, 0.0) or text[:8] != b"\x07Kelvo C" or tail2[:2] != (2, 1):
            fail("record %d fixed fields" % i)
        plan = struct.unpack_from("<6d", b, o + 62)
        z = struct.unpack_from(">3d", b, o + 110)
        print("T", " ".join("%.6f,%.6f,%.6f" % (plan[2 * k], plan[2 * k + 1], z[k]) for k in range(3)))


# ---- Text report ------------------------------------------------------------

def read_report(path):
    raw = open(path, "rb").read()
    if b"\n" in raw:
        fail("LF in the report")
    lines = raw.decode("utf-8").split(CR)
    if lines[-1] != "":
        fail("last line without CR")
    lines = lines[:-1]
    if lines[0] != "-" * 66 or lines[2] != "-" * 66:
        fail("heading rules")
    print("heading", repr(lines[1]))
    for line in lines[3:]:
        fields = [line[0:4], line[4:16], line[16:28], line[28:38], line[38:48]]
        if line[48:50] != "  ":
            fail("no two blanks before the name: %r" % line)
        print("P", int(fields[0]), " ".join("%.3f" % float(f) for f in fields[1:]), repr(line[50:]))


def main():
    cmd = sys.argv[1]
    if cmd == "golden-dxf":
        golden_dxf(int(sys.argv[2]), *map(float, sys.argv[3:7]), sys.argv[7])
    elif cmd == "dxf":
        read_dxf(sys.argv[2])
    elif cmd == "dxf2d":
        read_dxf2d(sys.argv[2])
    elif cmd == "ogr":
        read_ogr(sys.argv[2])
    elif cmd == "gdl":
        read_gdl(sys.argv[2])
    elif cmd == "ferux":
        read_ferux(sys.argv[2])
    elif cmd == "report":
        read_report(sys.argv[2])
    else:
        fail("unknown command " + cmd)


if __name__ == "__main__":
    main()
