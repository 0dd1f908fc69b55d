#!/usr/bin/env python3
"""Synthesises the client's sound files: 16-bit mono PCM WAV at 22050 Hz.

Usage: tools/gen_sounds.py [common-dir]   (default: common/ beside tools/)

Pure Python 3, no packages. Deterministic: the same script always writes the same bytes (noise
comes from seeded generators), so the files can be committed and regenerated without churn.

The family: cards are filtered noise (paper) over a small body resonance (the table), buttons
and jingles are soft mallets and bells in D major, the alert is a pitched wood tick, and the
background is a slow electric-piano loop whose echoes wrap round, so it repeats without a seam.
Check a change by ear, or by eye: `sox FILE -n spectrogram -o FILE.png`.
"""

import math
import os
import random
import struct
import sys
import wave

RATE = 22050
TAU = 2.0 * math.pi


def seconds(n):
    return int(round(n * RATE))


def silence(duration):
    return [0.0] * seconds(duration)


def mix(buf, samples, at=0.0, gain=1.0, wrap=False):
    """Adds samples into buf from `at` seconds on; with wrap the tail comes round to the start."""
    n = len(buf)
    start = seconds(at)
    for i, s in enumerate(samples):
        j = start + i
        if j >= n:
            if not wrap:
                break
            j %= n
        buf[j] += gain * s


def normalise(buf, peak):
    m = max(abs(s) for s in buf) or 1.0
    return [s * peak / m for s in buf]


def fade(buf, fade_in=0.001, fade_out=0.01):
    n = len(buf)
    fi, fo = max(1, seconds(fade_in)), max(1, seconds(fade_out))
    out = list(buf)
    for i in range(min(fi, n)):
        out[i] *= i / fi
    for i in range(min(fo, n)):
        out[n - 1 - i] *= i / fo
    return out


def note(name):
    """'D4', 'F#5', 'Bb3' -> frequency in Hz."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = steps[name[0]]
    rest = name[1:]
    if rest[0] == "#":
        semis, rest = semis + 1, rest[1:]
    elif rest[0] == "b":
        semis, rest = semis - 1, rest[1:]
    return 440.0 * 2.0 ** ((semis + 12 * (int(rest) - 4)) / 12.0)


# --- filters ---------------------------------------------------------------------------------


def biquad(x, kind, freq, q=0.707):
    """RBJ cookbook low-pass, high-pass or band-pass (constant peak gain)."""
    w = TAU * min(freq, RATE * 0.45) / RATE
    cw, alpha = math.cos(w), math.sin(w) / (2.0 * q)
    if kind == "low":
        b0, b1, b2 = (1 - cw) / 2, 1 - cw, (1 - cw) / 2
    elif kind == "high":
        b0, b1, b2 = (1 + cw) / 2, -(1 + cw), (1 + cw) / 2
    else:
        b0, b1, b2 = alpha, 0.0, -alpha
    a0, a1, a2 = 1 + alpha, -2 * cw, 1 - alpha
    b0, b1, b2, a1, a2 = b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0
    out = [0.0] * len(x)
    x1 = x2 = y1 = y2 = 0.0
    for i, v in enumerate(x):
        y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, v, y1, y
        out[i] = y
    return out


def reverb(x, size=1.0, damp=0.35, wet=0.25, feedback=0.8):
    """A small Schroeder room: four damped combs in parallel, two all-passes in series."""
    combs = [int(d * size) for d in (1116, 1188, 1277, 1356)]
    allpasses = [556, 441]
    total = [0.0] * len(x)
    for d in combs:
        line = [0.0] * d
        k = 0
        low = 0.0
        for i, v in enumerate(x):
            y = line[k]
            low = y * (1 - damp) + low * damp
            line[k] = v + low * feedback
            k = k + 1 if k + 1 < d else 0
            total[i] += y
    for d in allpasses:
        line = [0.0] * d
        k = 0
        for i, v in enumerate(total):
            b = line[k]
            line[k] = v + b * 0.5
            total[i] = b - v * 0.5
            k = k + 1 if k + 1 < d else 0
    return [v + wet * 0.25 * t for v, t in zip(x, total)]


# --- sources ---------------------------------------------------------------------------------


def noise(rng, duration):
    return [rng.uniform(-1.0, 1.0) for _ in range(seconds(duration))]


def release(samples, duration=0.03):
    """Fades the last `duration` seconds out, so a note never stops with a click."""
    n = len(samples)
    r = min(n, max(1, seconds(duration)))
    for i in range(r):
        samples[n - 1 - i] *= i / r
    return samples


def envelope(n, attack, decay):
    """Linear attack over `attack` seconds, then exponential decay with time constant `decay`."""
    a = max(1, seconds(attack))
    return [(i / a if i < a else math.exp(-(i - a) / (decay * RATE))) for i in range(n)]


def burst(rng, duration, kind, freq, q, attack, decay):
    """Filtered noise under an envelope: paper, card edges, a riffle's flick."""
    x = biquad(noise(rng, duration), kind, freq, q)
    env = envelope(len(x), attack, decay)
    return [v * e for v, e in zip(x, env)]


