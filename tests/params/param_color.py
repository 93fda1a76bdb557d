#!/usr/bin/env python3
"""The colour parameter file "ParamColor", from its byte table.

  i16 count n, then n entries of 30 bytes: a length byte and 21 name bytes
  (Mac Roman), red, green, blue as u16, the pen as i16; all big-endian.

decode FILE          one line per colour: index, name, red green blue, pen,
                     the 21 name bytes in hex; exit 1 when the size is not
                     2 + 30n or the count is outside 7..100
write FILE N [LEN]   a file of N colours ("Colour k", tints k*100, pen 1),
                     every length byte LEN when given
"""
import struct
import sys

ENTRY = '>B21s3Hh'


def decode(path):
    data = open(path, 'rb').read()
    (n,) = struct.unpack_from('>h', data, 0)
    if not 7 <= n <= 100:
        print('FAIL count %d' % n)
        return 1
    if len(data) != 2 + 30 * n:
        print('FAIL size %d for %d colours' % (len(data), n))
        return 1
    for k in range(n):
        length, name, r, g, b, pen = struct.unpack_from(ENTRY, data, 2 + 30 * k)
        text = name[:length].decode('mac_roman')
        print('%d %s %d %d %d %d %s' % (k + 1, text, r, g, b, pen, name.hex()))
    return 0


def write(path, n, length=None):
    out = struct.pack('>h', n)
    for k in range(1, n + 1):
        name = ('Colour %d' % k).encode('mac_roman')
        out += struct.pack(ENTRY, length if length is not None else len(name), name,
                           k * 100, k * 200, k * 300, 1)
    open(path, 'wb').write(out)
    return 0


if __name__ == '__main__':
    if sys.argv[1] == 'decode':
        sys.exit(decode(sys.argv[2]))
    sys.exit(write(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]) if len(sys.argv) > 4 else None))
