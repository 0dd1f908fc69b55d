#!/usr/bin/env python3
"""Synthesises the client's sound files: 16-bit mono PCM WAV at 22050 Hz.

Usage: tools/gen_sounds.py [common-dir]   (default: common/ beside tools/)

Deterministic: the same script always writes the same bytes (noise comes from seeded
generators), so the files can be committed and regenerated without churn.
"""

import math
import os
import random
import struct
import sys
import wave

RATE = 22050


def seconds(n):
    return int(round(n * RATE))


def silence(duration):
    return [0.0] * seconds(duration)


def mix_into(buf, samples, at, wrap=False):
    """Adds samples into buf from index `at`; with wrap the tail comes round to the start."""
    n = len(buf)
    for i, s in enumerate(samples):
        j = at + i
        if j >= n:
            if not wrap:
                break
            j %= n
        buf[j] += s


def pluck(freq, duration, bright=1.0, decay=3.0):
    """A plucked string: a few harmonics, the higher ones dying faster, a soft attack."""
    out = []
    partials = [(1, 1.0), (2, 0.45 * bright), (3, 0.22 * bright), (4, 0.10 * bright), (5, 0.05 * bright)]
    attack = seconds(0.004)
    for i in range(seconds(duration)):
        t = i / RATE
        v = 0.0
        for k, a in partials:
            if freq * k >= RATE / 2:
                continue
            v += a * math.exp(-decay * k * 0.6 * t) * math.sin(2 * math.pi * freq * k * t)
        env = min(1.0, i / attack) if attack else 1.0
        out.append(v * env * math.exp(-decay * t))
    return out


def tone(freq, duration, decay=8.0, attack=0.003, vibrato=0.0):
    out = []
    phase = 0.0
    a = max(1, seconds(attack))
    for i in range(seconds(duration)):
        t = i / RATE
        f = freq * (1.0 + vibrato * math.sin(2 * math.pi * 5.5 * t))
        phase += 2 * math.pi * f / RATE
        env = min(1.0, i / a) * math.exp(-decay * t)
        out.append(env * (math.sin(phase) + 0.2 * math.sin(2 * phase)))
    return out


def sweep(f0, f1, duration, decay=10.0):
    """A short glide from f0 to f1, for the soft 'bloop' of a button."""
    out = []
    phase = 0.0
    n = seconds(duration)
    for i in range(n):
        t = i / RATE
        f = f0 * (f1 / f0) ** (i / max(1, n - 1))
        phase += 2 * math.pi * f / RATE
        env = min(1.0, i / seconds(0.004)) * math.exp(-decay * t)
        out.append(env * math.sin(phase))
    return out


def noise_burst(rng, duration, decay, lowpass, highpass=0.0):
    """Filtered white noise with an exponential decay (one-pole filters)."""
    out = []
    lo = 0.0
    hi_prev_in = 0.0
    hi = 0.0
    a_lo = 1.0 - math.exp(-2 * math.pi * lowpass / RATE)
    a_hi = math.exp(-2 * math.pi * highpass / RATE) if highpass else 0.0
    for i in range(seconds(duration)):
        t = i / RATE
        x = rng.uniform(-1.0, 1.0)
        lo += a_lo * (x - lo)
        if highpass:
            hi = a_hi * (hi + lo - hi_prev_in)
            hi_prev_in = lo
            v = hi
        else:
            v = lo
        out.append(v * math.exp(-decay * t))
    return out


def thump(freq, duration, decay=30.0):
    return [math.exp(-decay * i / RATE) * math.sin(2 * math.pi * freq * i / RATE * (1.0 - 0.3 * i / max(1, seconds(duration))))
            for i in range(seconds(duration))]


def normalise(buf, peak):
    m = max(abs(s) for s in buf) or 1.0
    return [s * peak / m for s in buf]


def fade(buf, fade_in=0.002, fade_out=0.01):
    n = len(buf)
    fi, fo = seconds(fade_in), seconds(fade_out)
    out = list(buf)
    for i in range(min(fi, n)):
        out[i] *= i / fi
    for i in range(min(fo, n)):
        out[n - 1 - i] *= i / fo
    return out


def write_wav(path, buf):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767))))) for s in buf)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


# --- the sounds -------------------------------------------------------------------------------

def note_freq(semitones_from_a4):
    return 440.0 * 2 ** (semitones_from_a4 / 12.0)


# D major pentatonic, named by semitones from A4.
D4, E4, FS4, A4, B4, D5, E5, FS5, A5 = -7, -5, -3, 0, 2, 5, 7, 9, 12
A3, D3, G2, A2, B2 = -12, -19, -26, -24, -22