def body(freq, duration, decay, drop=0.0):
    """A damped sine, optionally falling in pitch by `drop` (0.2 = a fifth of its frequency)."""
    out = []
    phase = 0.0
    n = seconds(duration)
    for i in range(n):
        t = i / RATE
        f = freq * (1.0 - drop * (1.0 - math.exp(-t / 0.03)))
        phase += TAU * f / RATE
        out.append(math.sin(phase) * math.exp(-t / decay))
    return release(out, 0.01)


def mallet(freq, duration, decay=0.35, brightness=1.0):
    """Marimba-like bar: the fundamental, the tuned fourth partial and a quick high tick."""
    partials = [(1.0, 1.0, decay), (3.93, 0.28 * brightness, decay * 0.3),
                (9.2, 0.08 * brightness, decay * 0.08)]
    out = []
    n = seconds(duration)
    att = seconds(0.002)
    for i in range(n):
        t = i / RATE
        v = 0.0
        for ratio, amp, d in partials:
            if freq * ratio < RATE * 0.45:
                v += amp * math.sin(TAU * freq * ratio * t) * math.exp(-t / d)
        out.append(v * min(1.0, i / att))
    return release(out)


def bell(freq, duration, decay=0.8, index=2.0):
    """A gentle FM bell: inharmonic shimmer that settles into a pure tone."""
    out = []
    n = seconds(duration)
    att = seconds(0.003)
    for i in range(n):
        t = i / RATE
        mod = index * math.exp(-t / (decay * 0.4)) * math.sin(TAU * freq * 3.5 * t)
        out.append(math.sin(TAU * freq * t + mod) * math.exp(-t / decay) * min(1.0, i / att))
    return release(out, 0.08)


def epiano(freq, duration, decay=1.2):
    """An electric-piano tone: a 1:1 FM pair whose bark fades fast, leaving a warm sine."""
    out = []
    n = seconds(duration)
    att = seconds(0.006)
    rel = seconds(0.08)
    for i in range(n):
        t = i / RATE
        index = 0.2 + 1.1 * math.exp(-t / 0.12)
        v = math.sin(TAU * freq * t + index * math.sin(TAU * freq * t))
        env = math.exp(-t / decay) * min(1.0, i / att) * min(1.0, (n - i) / rel)
        out.append(v * env)
    return out


def pad(freqs, duration, attack=1.2, release=1.5):
    """A soft string pad: two slightly detuned sines per note with a slow swell."""
    n = seconds(duration)
    out = [0.0] * n
    a, r = seconds(attack), seconds(release)
    for f in freqs:
        for detune in (0.9985, 1.0015):
            w = TAU * f * detune / RATE
            for i in range(n):
                out[i] += math.sin(w * i)
    for i in range(n):
        env = min(1.0, i / a, (n - i) / r)
        out[i] *= 0.5 * env * env / len(freqs)
    return out


def write_wav(path, buf):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    frames = struct.pack("<%dh" % len(buf),
                         *(max(-32767, min(32767, int(round(s * 32767)))) for s in buf))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


# --- the sounds ------------------------------------------------------------------------------


