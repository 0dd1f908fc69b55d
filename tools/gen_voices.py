#!/usr/bin/env python3
"""Speaks the client's voice phrases with Debian's espeak-ng (Mandarin voice) into
common/tianjin/: 8-bit unsigned mono PCM WAV at 8000 Hz, small enough to commit.

Usage: tools/gen_voices.py [common-dir]   (default: common/ beside tools/)

One file per voice set, sex and phrase, named as the client builds it:
    v + group "27" + set ("10" "20" "30" "40") + sex (1 male, 0 female) + voice kind
    (3 male, 2 female) + "a" + phrase number (1..7) + ".wav"
e.g. v271013a1.wav (set 10, male, phrase 1). The phrase texts must match the voice list of
the phrase window (chat/VoicePhrases.cpp). Each of the four sets of a sex is its own voice
(espeak variant, pitch and speed), so players at one table can be told apart.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

GROUP = "27"
RATE = 8000

# Phrase numbers 1..7, the same texts as the voice list of the phrase window.
PHRASES = [
    "大家好，很高兴见到各位！",
    "快点吧，我等得花儿都谢了！",
    "你的牌打得太好了！",
    "和你合作，真是太愉快了！",
    "不要吵了，专心玩游戏吧！",
    "不好意思，我要离开一会儿。",
    "再见了，我会想念大家的！",
]

# (sex, voice kind) -> per voice set "10" "20" "30" "40": (espeak variant, pitch 0..99, words/min)
VOICES = {
    (1, 3): [("m1", 40, 235), ("m3", 28, 215), ("m5", 52, 250), ("m7", 35, 205)],
    (0, 2): [("f1", 62, 235), ("f2", 75, 220), ("f3", 55, 245), ("f4", 85, 210)],
}
SETS = ["10", "20", "30", "40"]


def speak(text, variant, pitch, speed, path):
    subprocess.run(
        ["espeak-ng", "-v", "cmn+" + variant, "-p", str(pitch), "-s", str(speed), "-w", path, text],
        check=True,
        stdout=subprocess.DEVNULL,
    )


def read_samples(path):
    with wave.open(path, "rb") as w:
        if w.getnchannels() != 1 or w.getsampwidth() != 2:
            raise SystemExit(f"{path}: espeak-ng gave an unexpected format")
        rate = w.getframerate()
        raw = w.readframes(w.getnframes())
    return list(struct.unpack("<%dh" % (len(raw) // 2), raw)), rate


def trim(samples, threshold=300, margin=0.04, rate=22050):
    loud = [i for i, s in enumerate(samples) if abs(s) > threshold]
    if not loud:
        return samples
    pad = int(margin * rate)
    return samples[max(0, loud[0] - pad) : loud[-1] + pad]


def downsample(samples, source_rate):
    """To RATE by averaging each group of source samples (a crude low-pass is enough for speech)."""
    step = source_rate / RATE
    out = []
    pos = 0.0
    while int(pos + step) <= len(samples):
        a, b = int(pos), int(pos + step)
        out.append(sum(samples[a:b]) / max(1, b - a))
        pos += step
    return out


def write_u8(path, samples):
    peak = max(1.0, max(abs(s) for s in samples))
    gain = min(1.0, 30000.0 / peak) * 127.0 / 32768.0
    data = bytes(max(0, min(255, int(round(128 + s * gain)))) for s in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(1)
        w.setframerate(RATE)
        w.writeframes(data)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "common")
    if shutil.which("espeak-ng") is None:
        raise SystemExit("espeak-ng is missing: apt-get install espeak-ng")
    folder = os.path.join(root, "tianjin")
    os.makedirs(folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        spoken = os.path.join(scratch, "phrase.wav")
        for (sex, kind), voices in VOICES.items():
            for voice_set, (variant, pitch, speed) in zip(SETS, voices):
                for number, text in enumerate(PHRASES, start=1):
                    speak(text, variant, pitch, speed, spoken)
                    samples, rate = read_samples(spoken)
                    samples = downsample(trim(samples, rate=rate), rate)
                    name = f"v{GROUP}{voice_set}{sex}{kind}a{number}.wav"
                    write_u8(os.path.join(folder, name), samples)
    print(f"wrote {len(VOICES) * len(SETS) * len(PHRASES)} voice files to {folder}")


if __name__ == "__main__":
    main()
