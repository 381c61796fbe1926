#!/usr/bin/env python3
"""Writes the icon ICON.png, an 8-bit RGB or RGBA PNG, at each SIZE as
DIR/icon-SIZE.png, each pixel a block of whole pixels (sizes are whole
multiples of the icon's own). A SIZE with an m after it (512m) is the
maskable icon DIR/icon-maskable-SIZE.png: the icon at half that size in the
middle, on its corner's colour, all of it inside the circle that any mask
keeps.

    scale_icon.py ICON.png DIR SIZE...
"""
import os
import struct
import sys
import zlib


def read_png(png):
    """The width, height, colour type, bytes a pixel and rows of an 8-bit
    RGB or RGBA PNG, not interlaced; ValueError for anything else."""
    if png[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat = 8, b""
    while pos < len(png):
        length, kind = struct.unpack(">I4s", png[pos:pos + 8])
        data = png[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", data)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError("only 8-bit RGB or RGBA PNGs, not interlaced")
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += data
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if f == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 255
        elif f == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 255
        elif f == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif f == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b = prev[i]
                c = prev[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, colour, bpp, rows


def write_png(path, width, height, colour, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    raw = b"".join(b"\0" + r for r in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    with open(sys.argv[1], "rb") as f:
        try:
            width, height, colour, bpp, rows = read_png(f.read())
        except ValueError as e:
            sys.exit("%s: %s" % (sys.argv[1], e))
    for arg in sys.argv[3:]:
        maskable = arg.endswith("m")
        size = int(arg.rstrip("m"))
        inner = size // 2 if maskable else size
        k = inner // width
        if k < 1 or width * k != inner or height * k != inner:
            sys.exit("%d px is no whole multiple of the %d x %d icon" % (inner, width, height))
        scaled = []
        for r in rows:
            line = b"".join(r[i:i + bpp] * k for i in range(0, len(r), bpp))
            scaled += [line] * k
        name = "icon-%d.png" % size
        if maskable:
            margin = (size - inner) // 2
            corner = rows[0][:bpp]
            side = corner * margin
            scaled = ([corner * size] * margin + [side + line + side for line in scaled]
                      + [corner * size] * margin)
            name = "icon-maskable-%d.png" % size
        write_png(os.path.join(sys.argv[2], name), size, size, colour, scaled)


if __name__ == "__main__":
    main()