def card_click(seed, centre, knock, peak):
    """A card lifted or dropped in the hand: a short papery snap over a tiny knock."""
    rng = random.Random(seed)
    buf = silence(0.07)
    mix(buf, burst(rng, 0.05, "band", centre, 1.1, 0.0008, 0.006))
    mix(buf, body(knock, 0.05, 0.008), gain=0.35)
    return fade(normalise(buf, peak), fade_out=0.01)


def cards_laid():
    """A play put down firmly: two quick slaps of the cards and the thump of the table."""
    rng = random.Random(70)
    buf = silence(0.32)
    mix(buf, burst(rng, 0.12, "low", 4200.0, 0.8, 0.001, 0.025))
    mix(buf, burst(rng, 0.08, "band", 2400.0, 0.9, 0.001, 0.012), at=0.014, gain=0.55)
    mix(buf, body(110.0, 0.2, 0.05, drop=0.25), gain=0.9)
    mix(buf, body(240.0, 0.08, 0.02), gain=0.25)
    return fade(normalise(reverb(buf, size=0.5, wet=0.3, feedback=0.6), 0.78), fade_out=0.04)


def hint_chime():
    """Two soft rising mallet notes: 'here is an idea'."""
    buf = silence(0.55)
    mix(buf, mallet(note("A5"), 0.5, decay=0.18))
    mix(buf, mallet(note("D6"), 0.45, decay=0.2), at=0.085)
    return fade(normalise(reverb(buf, size=0.7, wet=0.35), 0.5), fade_out=0.05)


def pass_knock():
    """A muted falling pair of wood notes: 'not this time'."""
    buf = silence(0.45)
    mix(buf, mallet(note("E5"), 0.35, decay=0.09, brightness=0.6))
    mix(buf, mallet(note("B4"), 0.35, decay=0.11, brightness=0.6), at=0.11)
    return fade(normalise(reverb(buf, size=0.7, wet=0.3), 0.5), fade_out=0.05)


def countdown_tick():
    """A wood-block tick: pitched, dry and short, so five in a row stay friendly."""
    rng = random.Random(6)
    buf = silence(0.14)
    mix(buf, body(1250.0, 0.12, 0.022))
    mix(buf, body(3150.0, 0.05, 0.006), gain=0.3)
    mix(buf, burst(rng, 0.02, "band", 2500.0, 2.0, 0.0005, 0.0025), gain=0.5)
    return fade(normalise(buf, 0.6), fade_out=0.02)


def deal_riffle():
    """A deck riffled: flicks that gather speed and slow again, a whoosh as it bridges, a tap."""
    rng = random.Random(10)
    buf = silence(1.15)
    t = 0.03
    count = 42
    for i in range(count):
        x = i / (count - 1)
        flick = burst(rng, 0.018, "band", rng.uniform(3000.0, 5200.0), 1.4, 0.0006, 0.0035)
        mix(buf, flick, at=t, gain=0.35 + 0.65 * math.sin(math.pi * x) ** 0.7)
        t += 0.026 - 0.014 * math.sin(math.pi * x) + rng.uniform(-0.002, 0.002)
    swell = burst(rng, 0.3, "low", 1800.0, 0.7, 0.12, 0.06)
    mix(buf, swell, at=t - 0.05, gain=0.9)
    mix(buf, burst(rng, 0.06, "low", 3000.0, 0.8, 0.001, 0.012), at=t + 0.2, gain=0.9)
    mix(buf, body(130.0, 0.12, 0.03, drop=0.2), at=t + 0.2, gain=0.7)
    return fade(normalise(reverb(buf, size=0.6, wet=0.3), 0.62), fade_out=0.04)


def win_jingle():
    """A bright rising arpeggio in D major that opens into a ringing chord."""
    buf = silence(2.1)
    for i, name in enumerate(("D5", "F#5", "A5", "D6")):
        mix(buf, mallet(note(name), 0.6, decay=0.25), at=i * 0.1, gain=0.8)
    for name in ("D6", "F#6", "A6"):
        mix(buf, bell(note(name), 1.6, decay=0.5, index=0.8), at=0.42, gain=0.33)
    mix(buf, mallet(note("D4"), 1.2, decay=0.5, brightness=0.4), at=0.42, gain=0.6)
    return fade(normalise(reverb(buf, size=1.0, wet=0.45), 0.6), fade_out=0.15)


