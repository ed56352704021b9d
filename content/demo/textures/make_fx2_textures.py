#!/usr/bin/env python3
"""Writes the three small stripe textures the demo's texture flipper cycles.

Each is 16x16 RGB with stripes of its own direction and tint, so a frame
that shows one is easy to tell from the others. Standard library only:
python3 make_fx2_textures.py
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from pngfile import write_png  # noqa: E402

SIZE = 16


def png(path, pixels):
    write_png(path, pixels, SIZE, SIZE, 3)


def stripes(on, tint):
    return [[c for x in range(SIZE) for c in (tint if on(x, y) else (16, 16, 16))]
            for y in range(SIZE)]


if __name__ == "__main__":
    png("Fx2_Flip1.png", stripes(lambda x, y: (x // 4) % 2 == 0, (0, 255, 250)))
    png("Fx2_Flip2.png", stripes(lambda x, y: (y // 4) % 2 == 0, (255, 80, 200)))
    png("Fx2_Flip3.png", stripes(lambda x, y: ((x + y) // 4) % 2 == 0, (250, 230, 40)))
