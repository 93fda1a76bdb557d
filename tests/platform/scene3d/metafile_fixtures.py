#!/usr/bin/env python3
"""3DMF test files and an independent decoder of the binary form.

  metafile_fixtures.py make DIR     writes the fixtures into DIR
  metafile_fixtures.py decode FILE  prints the object tree of a file (binary
                                    or text), the same lines for both forms

Binary layout: big-endian; an object is a four-character type, a u32 size of
the data that follows and the data padded to four bytes. Containers ('cntr')
hold their object first and its attributes after it; 'bgng' holds the group
object and the members follow up to 'endg'.

Object codes and text names used here (from the published 3DMF object list;
the style, transform, push/pop and shader codes are not cross-checked with
another reader): cntr Container, attr AttributeSet, kdif DiffuseColor,
tmsh TriMesh, atar AttributeArray, plyg Polygon, trng Triangle,
bgng BeginGroup, dspg DisplayGroup, endg EndGroup, trns Translate,
scal Scale, rott Rotate, mtrx Matrix, push Push, pop  Pop,
intp InterpolationStyle, bckf BackfacingStyle, fist FillStyle,
lmil LambertIllumination, phil PhongIllumination, nuil NULLIllumination,
txsu TextureShader, txpm PixmapTexture, rfrn Reference, toc  TableOfContents.

The text form as written here (the pixel types, the byte-order words and the
hexadecimal image are from the same list, not cross-checked with another
reader): "label:" before an object names it; a table of contents is
TableOfContents ( next> refSeed typeSeed entryType entrySize n entries ),
each entry "id label>" (and the object's type when entryType is 1), and the
header's last field names the first table ("tableofcontents0>"); Reference
( id ) stands for the entry's object. PixmapTexture ( width height rowBytes
pixelSize RGB32|ARGB32|RGB16|RGB24 BigEndian|LittleEndian (bit order, then
byte order) 0x<two hexadecimal digits a byte>... ), the image in runs of
any length.
"""
import os
import re
import struct
import sys


def obj(kind, data=b""):
    pad = (-len(data)) % 4
    data += b"\0" * pad
    return kind.encode("ascii") + struct.pack(">I", len(data)) + data


def header(toc=0):
    return obj("3DMF", struct.pack(">HHIQ", 1, 6, 0, toc))


CUBE_POINTS = [(x, y, z) for z in (0.0, 1.0) for y in (0.0, 1.0) for x in (0.0, 1.0)]
CUBE_TRIANGLES = [
    (0, 2, 1), (1, 2, 3),  # bottom
    (4, 5, 6), (5, 7, 6),  # top
    (0, 1, 4), (1, 5, 4),  # front
    (2, 6, 3), (3, 6, 7),  # back
    (0, 4, 2), (2, 4, 6),  # left
    (1, 3, 5), (3, 7, 5),  # right
]
CUBE_NORMALS = [(0, 0, -1)] * 2 + [(0, 0, 1)] * 2 + [(0, -1, 0)] * 2 + [(0, 1, 0)] * 2 + \
    [(-1, 0, 0)] * 2 + [(1, 0, 0)] * 2


def trimesh(points, triangles, count_override=None, index_override=None):
    n = len(points) if count_override is None else count_override
    data = struct.pack(">6I", len(triangles), 1, 0, 0, n, 0)
    width = "B" if n <= 0xFF else "H" if n <= 0xFFFF else "I"
    for t in triangles:
        for v in t:
            data += struct.pack(">" + width, v if index_override is None else index_override)
    for p in points:
        data += struct.pack(">3f", *p)
    data += struct.pack(">6fI", 0, 0, 0, 1, 1, 1, 0)
    return obj("tmsh", data)


def normals_array(normals):
    data = struct.pack(">5I", 3, 0, 0, 0, 0)
    for n in normals:
        data += struct.pack(">3f", *n)
    return obj("atar", data)


def uv_array(uvs):
    data = struct.pack(">5I", 1, 0, 2, 0, 0)
    for u in uvs:
        data += struct.pack(">2f", *u)
    return obj("atar", data)


