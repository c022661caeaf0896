#!/usr/bin/env python3
"""Compares two 8-bit RGB or RGBA PNG files of one size; prints the rectangles (x0 y0 x1 y1, ends
exclusive) that hold every differing pixel, pixels closer than 8 apart joined into one rectangle.
Exit status 0 when the pictures are equal, 1 when they differ, 2 on unreadable input."""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG file")
    pos, idat, width = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError(path + ": only 8-bit RGB or RGBA, not interlaced")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, stride = zlib.decompress(idat), width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b, c = prev[i], prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        prev = line
    return width, height, rows


def main():
    try:
        (w1, h1, a), (w2, h2, b) = read_png(sys.argv[1]), read_png(sys.argv[2])
    except (OSError, ValueError, IndexError, zlib.error) as e:
        print("png-diff:", e, file=sys.stderr)
        return 2
    if (w1, h1) != (w2, h2):
        print(f"png-diff: sizes differ: {w1}x{h1} and {w2}x{h2}")
        return 1
    boxes = []
    for y in range(h1):
        for x in range(w1):
            if a[y][x] == b[y][x]:
                continue
            for box in boxes:
                if box[0] - 8 <= x < box[2] + 8 and box[1] - 8 <= y < box[3] + 8:
                    box[:] = [min(box[0], x), min(box[1], y), max(box[2], x + 1), max(box[3], y + 1)]
                    break
            else:
                boxes.append([x, y, x + 1, y + 1])
    merged = True
    while merged:  # boxes that grew into each other become one
        merged = False
        for i in range(len(boxes)):
            for j in range(i + 1, len(boxes)):
                p, q = boxes[i], boxes[j]
                if p[0] - 8 < q[2] and q[0] - 8 < p[2] and p[1] - 8 < q[3] and q[1] - 8 < p[3]:
                    boxes[i] = [min(p[0], q[0]), min(p[1], q[1]), max(p[2], q[2]), max(p[3], q[3])]
                    del boxes[j]
                    merged = True
                    break
            if merged:
                break
    for box in sorted(boxes, key=lambda r: (r[1], r[0])):
        print(*box)
    return 1 if boxes else 0


sys.exit(main())
