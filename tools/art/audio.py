"""Renders the sound effects and tunes to OGG Vorbis files (through a temporary WAV and oggenc)."""
import os
import subprocess
import tempfile
import wave

import numpy as np

from . import music, sounds
from .synth import RATE

MOD_ASSETS = os.path.join("data", "mods", "core_2", "assets")


def write_ogg(signal, path, quality):
    pcm = (np.clip(np.asarray(signal, dtype=float), -1, 1) * 32767).astype("<i2")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "sound.wav")
        with wave.open(wav, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(pcm.tobytes())
        # a fixed stream serial number keeps the files identical from run to run
        subprocess.run(["oggenc", "-Q", "-q", str(quality), "-s", "1", "-o", path, wav], check=True)


def make_all(root):
    base = os.path.join(root, MOD_ASSETS)
    for relative, make in sounds.catalogue().items():
        write_ogg(sounds.finish(make(), relative), os.path.join(base, relative), 2)
    for relative, make in music.catalogue().items():
        write_ogg(make(), os.path.join(base, relative), 0)