def diffuse(r, g, b):
    return obj("cntr", obj("attr") + obj("kdif", struct.pack(">3f", r, g, b)))


def cube_binary():
    return header() + obj("cntr", trimesh(CUBE_POINTS, CUBE_TRIANGLES) + normals_array(CUBE_NORMALS) +
                          diffuse(1, 0, 0))


def polygon_binary():
    pts = [(0, 0, 0), (2, 0, 0), (2, 1, 0), (0, 1, 0)]
    data = struct.pack(">I", len(pts)) + b"".join(struct.pack(">3f", *p) for p in pts)
    return header() + obj("cntr", obj("plyg", data) + diffuse(0, 1, 0))


def group_binary():
    return (header() + obj("bgng", obj("dspg")) + obj("trns", struct.pack(">3f", 10, 20, 30)) +
            obj("cntr", trimesh(CUBE_POINTS, CUBE_TRIANGLES) + normals_array(CUBE_NORMALS)) + obj("endg") +
            obj("vwhn", b"\0" * 8))


def textured_binary():
    pts = [(0, 0, 0), (1, 0, 0), (0, 1, 0)]
    tex = struct.pack(">7I", 2, 2, 8, 32, 0, 0, 0) + struct.pack(">4I", 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF)
    shader = obj("cntr", obj("txsu") + obj("txpm", tex))
    return header() + obj("cntr", trimesh(pts, [(0, 1, 2)]) + uv_array([(0, 0), (1, 0), (0, 1)]) +
                          obj("cntr", obj("attr") + shader))


def styles_binary():
    return (header() + obj("intp", struct.pack(">I", 2)) + obj("bckf", struct.pack(">I", 1)) +
            obj("fist", struct.pack(">I", 0)) + obj("lmil") + obj("scal", struct.pack(">3f", 2, 2, 2)) +
            obj("rott", struct.pack(">If", 2, 1.5707963)) + obj("push") +
            obj("trng", struct.pack(">9f", 0, 0, 0, 1, 0, 0, 0, 1, 0)) + obj("pop "))


CUBE_TEXT = """3DMetafile ( 1 6 Normal tableofcontents0> )
# a unit cube, red, with face normals
cube1:
Container (
  TriMesh ( 12 1 0 0 8 0
    0 2 1  1 2 3  4 5 6  5 7 6  0 1 4  1 5 4
    2 6 3  3 6 7  0 4 2  2 4 6  1 3 5  3 7 5
    0 0 0  1 0 0  0 1 0  1 1 0  0 0 1  1 0 1  0 1 1  1 1 1
    0 0 0 1 1 1 False )
  AttributeArray ( 3 0 0 0 0
    0 0 -1  0 0 -1  0 0 1  0 0 1  0 -1 0  0 -1 0
    0 1 0  0 1 0  -1 0 0  -1 0 0  1 0 0  1 0 0 )
  Container ( AttributeSet ( ) DiffuseColor ( 1 0 0 ) )
)
"""

GROUP_TEXT = """3DMetafile ( 1 6 Normal toc0> )\r\
BeginGroup ( DisplayGroup ( ) )\r\
Translate ( 10 20 30 )\r\
Container ( Polygon ( 4 0 0 0 2 0 0 2 1 0 0 1 0 ) Container ( AttributeSet ( ) DiffuseColor ( 0 1 0 ) ) )\r\
EndGroup ( )\r\
ViewHints ( Container ( ) )\r\
"""


# A red attribute set shared by two meshes through references, a mesh drawn a
# second time moved 5 m east, and a polygon coloured through the second table.
REFERENCES_TEXT = """3DMetafile ( 1 6 Normal tableofcontents0> )
red:
Container ( AttributeSet ( ) DiffuseColor ( 1 0 0 ) )
BeginGroup ( DisplayGroup ( ) )
tri:
Container (
  TriMesh ( 1 0 0 0 3 0  0 1 2  0 0 0  1 0 0  0 1 0  0 0 0 1 1 0 False )
  Reference ( 1 )
)
EndGroup ( )
BeginGroup ( DisplayGroup ( ) )
Translate ( 5 0 0 )
Reference ( 2 )   # the mesh above, once more
EndGroup ( )
Container ( Polygon ( 3 0 0 1 1 0 1 0 1 1 ) Reference ( 3 ) )
tableofcontents0:
TableOfContents ( toc1> 4 -1 0 12 2
  1 red>
  2 tri>
)
toc1:
TableOfContents ( -1> 4 -1 1 16 1
  3 green> AttributeSet
)
green:
Container ( AttributeSet ( ) DiffuseColor ( 0 1 0 ) )
"""

