#!/usr/bin/env python3
"""Writes the demo's UI pictures, drawn here from shapes so they are ours to
ship (no outside artwork): Logo.png (the app's mark: a framed picture with a
mountain and a sun inside scanning brackets), SoundOn.png and SoundOff.png
(a speaker with waves, a speaker struck out) and Circle.png (a plain disc to
tint, for round buttons). RGBA, white shapes are tinted by the UI colour.
Standard library only: python3 make_ui_textures.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from pngfile import write_png  # noqa: E402

SUPER = 4  # samples per pixel side, for smooth edges
LOGO_MARGIN = 0.25


def render(size, shade):
    """shade(x, y) -> (r, g, b, a) in 0..1 at a point in 0..1 (y down)."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SUPER):
                for sx in range(SUPER):
                    r, g, b, a = shade((px + (sx + 0.5) / SUPER) / size,
                                       (py + (sy + 0.5) / SUPER) / size)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SUPER * SUPER
            alpha = acc[3] / n
            rgb = [c / acc[3] if acc[3] > 0 else 0.0 for c in acc[:3]]
            row.extend(int(round(255 * min(1.0, max(0.0, v)))) for v in rgb + [alpha])
        rows.append(row)
    return rows


def in_rounded_box(x, y, x0, y0, x1, y1, radius):
    cx = min(max(x, x0 + radius), x1 - radius)
    cy = min(max(y, y0 + radius), y1 - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def in_triangle(x, y, a, b, c):
    def side(p, q):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])
    s1, s2, s3 = side(a, b), side(b, c), side(c, a)
    return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)


ORANGE = (1.0, 0.66, 0.18, 1.0)
NAVY = (0.09, 0.12, 0.22, 1.0)
WHITE = (1.0, 1.0, 1.0, 1.0)
SKY = (0.35, 0.62, 0.95, 1.0)
CLEAR = (0.0, 0.0, 0.0, 0.0)


def bracket(x, y):
    """Four corner brackets around the picture: the scanner's view."""
    for cx, cy in ((0.1, 0.1), (0.9, 0.1), (0.1, 0.9), (0.9, 0.9)):
        dx, dy = x - cx, y - cy
        sx = 1 if cx < 0.5 else -1
        sy = 1 if cy < 0.5 else -1
        along_x = 0 <= dx * sx <= 0.2 and abs(dy) <= 0.03
        along_y = 0 <= dy * sy <= 0.2 and abs(dx) <= 0.03
        if along_x or along_y:
            return True
    return False


def logo(x, y):
    # A clear margin, so that a screen-wide rect shows the mark at a
    # comfortable size and the radial fill sweeps round it.
    x, y = (x - LOGO_MARGIN) / (1 - 2 * LOGO_MARGIN), (y - LOGO_MARGIN) / (1 - 2 * LOGO_MARGIN)
    if not in_rounded_box(x, y, 0.0, 0.0, 1.0, 1.0, 0.2):
        return CLEAR
    if bracket(x, y):
        return WHITE
    if in_rounded_box(x, y, 0.22, 0.26, 0.78, 0.74, 0.03):
        if not in_rounded_box(x, y, 0.26, 0.30, 0.74, 0.70, 0.01):
            return WHITE  # the frame
        if (x - 0.62) ** 2 + (y - 0.41) ** 2 <= 0.055 ** 2:
            return ORANGE  # the sun
        if in_triangle(x, y, (0.26, 0.70), (0.44, 0.44), (0.62, 0.70)) or \
                in_triangle(x, y, (0.50, 0.70), (0.62, 0.54), (0.74, 0.70)):
            return WHITE  # the mountains
        return SKY
    return NAVY


def speaker(x, y):
    body = 0.18 <= x <= 0.34 and 0.38 <= y <= 0.62
    cone = in_triangle(x, y, (0.33, 0.38), (0.52, 0.18), (0.52, 0.82)) or \
        in_triangle(x, y, (0.33, 0.38), (0.52, 0.82), (0.33, 0.62))
    return body or cone


def sound_on(x, y):
    if speaker(x, y):
        return WHITE
    d = math.hypot(x - 0.48, y - 0.5)
    facing = x > 0.58 and abs(math.atan2(y - 0.5, x - 0.48)) < 0.8
    if facing and (abs(d - 0.2) <= 0.03 or abs(d - 0.32) <= 0.03):
        return WHITE
    return CLEAR


def sound_off(x, y):
    if speaker(x, y):
        return WHITE
    u, v = x - 0.75, y - 0.5
    if max(abs(u), abs(v)) <= 0.13 and (abs(u - v) <= 0.04 or abs(u + v) <= 0.04):
        return WHITE
    return CLEAR


def circle(x, y):
    return WHITE if (x - 0.5) ** 2 + (y - 0.5) ** 2 <= 0.25 else CLEAR


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, size, shade in (("Logo", 384, logo), ("SoundOn", 128, sound_on),
                              ("SoundOff", 128, sound_off), ("Circle", 128, circle)):
        write_png(os.path.join(here, name + ".png"), render(size, shade), size, size, 4)


if __name__ == "__main__":
    main()