def background():
    """A calm plucked pentatonic tune over a soft bass, sixteen beats at 96 per minute. The tails
    of the last notes wrap round to the start, so the file loops without a seam."""
    beat = 60.0 / 96.0
    length = seconds(16 * beat)
    buf = [0.0] * length
    # (start beat, length in beats, note)
    melody = [
        (0, 1, FS4), (1, 0.5, A4), (1.5, 0.5, B4), (2, 1, A4), (3, 1, FS4),
        (4, 1, E4), (5, 0.5, FS4), (5.5, 0.5, A4), (6, 2, E4),
        (8, 1, D5), (9, 0.5, B4), (9.5, 0.5, A4), (10, 1, B4), (11, 1, A4),
        (12, 1, FS4), (13, 0.5, E4), (13.5, 0.5, FS4), (14, 2, D4),
    ]
    for start, dur, n in melody:
        mix_into(buf, pluck(note_freq(n), max(1.2, dur * beat * 2.5), bright=0.8, decay=2.2),
                 seconds(start * beat), wrap=True)
    # A soft echo of the melody an octave up, quieter, off the beat.
    for start, dur, n in melody[::2]:
        s = [0.18 * x for x in pluck(note_freq(n + 12), 0.8, bright=0.5, decay=3.5)]
        mix_into(buf, s, seconds((start + 0.5) * beat), wrap=True)
    bass = [(0, D3), (4, A2), (8, B2), (12, G2)]
    for start, n in bass:
        for k in range(2):
            s = [0.5 * x for x in pluck(note_freq(n), 3.0, bright=0.3, decay=0.9)]
            mix_into(buf, s, seconds((start + 2 * k) * beat), wrap=True)
    return normalise(buf, 0.35)


def countdown_alert():
    """A short wooden tick with a bright ring, friendly enough to hear five times in a row."""
    rng = random.Random(6)
    buf = silence(0.25)
    mix_into(buf, [0.5 * x for x in noise_burst(rng, 0.03, 120.0, 3000.0, 600.0)], 0)
    mix_into(buf, tone(note_freq(E5 + 12), 0.22, decay=18.0), 0)
    mix_into(buf, [0.5 * x for x in tone(note_freq(B4 + 12), 0.18, decay=22.0)], seconds(0.005))
    return fade(normalise(buf, 0.6))


def click(freq, seed):
    rng = random.Random(seed)
    buf = silence(0.07)
    mix_into(buf, [0.6 * x for x in noise_burst(rng, 0.012, 300.0, 6000.0, 1500.0)], 0)
    mix_into(buf, tone(freq, 0.06, decay=70.0, attack=0.001), 0)
    return fade(normalise(buf, 0.55))


def hint_chime():
    buf = silence(0.35)
    mix_into(buf, tone(note_freq(A5), 0.3, decay=12.0), 0)
    mix_into(buf, tone(note_freq(D5 + 12), 0.28, decay=12.0), seconds(0.07))
    return fade(normalise(buf, 0.5))


def pass_bloop():
    buf = silence(0.3)
    mix_into(buf, sweep(660.0, 330.0, 0.25, decay=9.0), 0)
    return fade(normalise(buf, 0.5))


def cards_laid():
    """Cards slapped on the cloth: a dull thump under a short papery burst."""
    rng = random.Random(70)
    buf = silence(0.16)
    mix_into(buf, noise_burst(rng, 0.12, 45.0, 2500.0, 200.0), 0)
    mix_into(buf, [0.8 * x for x in thump(140.0, 0.1, decay=40.0)], 0)
    return fade(normalise(buf, 0.7))


def jingle(notes, step, decay):
    buf = silence(step * len(notes) + 0.9)
    for i, n in enumerate(notes):
        mix_into(buf, pluck(note_freq(n), 0.9, bright=1.0, decay=decay), seconds(i * step))
        mix_into(buf, [0.3 * x for x in tone(note_freq(n + 12), 0.5, decay=6.0)], seconds(i * step))
    return fade(normalise(buf, 0.6), fade_out=0.05)


def riffle():
    """A deck riffled: a run of tiny card flicks that speeds up and slows down, then a tap."""
    rng = random.Random(10)
    buf = silence(1.0)
    t = 0.02
    count = 34
    for i in range(count):
        x = i / (count - 1)
        gap = 0.035 - 0.022 * math.sin(math.pi * x)  # fast in the middle
        flick = noise_burst(rng, 0.02, 220.0, 5000.0 + 2000.0 * rng.random(), 900.0)
        mix_into(buf, [(0.5 + 0.4 * math.sin(math.pi * x)) * s for s in flick], seconds(t))
        t += gap + rng.uniform(-0.003, 0.003)
    mix_into(buf, noise_burst(rng, 0.08, 60.0, 2000.0, 150.0), seconds(t + 0.04))
    mix_into(buf, [0.6 * s for s in thump(120.0, 0.08)], seconds(t + 0.04))
    return fade(normalise(buf, 0.6), fade_out=0.03)


SOUNDS = {
    "music/majiang.wav": background,
    "music/tishi.wav": countdown_alert,
    "pk/sys020.wav": lambda: click(2100.0, 20),
    "pk/sys030.wav": lambda: click(1300.0, 30),
    "pk/sys110.wav": hint_chime,
    "pk/sys080.wav": pass_bloop,
    "pk/sys070.wav": cards_laid,
    "pk/sys121.wav": lambda: jingle([D4, FS4, A4, D5, FS5], 0.12, 2.5),
    "pk/sys150.wav": lambda: jingle([A4, FS4, E4, D4, A3], 0.18, 3.0),
    "voices/sys010.wav": riffle,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "common")
    for name, make in SOUNDS.items():
        path = os.path.join(target, name)
        write_wav(path, make())
        print(f"{path}: {os.path.getsize(path)} bytes")


if __name__ == "__main__":
    main()