# The textured triangle of textured_binary(), and a second one moved up that
# takes the same texture through a reference; CR LF line ends.
TEXTURED_TEXT = """3DMetafile ( 1 6 Normal toc0> )
Container (
  TriMesh ( 1 0 0 0 3 1  0 1 2  0 0 0  1 0 0  0 1 0  0 0 0 1 1 0 False )
  AttributeArray ( 1 0 2 0 0  0 0  1 0  0 1 )
  Container ( AttributeSet ( )
    checker:
    Container ( TextureShader ( )
      PixmapTexture ( 2 2 8 32 RGB32 BigEndian BigEndian
        0x00FF00000000FF00
        0x000000FF00FFFFFF ) ) ) )
Container (
  TriMesh ( 1 0 0 0 3 1  0 1 2  0 0 1  1 0 1  0 1 1  0 0 1 1 1 1 False )
  AttributeArray ( 1 0 2 0 0  0 0  1 0  0 1 )
  Container ( AttributeSet ( ) Reference ( 1 ) ) )
toc0:
TableOfContents ( -1> 2 -1 0 12 1 1 checker> )
""".replace("\n", "\r\n")


def text_toc(entries, next_toc="-1>"):
    return "TableOfContents ( %s %d -1 0 12 %d %s )\n" % (
        next_toc, len(entries) + 1, len(entries), " ".join("%d %s>" % e for e in entries))


TEXT_TRIANGLE = "TriMesh ( 1 0 0 0 3 0 0 1 2 0 0 0 1 0 0 0 1 0 0 0 0 1 1 0 False )"


def malformed_text():
    head = "3DMetafile ( 1 6 Normal toc> )\n"
    nested = 5000
    return {
        "self_reference_text.3dmf": head + "loop:\nContainer ( %s Reference ( 1 ) )\ntoc: %s" % (
            TEXT_TRIANGLE, text_toc([(1, "loop")])),
        "reference_cycle_text.3dmf": head + (
            "a: Container ( AttributeSet ( ) Reference ( 2 ) )\n"
            "b: Container ( AttributeSet ( ) Reference ( 1 ) )\n"
            "Container ( %s Reference ( 1 ) )\ntoc: %s") % (TEXT_TRIANGLE, text_toc([(1, "a"), (2, "b")])),
        "missing_entry_text.3dmf": head + "s: Container ( AttributeSet ( ) )\nReference ( 7 )\ntoc: " +
        text_toc([(1, "s")]),
        "missing_label_text.3dmf": head + "Reference ( 1 )\ntoc: " + text_toc([(1, "nowhere")]),
        "toc_cycle_text.3dmf": head + "Reference ( 1 )\ntoc: " + text_toc([(1, "x")], "toc2>") +
        "toc2: " + text_toc([], "toc>") + "x: Container ( AttributeSet ( ) )\n",
        "twice_labelled_text.3dmf": head + "s: Container ( AttributeSet ( ) )\ns: Container ( AttributeSet ( ) )\n"
        "Reference ( 1 )\ntoc: " + text_toc([(1, "s")]),
        "huge_texture_text.3dmf": head + "Container ( TextureShader ( ) PixmapTexture ( 8192 8192 32768 32 RGB32 "
        "BigEndian BigEndian 0x00000000 ) )\n",
        "bad_hex_text.3dmf": TEXTURED_TEXT.replace("0x000000FF00FFFFFF", "0x000000FF00FFFFFG"),
        "short_texture_text.3dmf": TEXTURED_TEXT.replace("0x000000FF00FFFFFF", ""),
        # Labels nested 5,000 deep inside an object the reader skips, each
        # referred to: every reference would read the rest of the nest again.
        "rereading_text.3dmf": head + "".join("l%d: Skipped ( " % i for i in range(nested)) + ")" * nested +
        "\n" + "".join("Reference ( %d )\n" % i for i in range(nested)) + "toc: " +
        text_toc([(i, "l%d" % i) for i in range(nested)]),
    }


