#!/usr/bin/env python3
"""Writes found_chime.wav: a short two-note bell chime (C6 then E6), played
when a picture is found. Our own sound, made here from sine partials; same
licence as the rest of the project.  Usage: python3 make_found_chime.py"""
import math
import struct
import wave
from pathlib import Path

RATE = 48000
LENGTH = 0.9  # seconds
PEAK = 0.45   # of full scale, leaving room when two chimes overlap

# (start in s, fundamental in Hz): a rising major third.
NOTES = [(0.0, 1046.5), (0.09, 1318.5)]
# (multiple of the fundamental, loudness, decay time in s): a soft bell.
PARTIALS = [(1.0, 1.0, 0.30), (2.0, 0.35, 0.12), (3.01, 0.12, 0.06)]


def sample(t):
    v = 0.0
    for start, f in NOTES:
        u = t - start
        if u < 0:
            continue
        attack = min(1.0, u / 0.004)  # 4 ms, so the onset does not click
        for mult, loud, decay in PARTIALS:
            v += attack * loud * math.exp(-u / decay) * math.sin(2 * math.pi * f * mult * u)
    fade = min(1.0, (LENGTH - t) / 0.05)  # the last 50 ms fade to silence
    return v * fade


def main():
    n = int(RATE * LENGTH)
    raw = [sample(i / RATE) for i in range(n)]
    scale = PEAK / max(abs(v) for v in raw)
    frames = b"".join(struct.pack("<h", round(v * scale * 32767)) for v in raw)
    out = Path(__file__).with_name("found_chime.wav")
    with wave.open(str(out), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


if __name__ == "__main__":
    main()
