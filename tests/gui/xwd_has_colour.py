#!/usr/bin/env python3
"""Reads a window dump from xwd on standard input and exits with 0 if any pixel in the
rectangle X Y W H (window coordinates) has the colour R G B, give or take 40 in each
channel for the smoothing of text edges; else with 1.

    xwd -silent -id "$window" | xwd_has_colour.py 232 224 100 13 255 0 0
"""
import struct
import sys


def channel(value, mask):
    return (value & mask) >> ((mask & -mask).bit_length() - 1)


def main():
    x, y, w, h, *colour = map(int, sys.argv[1:8])
    data = sys.stdin.buffer.read()
    header = struct.unpack(">25I", data[:100])
    header_size, byte_order, bits_per_pixel = header[0], header[7], header[11]
    bytes_per_line, masks, ncolors = header[12], header[14:17], header[19]
    if bits_per_pixel != 32:
        sys.exit(f"xwd_has_colour: {bits_per_pixel} bits per pixel, expected 32")
    pixels = data[header_size + 12 * ncolors:]
    order = "little" if byte_order == 0 else "big"
    for row in range(y, y + h):
        for col in range(x, x + w):
            start = row * bytes_per_line + col * 4
            value = int.from_bytes(pixels[start:start + 4], order)
            if all(abs(channel(value, m) - c) <= 40 for m, c in zip(masks, colour)):
                return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
