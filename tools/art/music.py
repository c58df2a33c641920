"""Short looping tunes: a chord progression on a soft pad, a bass line, a plucked or belled melody
drawn from the chords, and drums for the fights. Each tune is a few bars long and loops cleanly."""
import numpy as np

from .synth import (band, env, fade, loop_reverb, midi_freq, noise, normalise, place, pluck, samples, silence,
                    tone)

SCALES = {
    "major": [0, 2, 4, 5, 7, 9, 11], "minor": [0, 2, 3, 5, 7, 8, 10], "dorian": [0, 2, 3, 5, 7, 9, 10],
    "mixolydian": [0, 2, 4, 5, 7, 9, 10], "phrygian_dominant": [0, 1, 4, 5, 7, 8, 10],
    "lydian": [0, 2, 4, 6, 7, 9, 11], "pentatonic": [0, 2, 4, 7, 9], "pentatonic_minor": [0, 3, 5, 7, 10],
}


def degree_note(scale, root, degree):
    steps = SCALES[scale]
    octave, index = divmod(degree, len(steps))
    return root + 12 * octave + steps[index]


def chord(scale, root, degree):
    return [degree_note(scale, root, degree + k) for k in (0, 2, 4)]


def pad(midis, duration, brightness=0.2):
    n = samples(duration)
    out = silence(duration)
    for m in midis:
        f = midi_freq(m)
        for detune in (0.997, 1.003):
            out = out + tone(duration, f * detune, f * detune, ((1, 1.0), (2, brightness), (3, brightness / 3)))
    shape = np.minimum(1, np.minimum(np.arange(n) / samples(min(0.4, duration / 3)),
                                      (n - np.arange(n)) / samples(min(0.5, duration / 3))))
    return out * shape / (2 * len(midis))


def bass(midi, duration):
    n = samples(duration)
    f = midi_freq(midi)
    return tone(duration, f, f, ((1, 1.0), (2, 0.35))) * env(n, 0.01, duration * 0.6)


def bell(midi, duration):
    n = samples(duration)
    f = midi_freq(midi)
    return tone(duration, f, f, ((1, 1.0), (2.0, 0.4), (2.76, 0.25), (5.4, 0.1))) * env(n, 0.002, duration / 3)


def lead(midi, duration, seed):
    return pluck(midi_freq(midi), duration, seed, damping=0.997, brightness=0.6)


def kick(seed=1):
    n = samples(0.25)
    return tone(0.25, 120, 45) * env(n, 0.001, 0.08)


def snare(seed=2):
    n = samples(0.2)
    return band(noise(0.2, seed), 1200, 6000) * env(n, 0.001, 0.05) * 0.6 + tone(0.2, 190, 170) * env(n, 0.001, 0.04) * 0.4


def hat(seed=3):
    n = samples(0.06)
    return band(noise(0.06, seed), 6000, 10000) * env(n, 0.0005, 0.015) * 0.35


def drip(seed=4):
    n = samples(0.15)
    return tone(0.15, 1400, 2200) * env(n, 0.002, 0.03)


def compose(tempo, root, scale, progression, melody="pluck", beats=4, seed=1, drums=None, pad_level=0.5,
            melody_level=0.45, bass_level=0.5, density=0.6, octave=12, extra=None):
    beat = 60.0 / tempo
    bar = beat * beats
    total = bar * len(progression)
    out = silence(total)
    rng = np.random.default_rng(seed)
    last = 0
    for b, degree in enumerate(progression):
        start = b * bar
        notes = chord(scale, root, degree)
        place(out, pad(notes, bar + 0.1), start, pad_level)
        if bass_level:
            place(out, bass(notes[0] - 12, bar * 0.95), start, bass_level)
            place(out, bass(notes[0] - 12, beat * 0.9), start + beat * 2, bass_level * 0.6)
        if melody:
            step = beat / 2 if density > 0.7 else beat
            t = 0.0
            while t < bar - 1e-6:
                if rng.random() < density:
                    choice = rng.integers(-2, 3)
                    last = int(np.clip(last + choice, 0, 7))
                    midi = degree_note(scale, root + octave, degree + last)
                    length = step * (2 if rng.random() < 0.25 else 1)
                    voice = bell(midi, length * 2.5) if melody == "bell" else lead(midi, length * 2.5, seed + b * 31 + int(t * 8))
                    place(out, voice, start + t, melody_level)
                t += step
        if drums:
            for k in range(beats * 2):
                at = start + k * beat / 2
                if drums == "march" and k % 4 == 0:
                    place(out, kick(), at, 0.8)
                if drums == "march" and k % 4 == 2:
                    place(out, snare(seed + k), at, 0.6)
                if drums in ("march", "light"):
                    place(out, hat(seed + k), at, 0.5 if k % 2 else 0.3)
                if drums == "tribal" and k % 3 == 0:
                    place(out, kick(), at, 0.7)
                if drums == "tribal" and k % 8 == 5:
                    place(out, snare(seed + k), at, 0.4)
        if extra == "drips" and rng.random() < 0.8:
            place(out, drip(seed + b), start + rng.random() * bar, 0.25)
    wet = loop_reverb(np.asarray(out), length=1.6, decay=0.5, wet=0.3)
    return fade(normalise(wet, 0.8), 0.005, 0.005)


