#!/usr/bin/env python3
"""Draws the demo film's pictures (PNG) and writes its sounds (WAV tones).

Everything is generated here, with the standard library only: no outside images or sounds.
Usage: make_media.py OUTPUT_DIR
"""
import math
import os
import struct
import sys
import wave
import zlib

WIDTH, HEIGHT = 640, 480


def write_png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                  chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))


def clamp(v):
    return max(0, min(255, int(v)))


def sunrise(x, y):
    # Sky from deep blue to orange, a sun, and a dark hill.
    t = y / HEIGHT
    r, g, b = 40 + 200 * t, 60 + 90 * t, 160 - 100 * t
    if (x - 320) ** 2 + (y - 300) ** 2 < 70 ** 2:
        r, g, b = 255, 220, 120
    if y > 360 + 30 * math.sin(x / 90.0):
        r, g, b = 30, 70 + y / 12, 40
    return clamp(r), clamp(g), clamp(b)


def rings(x, y):
    d = math.hypot(x - WIDTH / 2, y - HEIGHT / 2)
    v = (math.sin(d / 9.0) + 1) / 2
    return clamp(30 + 200 * v), clamp(20 + 80 * (1 - v)), clamp(90 + 150 * v)


def checker(x, y):
    light = ((x // 40) + (y // 40)) % 2 == 0
    shade = y * 120 // HEIGHT
    return (clamp(230 - shade), clamp(210 - shade), clamp(90)) if light else (clamp(40), clamp(60 + shade), clamp(120))


def stripes(x, y):
    band = (x + y) // 32 % 4
    colours = [(200, 60, 60), (240, 180, 60), (60, 160, 90), (60, 90, 200)]
    r, g, b = colours[band]
    fade = 0.6 + 0.4 * (x / WIDTH)
    return clamp(r * fade), clamp(g * fade), clamp(b * fade)


def write_tone(path, frequencies, seconds, rate=22050):
    frames = bytearray()
    count = int(seconds * rate)
    for i in range(count):
        t = i / rate
        envelope = min(1.0, t * 8, (seconds - t) * 4)
        v = sum(math.sin(2 * math.pi * f * t) for f in frequencies) / len(frequencies)
        frames.extend(struct.pack("<h", int(9000 * envelope * v)))
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(bytes(frames))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    for name, painter in [("sunrise", sunrise), ("rings", rings), ("checker", checker), ("stripes", stripes)]:
        write_png(os.path.join(out, name + ".png"), WIDTH, HEIGHT, painter)
    write_tone(os.path.join(out, "chord.wav"), [261.6, 329.6, 392.0], 3.0)
    write_tone(os.path.join(out, "bell.wav"), [523.3, 784.0], 1.5)


if __name__ == "__main__":
    main()
