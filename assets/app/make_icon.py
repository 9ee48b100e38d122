#!/usr/bin/env python3
"""Writes the program's .ico from its text-art source.

The result holds one 16 x 16 image in 256 colours (8 bits per pixel with a
256-entry palette) and an AND mask of zeros, so no pixel is transparent.

Usage: make_icon.py SOURCE.icon.txt OUTPUT.ico
"""

import struct
import sys

SIZE = 16
PALETTE_ENTRIES = 256


def read_source(path):
    colours = {}  # character -> (palette index, (r, g, b))
    rows = []
    in_pixels = False
    with open(path, encoding="utf-8") as source:
        for number, raw in enumerate(source, start=1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            if in_pixels:
                rows.append((number, line))
                continue
            fields = line.split()
            if fields[0] == "pixels":
                in_pixels = True
            elif fields[0] == "colour" and len(fields) == 5 and len(fields[1]) == 1:
                rgb = tuple(int(value) for value in fields[2:])
                if fields[1] in colours or any(not 0 <= value <= 255 for value in rgb):
                    raise SystemExit(f"{path}:{number}: bad or repeated colour")
                colours[fields[1]] = (len(colours), rgb)
            else:
                raise SystemExit(f"{path}:{number}: expected 'colour C R G B' or 'pixels'")
    if len(rows) != SIZE:
        raise SystemExit(f"{path}: the image has {len(rows)} rows, not {SIZE}")
    pixels = []
    for number, row in rows:
        if len(row) != SIZE:
            raise SystemExit(f"{path}:{number}: the row has {len(row)} pixels, not {SIZE}")
        unknown = set(row) - colours.keys()
        if unknown:
            raise SystemExit(f"{path}:{number}: no colour for {''.join(sorted(unknown))}")
        pixels.append([colours[c][0] for c in row])
    palette = [rgb for _, rgb in sorted(colours.values())]
    return palette, pixels


def icon_bytes(palette, pixels):
    palette_bytes = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    palette_bytes += b"\0" * 4 * (PALETTE_ENTRIES - len(palette))
    # Bitmap rows run bottom-up; 16 one-byte pixels already fill whole DWORDs.
    xor_mask = b"".join(bytes(row) for row in reversed(pixels))
    # One bit per pixel, each row padded to 32 bits; all zero: fully opaque.
    and_mask = b"\0" * (4 * SIZE)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 8, 0,
                         len(xor_mask) + len(and_mask), 0, 0, 0, 0)
    image = header + palette_bytes + xor_mask + and_mask
    directory = struct.pack("<HHH", 0, 1, 1)
    # Width, height, colour count (0 means 256), reserved, planes, bit count,
    # size of the image, its offset from the start of the file.
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 8, len(image), 6 + 16)
    return directory + entry + image


def main(argv):
    if len(argv) != 3:
        raise SystemExit(__doc__)
    palette, pixels = read_source(argv[1])
    with open(argv[2], "wb") as output:
        output.write(icon_bytes(palette, pixels))


if __name__ == "__main__":
    main(sys.argv)
