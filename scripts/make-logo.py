#!/usr/bin/env python3
"""Draws the engine's logo, data/sorrelgrange.png (100 x 50, the size of the
logos xboard shows beside the clocks): a dark sorrel pawn on a light square
beside a corner of a board. Only the standard library: the shapes are
sampled four times per pixel in each direction and written as a PNG.

usage: make-logo.py OUTPUT.png"""
import struct
import sys
import zlib

W, H, S = 100, 50, 4
LIGHT = (240, 222, 186)
DARK = (176, 98, 52)     # a sorrel square
PIECE = (92, 40, 20)     # the pawn
EDGE = (60, 26, 12)


def inside_pawn(x, y):
    """The pawn's silhouette, centred at x = 25 on the left half."""
    dx = x - 25.0
    if (dx * dx + (y - 13.0) ** 2) <= 6.5 ** 2:          # head
        return True
    if 19.0 <= y <= 21.5 and abs(dx) <= 8.0:            # collar
        return True
    if 21.5 <= y <= 36.0:                                # body, widening
        half = 3.5 + (y - 21.5) * 0.45
        return abs(dx) <= half
    if 36.0 <= y <= 43.0 and abs(dx) <= 14.0:            # base
        return True
    return False


def colour(x, y):
    if x < 50:
        if 4 <= x < 46 and 3 <= y < 47:
            return PIECE if inside_pawn(x, y) else LIGHT
        return EDGE
    # The right half: a corner of a board, 4 by 4 squares of 11 pixels.
    bx, by = x - 53, y - 3
    if 0 <= bx < 44 and 0 <= by < 44:
        return DARK if (int(bx // 11) + int(by // 11)) % 2 else LIGHT
    return EDGE


def pixel(px, py):
    total = [0, 0, 0]
    for i in range(S):
        for j in range(S):
            c = colour(px + (i + 0.5) / S, py + (j + 0.5) / S)
            for k in range(3):
                total[k] += c[k]
    return bytes(round(t / (S * S)) for t in total)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


rows = b"".join(b"\0" + b"".join(pixel(x, y) for x in range(W)) for y in range(H))
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)) +
       chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
with open(sys.argv[1], "wb") as f:
    f.write(png)