def deep_binary(depth):
    inner = obj("trng", struct.pack(">9f", 0, 0, 0, 1, 0, 0, 0, 1, 0))
    for _ in range(depth):
        inner = obj("cntr", inner)
    return header() + inner


def self_reference_binary():
    # The object at offset 24 is a container holding a reference to entry 1,
    # which is that container.
    body = obj("cntr", obj("rfrn", struct.pack(">I", 1)))
    toc_at = 24 + len(body)
    toc = obj("toc ", struct.pack(">QIIIII", 0, 2, 0, 0, 12, 1) + struct.pack(">IQ", 1, 24))
    return header(toc_at) + body + toc


def malformed():
    return {
        "huge_count.3dmf": header() + obj("tmsh", struct.pack(">6I", 1, 0, 0, 0, 0xFFFFFFFF, 0) + b"\0" * 40),
        "huge_triangles.3dmf": header() + obj("tmsh", struct.pack(">6I", 0xFFFFFFF0, 0, 0, 0, 3, 0) + b"\0" * 40),
        "bad_index.3dmf": header() + obj("cntr", trimesh(CUBE_POINTS, CUBE_TRIANGLES, index_override=9)),
        "deep.3dmf": deep_binary(100),
        "self_reference.3dmf": self_reference_binary(),
        "truncated.3dmf": cube_binary()[:-37],
        "size_too_small.3dmf": header() + b"tmsh" + struct.pack(">I", 8) + trimesh(CUBE_POINTS, CUBE_TRIANGLES)[8:],
        "deep_text.3dmf": ("3DMetafile ( 1 6 Normal toc0> )\n" + "Container ( " * 100000 +
                           ")" * 100000 + "\n").encode(),
        "long_word.3dmf": ("3DMetafile ( 1 6 Normal toc0> )\nTriMesh ( " + "9" * 100000 + " )\n").encode(),
        "open_text.3dmf": CUBE_TEXT[:-30].encode(),
        "bad_number.3dmf": CUBE_TEXT.replace("0 0 0 1 1 1 False", "0 0 0 1 1 1x False").replace(
            "1 0 0  0 1 0  1 1 0", "1 0 0  0 1 0  1 1 0x").encode(),
    }


def make(folder):
    os.makedirs(folder, exist_ok=True)
    files = {
        "cube.3dmf": cube_binary(),
        "cube_text.3dmf": CUBE_TEXT.encode(),
        "polygon.3dmf": polygon_binary(),
        "group.3dmf": group_binary(),
        "group_text.3dmf": GROUP_TEXT.encode(),
        "textured.3dmf": textured_binary(),
        "styles.3dmf": styles_binary(),
        "references_text.3dmf": REFERENCES_TEXT.encode(),
        "textured_text.3dmf": TEXTURED_TEXT.encode(),
    }
    files.update(malformed())
    files.update({name: text.encode() for name, text in malformed_text().items()})
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def number(v):
    return "%g" % v


def mesh_line(nt, np_, first):
    return " triangles=%d points=%d first=%s" % (nt, np_, ",".join(number(v) for v in first))


def texture_line(w, h, first):
    return " %dx%d first=%06x" % (w, h, first & 0xFFFFFF)


