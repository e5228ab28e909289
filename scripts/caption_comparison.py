#!/usr/bin/env python3
"""An enlarged crop of two cards' captions, one above the other, as a PNG.

    scripts/caption_comparison.py BEFORE.bmp AFTER.bmp OUT.png [LEFT TOP WIDTH HEIGHT ZOOM]

Both files are 24-bit bitmaps of the same size (greetcard-cli render -o
x.bmp); the crop (default: the start of the caption band) is enlarged ZOOM
times, each pixel a block, so the rasterised edges can be compared.
"""
import struct
import sys
import zlib


def read_bmp(path):
    data = open(path, "rb").read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height = struct.unpack_from("<ii", data, 18)
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        at = offset + stride * ((height - 1 - y) if height > 0 else y)
        row = data[at:at + width * 3]
        rows.append(bytes(b for i in range(0, len(row), 3) for b in (row[i + 2], row[i + 1], row[i])))
    return rows


def crop(rows, left, top, width, height, zoom):
    out = []
    for y in range(top, top + height):
        line = rows[y][3 * left:3 * (left + width)]
        big = b"".join(line[3 * x:3 * x + 3] * zoom for x in range(width))
        out.extend([big] * zoom)
    return out


def write_png(path, rows):
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    width = len(rows[0]) // 3
    raw = b"".join(b"\0" + r for r in rows)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, len(rows), 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    open(path, "wb").write(png)


def main():
    before, after, out = sys.argv[1:4]
    left, top, width, height, zoom = (int(v) for v in (sys.argv[4:9] or (0, 486, 330, 30, 4)))
    a = crop(read_bmp(before), left, top, width, height, zoom)
    b = crop(read_bmp(after), left, top, width, height, zoom)
    gap = [b"\x80\x80\x80" * (width * zoom)] * zoom
    write_png(out, a + gap + b)


main()
