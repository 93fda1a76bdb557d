#!/usr/bin/env python3
"""Pictures of the old picture format, made and read from its byte tables.

Big-endian throughout. A picture: i16 size (ignored), Rect frame (top, left,
bottom, right); version 1: the bytes 11 01, then 1-byte opcodes; version 2:
0011 02FF, then 0C00 with 24 bytes (i16 -2, i16 0, Fixed hRes, Fixed vRes,
Rect srcRect, i32 0), then 16-bit opcodes whose data is padded to an even
length. The picture ends at 00FF.

Pixel opcodes:
  0090/0098  rowBytes (bit 15: a pixel map), bounds, [pixel map fields,
             colour table], srcRect, dstRect, i16 mode, rows. 0090 rows are
             raw; 0098 rows are raw when rowBytes < 8, else a byte count
             (u8 when rowBytes <= 250, else u16) and PackBits data.
  009A       i32 baseAddr 000000FF, rowBytes, bounds, pixel map fields
             (pixelType 16, pixelSize 16 or 32), srcRect, dstRect, mode,
             rows by packType: 1 raw, 2 RGB without the pad byte, 3 PackBits
             on 16-bit words, 4 one PackBits plane per component per row.
  Pixel map fields: pmVersion i16, packType i16, packSize i32, hRes, vRes
             Fixed, pixelType, pixelSize, cmpCount, cmpSize i16, planeBytes,
             pmTable, pmReserved i32. Colour table: i32 seed, i16 flags
             (8000: entries in index order), i16 count - 1, entries of
             i16 value and u16 red, green, blue.

write FORM FILE   writes the picture FORM (see FORMS) and prints the pixels
                  it shows: "W H", then H lines of W RRGGBB words; a picture
                  with nothing drawable here prints "none".
decode FILE       reads a version 2 picture of direct pixels and prints
                  "frame T L B R", "header V hRes vRes", one "op" line per
                  pixel opcode, then the pixels as above.
"""
import struct
import sys


def i16(v):
    return struct.pack('>h', v)


def u16(v):
    return struct.pack('>H', v)


def i32(v):
    return struct.pack('>i', v)


def fixed(v):
    return struct.pack('>i', int(round(v * 65536)))


def rect(t, l, b, r):
    return struct.pack('>4h', t, l, b, r)


def packbits(data, unit=1):
    """PackBits: n in 0..127 is n + 1 literal units, n in -127..-1 is one unit
    repeated 1 - n times."""
    units = [data[i:i + unit] for i in range(0, len(data), unit)]
    out = b''
    i = 0
    while i < len(units):
        run = 1
        while i + run < len(units) and run < 128 and units[i + run] == units[i]:
            run += 1
        if run >= 2:
            out += struct.pack('>b', 1 - run) + units[i]
            i += run
            continue
        j = i
        while j < len(units) and j - i < 128 and (j + 1 >= len(units) or units[j + 1] != units[j]):
            j += 1
        j = max(j, i + 1)
        out += struct.pack('>B', j - i - 1) + b''.join(units[i:j])
        i = j
    return out


def packed_rows(rows, row_bytes, unit=1):
    out = b''
    for row in rows:
        p = packbits(row, unit)
        out += (u16(len(p)) if row_bytes > 250 else struct.pack('>B', len(p))) + p
    return out


def pixmap_fields(pack_type, pixel_type, pixel_size, cmp_count, cmp_size, res=72):
    return (i16(0) + i16(pack_type) + i32(0) + fixed(res) + fixed(res) + i16(pixel_type) +
            i16(pixel_size) + i16(cmp_count) + i16(cmp_size) + i32(0) + i32(0) + i32(0))


def v2_header(frame, res=72):
    t, l, b, r = frame
    return (i16(0) + rect(*frame) + u16(0x0011) + u16(0x02FF) + u16(0x0C00) + i16(-2) + i16(0) +
            fixed(res) + fixed(res) + rect(0, 0, b - t, r - l) + i32(0))


def v2_op(op, data):
    return u16(op) + data + (b'\0' if len(data) % 2 else b'')


def colour(x, y):
    return ((x * 40 + y * 9) & 255, (y * 30 + x * 3) & 255, ((x + y) * 17) & 255)


def table_colour(i):
    return ((i * 3) & 255, 255 - i, (i * 7) & 255)


# Each form: (picture bytes, pixels shown as rows of (r, g, b) or None).

