#!/usr/bin/env python3
"""Writes the demo's printed-picture targets as small RGB PNGs.

Each picture is a deterministic mosaic with a thick frame and an off-centre
mark, so it has plenty of corners to detect and no rotational symmetry.
Only the standard library is used: python3 make_targets.py
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from pngfile import write_png  # noqa: E402

SIZE = 256
CELL = 16


def png(path, pixels):
    write_png(path, pixels, SIZE, SIZE, 3)


def picture(seed, tint):
    state = seed
    cells = []
    for _ in range((SIZE // CELL) ** 2):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        cells.append((state >> 16) % 4)
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            if x < 12 or y < 12 or x >= SIZE - 12 or y >= SIZE - 12:
                level = 0  # frame
            elif 40 <= x < 88 and 40 <= y < 72:
                level = 255  # the mark that fixes the orientation
            else:
                level = cells[(y // CELL) * (SIZE // CELL) + x // CELL] * 85
            row.extend(min(255, level * t // 255) for t in tint)
        rows.append(row)
    return rows


if __name__ == "__main__":
    # Every picture has a seed of its own: pictures that differ only in tint
    # look the same to a tracker, which sees grey levels.
    png("target_a.png", picture(7, (255, 230, 200)))
    png("target_b.png", picture(23, (200, 230, 255)))
    png("fx2_slides.png", picture(101, (255, 200, 200)))
    png("fx2_fades.png", picture(131, (200, 255, 230)))
    png("fx2_glitch.png", picture(157, (230, 200, 255)))
    png("fx2_frames.png", picture(173, (255, 245, 190)))
    png("spat_turn.png", picture(41, (220, 255, 210)))
    png("spat_machine.png", picture(59, (255, 210, 240)))
    png("seq1_reveal.png", picture(211, (255, 210, 210)))
    png("seq1_revealcards.png", picture(102, (210, 255, 210)))
    png("seq1_revealwait3.png", picture(103, (210, 210, 255)))
    png("seq1_revealwait3cards.png", picture(104, (255, 255, 200)))
    png("seq1_rocket.png", picture(105, (255, 200, 255)))
    png("seq1_rocketfaster.png", picture(106, (200, 255, 255)))
    png("seq1_rocketprops.png", picture(107, (240, 220, 180)))
    png("seq1_rocketmirror.png", picture(108, (180, 220, 240)))
    png("seq1_cloud.png", picture(109, (220, 240, 180)))
    png("seq1_cloudall.png", picture(110, (240, 180, 220)))
    png("fx1_dissolve.png", picture(301, (255, 200, 255)))
    png("fx1_glitch.png", picture(331, (200, 255, 210)))
    png("seq2_reveal.png", picture(401, (255, 255, 210)))
    png("seq2_typewriter.png", picture(137, (220, 255, 220)))
    png("seq2_toggles.png", picture(473, (255, 210, 240)))
