#!/usr/bin/env python3
"""Writes the three small stripe textures the demo's texture flipper cycles.

Each is 16x16 RGB with stripes of its own direction and tint, so a frame
that shows one is easy to tell from the others. Standard library only:
python3 make_fx2_textures.py
"""
import struct
import zlib

SIZE = 16


def png(path, pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in pixels)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def stripes(on, tint):
    return [[c for x in range(SIZE) for c in (tint if on(x, y) else (16, 16, 16))]
            for y in range(SIZE)]


if __name__ == "__main__":
    png("Fx2_Flip1.png", stripes(lambda x, y: (x // 4) % 2 == 0, (0, 255, 250)))
    png("Fx2_Flip2.png", stripes(lambda x, y: (y // 4) % 2 == 0, (255, 80, 200)))
    png("Fx2_Flip3.png", stripes(lambda x, y: ((x + y) // 4) % 2 == 0, (250, 230, 40)))