def bitmap(version, packed):
    """A 1-bit bit map, 1 black and 0 white; 70 pixels wide when packed (10
    row bytes), else 20 (3 row bytes, raw)."""
    w, h = (70, 5) if packed else (20, 6)
    rb = (w + 15) // 16 * 2
    bits = [[(x // 3 + y) % 2 for x in range(w)] for y in range(h)]
    rows = []
    for y in range(h):
        row = bytearray(rb)
        for x in range(w):
            if bits[y][x]:
                row[x >> 3] |= 0x80 >> (x & 7)
        rows.append(bytes(row))
    body = u16(rb) + rect(0, 0, h, w) + rect(0, 0, h, w) + rect(0, 0, h, w) + i16(0)
    body += packed_rows(rows, rb) if packed and rb >= 8 else b''.join(rows)
    op = 0x98 if packed else 0x90
    if version == 1:
        pict = i16(0) + rect(0, 0, h, w) + b'\x11\x01' + b'\x01' + u16(10) + rect(0, 0, h, w)
        pict += bytes([op]) + body + b'\xff'
    else:
        pict = v2_header((0, 0, h, w)) + v2_op(0x0001, u16(10) + rect(0, 0, h, w))
        pict += v2_op(op, body) + u16(0x00FF)
    shown = [[(0, 0, 0) if bits[y][x] else (255, 255, 255) for x in range(w)] for y in range(h)]
    return pict, shown


def indexed(pixel_size, device, packed, origin=(0, 0)):
    """An indexed pixel map at the frame's origin (top, left)."""
    w, h = 37, 4
    n = 1 << pixel_size
    rb = (w * pixel_size + 15) // 16 * 2
    index = [[((x // 4) * 7 + y * 13) % n for x in range(w)] for y in range(h)]
    rows = []
    for y in range(h):
        row = bytearray(rb)
        for x in range(w):
            bit = x * pixel_size
            row[bit >> 3] |= index[y][x] << (8 - pixel_size - (bit & 7))
        rows.append(bytes(row))
    # Device tables list the entries in index order; others give each its value,
    # here in reverse order.
    order = range(n) if device else reversed(range(n))
    table = i32(0) + u16(0x8000 if device else 0) + i16(n - 1)
    for i in order:
        r, g, b = table_colour(i)
        table += i16(0 if device else i) + u16(r * 257) + u16(g * 257) + u16(b * 257)
    t, l = origin
    bounds = rect(t, l, t + h, l + w)
    body = (u16(rb | 0x8000) + bounds + pixmap_fields(0, 0, pixel_size, 1, pixel_size) + table +
            bounds + bounds + i16(0))
    body += packed_rows(rows, rb) if packed and rb >= 8 else b''.join(rows)
    pict = v2_header((t, l, t + h, l + w)) + v2_op(0x98 if packed else 0x90, body) + u16(0x00FF)
    return pict, [[table_colour(index[y][x]) for x in range(w)] for y in range(h)]


def direct16(pack_type):
    w, h = 30, 3
    rb = w * 2
    five = [[tuple(c >> 3 for c in colour(x // 2 * 2, y)) for x in range(w)] for y in range(h)]
    rows = [b''.join(u16(r << 10 | g << 5 | b) for r, g, b in five[y]) for y in range(h)]
    body = (u32_base() + u16(rb | 0x8000) + rect(0, 0, h, w) +
            pixmap_fields(pack_type, 16, 16, 3, 5) + rect(0, 0, h, w) + rect(0, 0, h, w) + i16(0))
    body += packed_rows(rows, rb, 2) if pack_type == 3 else b''.join(rows)
    pict = v2_header((0, 0, h, w)) + v2_op(0x9A, body) + u16(0x00FF)
    widen = lambda c: (c << 3) | (c >> 2)
    return pict, [[tuple(widen(c) for c in five[y][x]) for x in range(w)] for y in range(h)]


def u32_base():
    return struct.pack('>I', 0x000000FF)


def direct32(pack_type, cmp_count, w=29, h=3):
    rb = w * 4
    pixels = [[colour(x // 3, y) for x in range(w)] for y in range(h)]
    if pack_type == 4:
        rows = []
        for y in range(h):
            planes = [bytes([0xFF] * w)] if cmp_count == 4 else []
            planes += [bytes(p[c] for p in pixels[y]) for c in range(3)]
            rows.append(b''.join(planes))
        data = packed_rows(rows, rb)
    elif pack_type == 2:
        data = b''.join(bytes(c for p in pixels[y] for c in p) for y in range(h))
    else:
        data = b''.join(bytes(v for p in pixels[y] for v in (0,) + p) for y in range(h))
    body = (u32_base() + u16(rb | 0x8000) + rect(0, 0, h, w) +
            pixmap_fields(pack_type, 16, 32, cmp_count, 8) + rect(0, 0, h, w) + rect(0, 0, h, w) +
            i16(0)) + data
    pict = v2_header((0, 0, h, w)) + v2_op(0x009A, body) + u16(0x00FF)
    return pict, pixels


def with_lines():
    """A picture that draws lines (vector opcodes): nothing drawable here."""
    pict = v2_header((0, 0, 10, 10)) + v2_op(0x0020, rect(0, 0, 9, 9)) + u16(0x00FF)
    return pict, None


def skipped_opcodes():
    """State opcodes skipped around a bit map: 0000, 001E, 00A0, 00A1, clip."""
    pict, shown = bitmap(2, False)
    end = len(pict) - 2
    extra = (v2_op(0x0000, b'') + v2_op(0x001E, b'') + v2_op(0x00A0, i16(100)) +
             v2_op(0x00A1, i16(100) + u16(3) + b'abc'))
    return pict[:end] + extra + pict[end:], shown


FORMS = {
    'v1bits': lambda: bitmap(1, False),
    'v1packbits': lambda: bitmap(1, True),
    'v2bits': lambda: bitmap(2, False),
    'v2packedbits': lambda: bitmap(2, True),
    'indexed1': lambda: indexed(1, False, True),
    'indexed2device': lambda: indexed(2, True, True),
    'indexed4raw': lambda: indexed(4, False, False),
    'indexed8': lambda: indexed(8, False, True, origin=(-5, 12)),
    'direct16raw': lambda: direct16(1),
    'direct16packed': lambda: direct16(3),
    'direct32raw': lambda: direct32(1, 3),
    'direct32rgb': lambda: direct32(2, 3),
    'direct32planes': lambda: direct32(4, 3),
    'direct32alpha': lambda: direct32(4, 4),
    'direct32wide': lambda: direct32(4, 3, w=80),  # rowBytes above 250: u16 counts
    'lines': with_lines,
    'skipped': skipped_opcodes,
}


def print_pixels(rows):
    if rows is None:
        print('none')
        return
    print('%d %d' % (len(rows[0]), len(rows)))
    for row in rows:
        print(' '.join('%02X%02X%02X' % p for p in row))


def unpackbits(data, pos, count, size, unit=1):
    out = b''
    end = pos + count
    while pos < end and len(out) < size:
        (n,) = struct.unpack_from('>b', data, pos)
        pos += 1
        if n >= 0:
            out += data[pos:pos + (n + 1) * unit]
            pos += (n + 1) * unit
        elif n != -128:
            out += data[pos:pos + unit] * (1 - n)
            pos += unit
    if len(out) != size:
        raise ValueError('PackBits gives %d bytes, not %d' % (len(out), size))
    return out, end


def decode(path):
    data = open(path, 'rb').read()
    t, l, b, r = struct.unpack_from('>4h', data, 2)
    print('frame %d %d %d %d' % (t, l, b, r))
    if data[10:16] != b'\x00\x11\x02\xff\x0c\x00':
        print('FAIL not an extended version 2 header')
        return 1
    version, _, hres, vres = struct.unpack_from('>hhii', data, 16)
    print('header %d %g %g' % (version, hres / 65536, vres / 65536))
    pos = 16 + 24
    frame = [[(255, 255, 255)] * (r - l) for _ in range(b - t)]
    while True:
        pos += pos & 1
        (op,) = struct.unpack_from('>H', data, pos)
        pos += 2
        if op == 0x00FF:
            break
        if op in (0x0000, 0x001E):  # no data
            continue
        if op != 0x009A:
            print('FAIL opcode %04X' % op)
            return 1
        base, rb = struct.unpack_from('>IH', data, pos)
        bt, bl, bb, br = struct.unpack_from('>4h', data, pos + 6)
        (pm_version, pack_type, _, _, _, pixel_type, pixel_size, cmp_count, cmp_size) = \
            struct.unpack_from('>hhiiihhhh', data, pos + 14)
        pos += 14 + 36
        st, sl, sb, sr, dt, dl, db, dr, mode = struct.unpack_from('>9h', data, pos)
        pos += 18
        rb &= 0x3FFF
        w, h = br - bl, bb - bt
        print('op 009A base %08X bounds %d %d %d %d rowBytes %d packType %d size %d cmp %d mode %d '
              'dst %d %d %d %d' % (base, bt, bl, bb, br, rb, pack_type, pixel_size, cmp_count, mode,
                                   dt, dl, db, dr))
        if pack_type != 4 or pixel_size != 32 or (sr - sl, sb - st) != (w, h):
            print('FAIL unexpected pixel map')
            return 1
        for y in range(h):
            if rb < 8:  # raw rows: a pad byte, then red, green, blue
                for x in range(w):
                    frame[dt - t + y][dl - l + x] = tuple(data[pos + 4 * x + 1:pos + 4 * x + 4])
                pos += rb
                continue
            if rb > 250:
                (count,) = struct.unpack_from('>H', data, pos)
                pos += 2
            else:
                count = data[pos]
                pos += 1
            row, pos = unpackbits(data, pos, count, cmp_count * w)
            planes = row[(cmp_count - 3) * w:]
            for x in range(w):
                frame[dt - t + y][dl - l + x] = (planes[x], planes[w + x], planes[2 * w + x])
    print_pixels(frame)
    return 0


if __name__ == '__main__':
    if sys.argv[1] == 'write':
        pict, shown = FORMS[sys.argv[2]]()
        open(sys.argv[3], 'wb').write(pict)
        print_pixels(shown)
        sys.exit(0)
    if sys.argv[1] == 'forms':
        print('\n'.join(FORMS))
        sys.exit(0)
    sys.exit(decode(sys.argv[2]))