C3, D3, E3, F3, G3, A3, B3 = 48, 50, 52, 53, 55, 57, 59

# file name under assets/music -> the tune
TRACKS = {
    "intro_Tolvren2": dict(tempo=76, root=D3, scale="dorian", progression=[0, 6, 3, 0, 5, 6], seed=11),
    "theme": dict(tempo=92, root=C3, scale="major", progression=[0, 4, 5, 3, 0, 4], seed=12, drums="light"),
    "death": dict(tempo=56, root=A3 - 12, scale="minor", progression=[0, 5, 3, 4], seed=13, melody="bell",
                  density=0.4, bass_level=0.6),
    "level_up": dict(tempo=120, root=C3, scale="major", progression=[0, 4], seed=14, melody="bell", density=0.9),
    "biome_sea": dict(tempo=64, root=E3, scale="lydian", progression=[0, 1, 0, 4], seed=21, melody="bell", density=0.35),
    "biome_desert": dict(tempo=84, root=E3, scale="phrygian_dominant", progression=[0, 1, 0, 6], seed=22, drums="tribal"),
    "biome_savanna": dict(tempo=96, root=G3, scale="pentatonic", progression=[0, 3, 4, 0], seed=23, drums="light"),
    "biome_jungle": dict(tempo=100, root=A3 - 12, scale="pentatonic_minor", progression=[0, 2, 3, 0], seed=24,
                         drums="tribal"),
    "biome_plains": dict(tempo=88, root=G3, scale="major", progression=[0, 3, 4, 0, 5, 4], seed=25),
    "biome_forest": dict(tempo=76, root=E3, scale="dorian", progression=[0, 3, 0, 6, 5, 6], seed=26),
    "biome_swamp": dict(tempo=60, root=C3, scale="minor", progression=[0, 1, 0, 5], seed=27, density=0.35),
    "biome_hills": dict(tempo=90, root=D3, scale="mixolydian", progression=[0, 6, 3, 0], seed=28),
    "biome_mountain": dict(tempo=66, root=A3 - 12, scale="minor", progression=[0, 6, 5, 6], seed=29, melody="bell",
                           density=0.45),
    "biome_peaks": dict(tempo=58, root=F3, scale="lydian", progression=[0, 4, 1, 0], seed=30, melody="bell",
                        density=0.3, bass_level=0.3),
    "biome_boreal": dict(tempo=70, root=B3 - 12, scale="minor", progression=[0, 5, 2, 6], seed=31),
    "biome_tundra": dict(tempo=56, root=D3, scale="minor", progression=[0, 3, 0, 4], seed=32, melody="bell",
                         density=0.25, pad_level=0.6),
    "biome_snow": dict(tempo=62, root=G3, scale="pentatonic", progression=[0, 2, 3, 1], seed=33, melody="bell",
                       density=0.4),
    "location_settlement": dict(tempo=104, root=F3, scale="major", progression=[0, 3, 4, 0], seed=41, drums="light",
                                density=0.8),
    "location_dungeon": dict(tempo=58, root=C3, scale="phrygian_dominant", progression=[0, 1, 0, 1], seed=42,
                             density=0.3, melody="bell"),
    "location_cave": dict(tempo=60, root=D3, scale="minor", progression=[0, 0, 5, 0], seed=43, melody=None,
                          extra="drips"),
    "combat_1": dict(tempo=132, root=E3, scale="minor", progression=[0, 5, 6, 4], seed=51, drums="march",
                     density=0.85),
    "combat_2": dict(tempo=140, root=A3 - 12, scale="phrygian_dominant", progression=[0, 1, 6, 0], seed=52,
                     drums="march", density=0.9),
}

# Which tune plays in each biome (biome id -> tune).
BIOME_TRACKS = {
    1: "biome_sea", 2: "biome_sea", 3: "biome_sea", 4: "biome_desert", 6: "biome_savanna", 7: "biome_jungle",
    8: "biome_plains", 9: "biome_forest", 10: "biome_swamp", 12: "biome_hills", 13: "biome_mountain",
    14: "biome_peaks", 15: "biome_peaks", 16: "biome_boreal", 17: "biome_tundra", 18: "biome_snow",
}
GENERAL_TRACKS = {"main_menu": "intro_Tolvren2", "theme": "theme", "death": "death", "level_up": "level_up"}
# Location tunes: id, name, tune.
LOCATION_TRACKS = [(1, "Settlement", "location_settlement"), (2, "Dungeon", "location_dungeon"),
                   (3, "Cave", "location_cave")]
COMBAT_TRACKS = ["combat_1", "combat_2"]


def catalogue():
    return {f"music/{name}.ogg": (lambda spec=spec: compose(**spec)) for name, spec in TRACKS.items()}
