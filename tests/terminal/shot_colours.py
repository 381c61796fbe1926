#!/usr/bin/env python3
"""Colours in a screenshot of a terminal (a binary PPM, as `import ppm:FILE`
writes it).

    shot_colours.py palette BAR.ppm
        The terminal's 16 colours, from a screenshot of a row of 16 blocks of
        equal width in colours 0 to 15 starting at the terminal's left edge:
        16 hex colours, one a line.
    shot_colours.py count SHOT.ppm RRGGBB...
        For each colour, how many pixels of the screenshot have it exactly.
"""
import sys


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or fields[3] != b"255":
        sys.exit(f"{path}: not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:]
    return width, height, pixels


def runs(width, pixels, y):
    """The row's runs of one colour, as [colour, length]."""
    row = pixels[3 * width * y:3 * width * (y + 1)]
    out = []
    for x in range(width):
        c = row[3 * x:3 * x + 3].hex()
        if out and out[-1][0] == c:
            out[-1][1] += 1
        else:
            out.append([c, 1])
    return out


def palette(path):
    width, height, pixels = read_ppm(path)
    for y in range(height):
        long_runs = [r for r in runs(width, pixels, y) if r[1] >= 8]
        if len(long_runs) < 16:
            continue
        lengths = sorted(r[1] for r in long_runs[1:15])
        block = lengths[len(lengths) // 2]
        # Blocks 1 to 15 are runs of the block's width (within a pixel);
        # block 0 may share its colour with the margin and be wider.
        for start in range(len(long_runs) - 15):
            blocks = long_runs[start:start + 16]
            if all(abs(r[1] - block) <= 1 for r in blocks[1:]):
                for r in blocks:
                    print(r[0])
                return
    sys.exit(f"{path}: no row of 16 colour blocks")


def count(path, colours):
    width, height, pixels = read_ppm(path)
    tally = {}
    for i in range(0, len(pixels) - 2, 3):
        c = pixels[i:i + 3]
        tally[c] = tally.get(c, 0) + 1
    for colour in colours:
        print(tally.get(bytes.fromhex(colour), 0))


if __name__ == "__main__":
    if sys.argv[1] == "palette":
        palette(sys.argv[2])
    elif sys.argv[1] == "count":
        count(sys.argv[2], sys.argv[3:])
    else:
        sys.exit(__doc__)