def decode(path):
    """Prints one line per object: depth, type and, for meshes, polygons,
    translations, scales and textures, their counts and first point or pixel."""
    data = open(path, "rb").read()
    if data[:10] == b"3DMetafile":
        return decode_text(data.decode("latin-1"))
    if data[:4] != b"3DMF":
        raise SystemExit("not 3DMF")

    def walk(at, end, depth):
        while end - at >= 8:
            kind = data[at:at + 4].decode("latin-1")
            size = struct.unpack(">I", data[at + 4:at + 8])[0]
            body = at + 8
            if body + size > end:
                raise SystemExit("object runs past its container")
            line = "%d %s" % (depth, kind)
            if kind == "tmsh":
                nt, _, ne, _, np_, _ = struct.unpack(">6I", data[body:body + 24])
                width = 1 if np_ <= 0xFE else 2 if np_ <= 0xFFFE else 4
                p = body + 24 + nt * 3 * width + ne * 4 * width
                first = struct.unpack(">3f", data[p:p + 12]) if np_ else ()
                line += mesh_line(nt, np_, first)
            elif kind == "plyg":
                n = struct.unpack(">I", data[body:body + 4])[0]
                first = struct.unpack(">3f", data[body + 4:body + 16])
                line += " corners=%d first=%s" % (n, ",".join("%g" % v for v in first))
            elif kind in ("trns", "scal"):
                line += " " + ",".join(number(v) for v in struct.unpack(">3f", data[body:body + 12]))
            elif kind == "txpm":
                w, h = struct.unpack(">2I", data[body:body + 8])
                line += texture_line(w, h, struct.unpack(">I", data[body + 28:body + 32])[0])
            print(line)
            if kind in ("cntr", "bgng"):
                walk(body, body + size, depth + 1)
            at = body + size
            at += (-at) % 4

    walk(8 + struct.unpack(">I", data[4:8])[0], len(data), 0)


TEXT_CODES = {
    "Container": "cntr", "AttributeSet": "attr", "DiffuseColor": "kdif", "TriMesh": "tmsh",
    "AttributeArray": "atar", "Polygon": "plyg", "Triangle": "trng", "BeginGroup": "bgng",
    "DisplayGroup": "dspg", "EndGroup": "endg", "Translate": "trns", "Scale": "scal", "Rotate": "rott",
    "Matrix": "mtrx", "Push": "push", "Pop": "pop ", "InterpolationStyle": "intp", "BackfacingStyle": "bckf",
    "FillStyle": "fist", "LambertIllumination": "lmil", "PhongIllumination": "phil",
    "NULLIllumination": "nuil", "TextureShader": "txsu", "PixmapTexture": "txpm", "ShaderData": "shdr",
    "Reference": "rfrn", "TableOfContents": "toc ", "ViewHints": "vwhn",
}


def decode_text(text):
    tokens = re.findall(r'"[^"]*"|[()]|[^\s,()#"]+', re.sub(r"#[^\r\n]*", "", text))
    lines = []

    def walk(at, depth):
        """Reads objects from tokens[at] up to a ')' or the end; returns where it stopped."""
        while at < len(tokens) and tokens[at] != ")":
            if tokens[at].endswith(":"):
                at += 1
                continue
            name = tokens[at]
            if tokens[at + 1] != "(":
                raise SystemExit("%s is not followed by (" % name)
            at += 2
            kind = TEXT_CODES.get(name, name)
            line = "%d %s" % (depth, kind)
            fields = []
            index = len(lines)
            lines.append(None)
            while tokens[at] != ")":
                if at + 1 < len(tokens) and tokens[at + 1] == "(":
                    at = walk(at, depth + 1)
                else:
                    fields.append(tokens[at])
                    at += 1
            if kind == "tmsh":
                nt, ne, np_ = int(fields[0]), int(fields[2]), int(fields[4])
                p = 6 + nt * 3 + ne * 4
                line += mesh_line(nt, np_, [float(v) for v in fields[p:p + 3]] if np_ else ())
            elif kind == "plyg":
                line += " corners=%s first=%s" % (fields[0], ",".join(number(float(v)) for v in fields[1:4]))
            elif kind in ("trns", "scal"):
                line += " " + ",".join(number(float(v)) for v in fields[:3])
            elif kind == "txpm":
                image = bytes.fromhex("".join(f[2:] for f in fields[7:]))
                line += texture_line(int(fields[0]), int(fields[1]), struct.unpack(">I", image[:4])[0])
            lines[index] = line
            at += 1
            if kind == "3DMetafile":
                lines.pop(index)
        return at

    walk(0, 0)
    print("\n".join(lines))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        decode(sys.argv[2])