def loss_jingle():
    """A slow falling line in D minor on a soft piano, settling on a low D."""
    buf = silence(2.4)
    for i, name in enumerate(("A4", "F4", "E4", "D4")):
        mix(buf, epiano(note(name), 0.9 if i < 3 else 1.6, decay=0.5 if i < 3 else 0.8),
            at=i * 0.22, gain=0.7)
    mix(buf, epiano(note("D3"), 1.6, decay=0.9), at=0.66, gain=0.5)
    mix(buf, epiano(note("A3"), 1.5, decay=0.8), at=0.66, gain=0.25)
    return fade(normalise(reverb(buf, size=1.0, wet=0.4), 0.55), fade_out=0.2)


def background():
    """Eight calm bars at 96 beats a minute: a warm pad, a soft bass, an electric piano
    breaking the chords, and a few bell notes on top. Every tail wraps round to the start and
    the room is taken from the second of two passes, so the end flows into the beginning."""
    beat = 60.0 / 96.0
    bars = [  # chord tones (pad, piano), bass, bell melody as (beat in bar, note)
        (("D4", "F#4", "A4"), "D2", [(0, "F#5"), (2, "A5")]),
        (("D4", "F#4", "B4"), "B1", [(0, "D6"), (2.5, "B5")]),
        (("D4", "G4", "B4"), "G1", [(1, "A5")]),
        (("C#4", "E4", "A4"), "A1", [(0, "E5"), (2, "C#5")]),
        (("D4", "F#4", "A4"), "D2", [(0, "A5"), (1.5, "F#5"), (2, "E5")]),
        (("D4", "F#4", "B4"), "B1", [(0, "D5"), (2, "F#5")]),
        (("E4", "G4", "B4"), "E2", [(1, "G5"), (2, "E5")]),
        (("E4", "A4", "C#5"), "A1", [(0, "A5"), (3, "C#6")]),
    ]
    length = seconds(len(bars) * 4 * beat)
    dry = [0.0] * length
    for b, (chord, bass, melody) in enumerate(bars):
        start = b * 4 * beat
        freqs = [note(c) for c in chord]
        mix(dry, pad(freqs, 4 * beat + 1.2, attack=1.0, release=1.2), at=start, gain=0.22,
            wrap=True)
        mix(dry, epiano(note(bass), 2 * beat + 0.3, decay=0.9), at=start, gain=0.32, wrap=True)
        mix(dry, epiano(note(bass) * 1.5, 2 * beat + 0.3, decay=0.8), at=start + 2 * beat,
            gain=0.18, wrap=True)
        # Broken chord an octave up, one note per beat: root, third, fifth, third.
        for k, idx in enumerate((0, 1, 2, 1)):
            mix(dry, epiano(freqs[idx] * 2, 1.6, decay=0.7), at=start + k * beat, gain=0.14,
                wrap=True)
        for at, name in melody:
            mix(dry, bell(note(name), 2.2, decay=0.9, index=0.9), at=start + at * beat,
                gain=0.12, wrap=True)
    wet = reverb(biquad(dry + dry, "low", 5000.0), size=1.3, damp=0.45, wet=0.6)
    return normalise(wet[length:], 0.34)


SOUNDS = {
    "music/majiang.wav": background,
    "music/tishi.wav": countdown_tick,
    "pk/sys020.wav": lambda: card_click(20, 2900.0, 780.0, 0.5),
    "pk/sys030.wav": lambda: card_click(30, 1900.0, 560.0, 0.4),
    "pk/sys110.wav": hint_chime,
    "pk/sys080.wav": pass_knock,
    "pk/sys070.wav": cards_laid,
    "pk/sys121.wav": win_jingle,
    "pk/sys150.wav": loss_jingle,
    "voices/sys010.wav": deal_riffle,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "common")
    names = sys.argv[2:] or list(SOUNDS)
    for name in names:
        path = os.path.join(target, name)
        write_wav(path, SOUNDS[name]())
        print(f"{path}: {os.path.getsize(path)} bytes")


if __name__ == "__main__":
    main()
