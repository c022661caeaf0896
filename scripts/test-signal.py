#!/usr/bin/env python3
"""Writes a test input for render comparisons: OUT.wav CHANNELS. Two seconds at 48 kHz, 16-bit: plucked
decaying tones with overtones, one channel a little later than the other, and a loud burst that drives the
effect into its limit."""
import math
import struct
import sys
import wave

path, channels = sys.argv[1], int(sys.argv[2])
rate, frames = 48000, 96000
out = wave.open(path, "wb")
out.setnchannels(channels)
out.setsampwidth(2)
out.setframerate(rate)
data = bytearray()
for n in range(frames):
    for c in range(channels):
        t = max(0.0, n / rate - 0.01 * c)
        v = 0.0
        for start, freq in ((0.0, 110.0), (0.5, 146.8), (1.0, 196.0)):
            if t >= start:
                d = t - start
                v += 0.3 * math.exp(-3 * d) * (math.sin(2 * math.pi * freq * d) + 0.3 * math.sin(4 * math.pi * freq * d))
        if 1.5 <= t < 1.6:
            v += 0.9 * math.sin(2 * math.pi * 440 * t)
        data += struct.pack("<h", max(-32768, min(32767, int(round(v * 20000)))))
out.writeframes(bytes(data))
out.close()
