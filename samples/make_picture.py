#!/usr/bin/env python3
"""Writes samples/map.png: a 240 x 160 pixel picture at 150 ppi (a coloured
grid with a diagonal band), to import onto the sample survey."""
import os
import struct
import zlib

W, H, PPI = 240, 160, 150


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


rows = bytearray()
for y in range(H):
    rows.append(0)
    for x in range(W):
        if abs(x - 1.5 * y) < 6:
            rgb = (200, 30, 30)
        elif x % 40 < 2 or y % 40 < 2:
            rgb = (40, 40, 160)
        else:
            rgb = (230, 220, 170) if (x // 40 + y // 40) % 2 else (170, 210, 160)
        rows.extend(rgb)
dpm = round(PPI / 0.0254)
png = b"\x89PNG\r\n\x1a\n"
png += chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
png += chunk(b"pHYs", struct.pack(">IIB", dpm, dpm, 1))
png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
png += chunk(b"IEND", b"")
out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "map.png")
with open(out, "wb") as f:
    f.write(png)
