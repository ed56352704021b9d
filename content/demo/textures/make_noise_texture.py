#!/usr/bin/env python3
"""Writes Noise.png, the 64x64 grey value-noise texture the dissolve shader
reads: each texel is a smoothed mix of a fixed integer hash, so the file is
the same on every machine. Standard library only:
python3 make_noise_texture.py
"""
import struct
import zlib

SIZE = 64
CELL = 8


def hash2(x, y):
    h = (x * 374761393 + y * 668265263) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return (h ^ (h >> 16)) & 0xFF


def value(x, y):
    gx, gy = x // CELL, y // CELL
    fx, fy = (x % CELL) / CELL, (y % CELL) / CELL
    sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    n = SIZE // CELL

    def at(i, j):
        return hash2(i % n, j % n)

    top = at(gx, gy) * (1 - sx) + at(gx + 1, gy) * sx
    bottom = at(gx, gy + 1) * (1 - sx) + at(gx + 1, gy + 1) * sx
    return int(top * (1 - sy) + bottom * sy)


def main():
    rows = [bytes([value(x, y) for x in range(SIZE)]) for y in range(SIZE)]
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 0, 0, 0, 0)
    with open("Noise.png", "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    main()
