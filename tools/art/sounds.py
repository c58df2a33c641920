"""Sound effects: one recipe per sound, and the tables that say which sound plays for which key of
"assets.json". Files live under assets/sounds/<group>/<name>.ogg."""
import numpy as np

from .synth import band, env, fade, grains, noise, normalise, note, place, reverb, samples, silence, tone

# --- building blocks ----------------------------------------------------------------------------


def thud(duration=0.18, pitch=110, seed=1, body=0.8):
    n = samples(duration)
    low = tone(duration, pitch, pitch * 0.55, ((1, 1.0), (2, 0.3))) * env(n, 0.002, duration / 4)
    knock = band(noise(duration, seed), 80, 900) * env(n, 0.001, duration / 8)
    return body * low + (1 - body) * knock


def click(pitch=2200, duration=0.04, seed=2):
    n = samples(duration)
    return band(noise(duration, seed), pitch * 0.5, pitch * 2.5) * env(n, 0.0005, duration / 6)


def clank(base=620, duration=0.5, seed=3):
    """Struck metal: inharmonic partials that ring and fade."""
    n = samples(duration)
    partials = ((1, 1.0), (1.83, 0.7), (2.91, 0.5), (4.07, 0.3))
    ring = tone(duration, base, base * 0.99, partials) * env(n, 0.001, duration / 5)
    return ring + 0.6 * click(base * 3, 0.03, seed)


def rustle(duration=0.3, low=1200, high=6000, seed=4):
    n = samples(duration)
    wobble = 0.6 + 0.4 * np.sin(np.linspace(0, 9, n) + seed)
    return band(noise(duration, seed), low, high) * env(n, duration / 4, duration / 3) * wobble


def whoosh(duration=0.3, low=300, high=2500, seed=5):
    n = samples(duration)
    body = band(noise(duration, seed), low, high)
    shape = np.sin(np.linspace(0, np.pi, n)) ** 2
    return body * shape


def chime(freqs, spacing=0.09, ring=0.6, bright=True):
    total = spacing * len(freqs) + ring
    out = silence(total)
    for i, f in enumerate(freqs):
        partials = ((1, 1.0), (2, 0.35), (3, 0.12)) if bright else ((1, 1.0), (2, 0.15))
        n = samples(ring)
        place(out, tone(ring, f, f, partials) * env(n, 0.002, ring / 3), i * spacing)
    return reverb(out, 0.8, 0.3, 0.2)


def creak(duration=0.5, start=180, end=260, seed=6):
    n = samples(duration)
    saw = tone(duration, start, end, ((1, 1.0), (2, 0.6), (3, 0.4), (4, 0.3)), vibrato=0.04, vib_rate=23)
    grit = band(noise(duration, seed), 400, 2500) * 0.3
    return (saw + grit) * env(n, duration / 5, duration / 2.5)


def gulp(pitch=220, seed=7):
    out = silence(0.35)
    for i, at in enumerate((0.0, 0.16)):
        n = samples(0.12)
        place(out, tone(0.12, pitch * (1 - 0.1 * i), pitch * 0.6) * env(n, 0.005, 0.04), at)
    return out + 0.15 * band(noise(0.35, seed), 300, 1500) * env(samples(0.35), 0.01, 0.1)


def crunch(duration=0.25, seed=8, count=14, low=900, high=5000):
    return grains(duration, count, low, high, seed)


# --- recipes by name ----------------------------------------------------------------------------


def footstep(surface, variant):
    seed = 100 + variant * 17 + hash_name(surface)
    if surface == "grass":
        return rustle(0.14, 2000, 7000, seed) * 0.7 + 0.3 * thud(0.1, 90, seed)
    if surface == "dirt":
        return thud(0.12, 95 + variant * 8, seed, 0.5)
    if surface == "wood":
        n = samples(0.16)
        return tone(0.16, 190 + variant * 12, 170, ((1, 1.0), (2.4, 0.5), (3.9, 0.25))) * env(n, 0.001, 0.03) \
            + 0.4 * click(1800, 0.03, seed)
    if surface == "stone":
        return click(2600 + variant * 200, 0.05, seed) + 0.5 * thud(0.08, 140, seed, 0.3)
    if surface == "water":
        n = samples(0.28)
        splash = band(noise(0.28, seed), 500, 4000) * env(n, 0.01, 0.08)
        bubble = tone(0.1, 600 + variant * 80, 1100) * env(samples(0.1), 0.002, 0.03)
        return place(splash, bubble, 0.04, 0.4)
    if surface == "sand":
        return crunch(0.16, seed, 12, 1500, 6000) * 0.8
    if surface == "mud":
        n = samples(0.22)
        squelch = band(noise(0.22, seed), 100, 800) * env(n, 0.01, 0.06)
        return squelch + 0.5 * tone(0.22, 150, 70) * env(n, 0.005, 0.05)
    if surface == "ice":
        n = samples(0.3)
        return click(4000, 0.03, seed) + 0.3 * tone(0.3, 2600 + variant * 150, 2550) * env(n, 0.001, 0.07)
    if surface == "snow":
        return crunch(0.2, seed, 18, 700, 3000)
    if surface == "mist":
        return rustle(0.3, 1000, 3000, seed) * 0.5
    raise KeyError(surface)


def hash_name(name):
    value = 0
    for ch in name:
        value = (value * 31 + ord(ch)) % 9973
    return value


def screen_sound(name):
    closing = name.startswith("close")
    kind = name.split("_", 1)[1]
    seed = hash_name(name)
    if kind == "backpack":
        out = rustle(0.25, 1200, 5000, seed)
        place(out, click(1500, 0.04, seed), 0.18 if not closing else 0.02, 0.8)
    elif kind == "journal":
        out = whoosh(0.22, 1500, 6000, seed) * 0.7
        place(out, click(3000, 0.02, seed), 0.15, 0.4)
    elif kind == "map":
        out = rustle(0.4, 800, 5000, seed)
    else:  # crafting
        out = silence(0.3)
        place(out, clank(900, 0.25, seed), 0.0, 0.6)
        place(out, clank(1200, 0.2, seed + 1), 0.1, 0.4)
    if closing:
        out = out[::-1] * 0.9
    return out


def equipment_sound(group, kind, variant):
    seed = hash_name(group + kind) + variant * 13
    pitch = {"equip": 1.0, "pickup": 1.15, "drop": 0.8}.get(group, 1.0) * (1 + 0.05 * variant)
    if kind == "armor":
        out = clank(520 * pitch, 0.35, seed) * 0.7
        if group == "drop":
            out = out + thud(0.35, 90, seed)
        return out
    if kind == "cloth":
        return rustle(0.22, 900, 4500, seed) + (0.5 * thud(0.22, 100, seed, 0.3) if group == "drop" else 0)
    if kind == "weapon":
        n = samples(0.45)
        shing = band(noise(0.45, seed), 3000, 9000) * env(n, 0.05, 0.1) * 0.5
        ring = tone(0.45, 2100 * pitch, 2050 * pitch, ((1, 1.0), (2.76, 0.4))) * env(n, 0.02, 0.12) * 0.4
        out = shing + ring
        if group == "drop":
            out = clank(700 * pitch, 0.45, seed) * 0.6 + thud(0.45, 100, seed) * 0.5
        return out
    if kind == "other":
        return thud(0.18, 120 * pitch, seed, 0.5)
    if kind == "eat":
        return crunch(0.35, seed, 20, 800, 4000)
    if kind == "drink":
        return gulp(230 + 20 * variant, seed)
    if kind == "eat_resource":
        return crunch(0.3, seed, 14, 500, 2500)
    raise KeyError(kind)


def ui_sound(name, variant):
    if name == "button_click":
        n = samples(0.05)
        return tone(0.05, 1400 + variant * 120, 1100) * env(n, 0.001, 0.012) + 0.3 * click(3000, 0.02, 9)
    if name == "tab_change":
        out = silence(0.14)
        for i, f in enumerate((880, 1320)):
            n = samples(0.06)
            place(out, tone(0.06, f * (1 + 0.03 * variant), f, ((1, 1.0), (2, 0.2))) * env(n, 0.001, 0.02), i * 0.05)
        return out
    raise KeyError(name)


def event_sound(name):
    seed = hash_name(name)
    if name == "blood_drink":
        return gulp(160, seed) + 0.3 * band(noise(0.35, seed), 200, 900) * env(samples(0.35), 0.02, 0.1)
    if name == "levelup":
        return chime([note(n) for n in ("C5", "E5", "G5", "C6")], 0.08, 0.8)
    if name == "death":
        n = samples(1.6)
        drone = tone(1.6, 220, 82, ((1, 1.0), (1.5, 0.5), (2, 0.3))) * env(n, 0.05, 0.6)
        return reverb(drone + thud(1.6, 70, seed), 1.5, 0.6, 0.35)
    if name == "rest":
        return chime([note("G4"), note("B4"), note("D5")], 0.0, 1.4, bright=False) * 0.7
    if name == "sleep":
        return chime([note("E5"), note("C5"), note("A4")], 0.3, 1.0, bright=False) * 0.7
    if name == "craft":
        out = silence(0.7)
        for i in range(3):
            place(out, clank(700 + i * 40, 0.25, seed + i), i * 0.2, 0.8)
        return out
    if name == "recipe_gain":
        return chime([note("A5"), note("E6")], 0.12, 0.9)
    if name == "salvage":
        out = clank(480, 0.4, seed)
        return place(out, crunch(0.3, seed, 20, 300, 2000), 0.1, 0.7)
    if name == "arrow_break":
        return click(1800, 0.06, seed) * 1.2 + 0.4 * click(900, 0.08, seed + 1)
    if name == "tutorial_ping":
        return chime([note("B5")], 0, 0.9)
    if name == "clean_up":
        out = silence(0.6)
        for i in range(3):
            place(out, whoosh(0.18, 2000, 7000, seed + i), i * 0.18, 0.7)
        return out
    if name == "drag":
        n = samples(0.8)
        return band(noise(0.8, seed), 150, 1200) * env(n, 0.1, 0.4) * (0.7 + 0.3 * np.sin(np.linspace(0, 30, n)))
    if name == "open_door":
        out = creak(0.6, 170, 260, seed)
        return place(out, thud(0.2, 100, seed, 0.5), 0.5, 0.5)
    if name == "close_door":
        out = thud(0.3, 85, seed, 0.6)
        return place(out, click(1500, 0.04, seed), 0.12, 0.6)
    if name == "break":
        n = samples(0.6)
        crash = band(noise(0.6, seed), 300, 6000) * env(n, 0.001, 0.12)
        return crash + crunch(0.6, seed, 25, 1000, 6000) * 0.5 + thud(0.6, 80, seed) * 0.5
    if name == "rest_burn":
        return crunch(1.0, seed, 30, 1500, 6000) * 0.6 + 0.3 * band(noise(1.0, seed), 100, 400)
    if name == "location_discovery":
        return chime([note(n) for n in ("D5", "F5", "A5", "D6")], 0.12, 1.0)
    if name == "location_found":
        return chime([note("G5"), note("D6")], 0.15, 1.1)
    if name == "trade":
        out = silence(0.6)
        rng = np.random.default_rng(seed)
        for i in range(6):
            f = rng.uniform(3200, 5200)
            n = samples(0.2)
            place(out, tone(0.2, f, f, ((1, 1.0), (1.6, 0.4))) * env(n, 0.001, 0.05), i * 0.06, 0.5)
        return out
    if name == "build":
        out = silence(0.7)
        for i in range(2):
            place(out, thud(0.25, 160, seed + i, 0.3) + 0.5 * click(1200, 0.03, seed), i * 0.28)
        return out
    if name == "open_chest":
        out = creak(0.4, 220, 300, seed)
        return place(out, click(1800, 0.04, seed), 0.0, 0.8)
    if name == "close_chest":
        return thud(0.3, 100, seed, 0.5) + 0.4 * click(1600, 0.03, seed)
    if name in ("fill", "clear_container"):
        n = samples(0.9)
        rising = name == "fill"
        centre = np.linspace(600, 1600, n) if rising else np.linspace(1400, 500, n)
        water = band(noise(0.9, seed), 400, 3000) * env(n, 0.05, 0.5)
        return water * (0.7 + 0.3 * np.sin(np.cumsum(centre) / 22050 * 2 * np.pi * 0.01))
    if name == "climb":
        out = silence(0.7)
        for i in range(3):
            place(out, rustle(0.15, 1000, 4000, seed + i) + 0.3 * thud(0.15, 130, seed), i * 0.2)
        return out
    if name == "jump_down":
        return place(whoosh(0.5, 300, 2000, seed) * 0.4, thud(0.3, 80, seed, 0.7), 0.2)
    if name == "throw":
        return whoosh(0.35, 600, 3000, seed)
    if name == "pass_wall":
        out = whoosh(0.6, 300, 1500, seed) * 0.6
        return out + 0.3 * tone(0.6, 600, 900, ((1, 1.0), (1.5, 0.5))) * env(samples(0.6), 0.2, 0.2)
    if name == "crime":
        out = silence(0.8)
        for i, f in enumerate((880, 660, 880, 660)):
            place(out, tone(0.18, f, f, ((1, 1.0), (3, 0.3))) * env(samples(0.18), 0.005, 0.1), i * 0.19, 0.6)
        return out
    if name == "no_stamina":
        n = samples(0.5)
        return band(noise(0.5, seed), 300, 1500) * env(n, 0.1, 0.15) * 0.7
    if name == "build_place":
        return thud(0.25, 130, seed, 0.5) + 0.3 * click(2000, 0.03, seed)
    if name == "sea_travel":
        n = samples(2.0)
        swell = np.sin(np.linspace(0, np.pi * 2, n)) ** 2
        return band(noise(2.0, seed), 150, 2000) * swell * env(n, 0.3, 1.2)
    raise KeyError(name)


def combat_sound(name):
    seed = hash_name(name)
    if name == "swing":
        return whoosh(0.25, 500, 3500, seed)
    if name == "miss":
        return whoosh(0.3, 300, 2000, seed) * 0.7
    if name == "hit_blade":
        return click(3000, 0.05, seed) + 0.6 * thud(0.18, 150, seed, 0.3) + 0.3 * band(noise(0.2, seed), 2000, 6000) * env(samples(0.2), 0.001, 0.05)
    if name == "hit_blunt":
        return thud(0.25, 90, seed, 0.6) * 1.2
    if name == "hit_pierce":
        return click(2200, 0.04, seed) + 0.5 * thud(0.12, 180, seed, 0.3)
    if name == "critical":
        return thud(0.3, 70, seed, 0.6) + clank(900, 0.3, seed) * 0.5
    if name == "block":
        return clank(450, 0.35, seed) + 0.5 * thud(0.3, 110, seed)
    if name == "parry":
        return clank(1300, 0.5, seed)
    if name == "arrow_shot":
        out = tone(0.15, 180, 120) * env(samples(0.15), 0.001, 0.03)
        return place(out * 0.6, whoosh(0.25, 1500, 6000, seed) * 0.5, 0.0)
    if name == "bolt_shot":
        return click(900, 0.05, seed) + place(silence(0.3), whoosh(0.25, 1000, 4000, seed) * 0.5, 0.03)
    if name == "fire_cast":
        return whoosh(0.5, 200, 1800, seed) + crunch(0.5, seed, 16, 2000, 6000) * 0.3
    if name == "fire_hit":
        n = samples(0.6)
        return band(noise(0.6, seed), 100, 2500) * env(n, 0.005, 0.18) + crunch(0.6, seed, 20, 2000, 7000) * 0.3
    if name == "frost_cast":
        return chime([note("E6"), note("B6"), note("F#6")], 0.05, 0.5) * 0.7 + whoosh(0.5, 3000, 8000, seed) * 0.3
    if name == "frost_hit":
        return click(5000, 0.05, seed) + crunch(0.4, seed, 16, 3000, 9000) * 0.7
    if name == "storm_cast":
        n = samples(0.5)
        buzz = tone(0.5, 110, 150, ((1, 1.0), (3, 0.5), (5, 0.3), (7, 0.2))) * env(n, 0.05, 0.2)
        return buzz * (0.6 + 0.4 * np.sign(np.sin(np.linspace(0, 90, n))))
    if name == "storm_hit":
        n = samples(0.9)
        crack = band(noise(0.9, seed), 500, 8000) * env(n, 0.0005, 0.05)
        return crack + 0.6 * band(noise(0.9, seed + 1), 40, 300) * env(n, 0.02, 0.35)
    if name == "poison":
        out = silence(0.6)
        for i in range(5):
            place(out, tone(0.08, 300 + i * 70, 500 + i * 60) * env(samples(0.08), 0.003, 0.03), i * 0.09, 0.6)
        return out
    if name == "acid":
        return band(noise(0.7, seed), 2000, 8000) * env(samples(0.7), 0.02, 0.3) * 0.8
    if name == "holy":
        return chime([note("C6"), note("G6"), note("C7")], 0.0, 1.2)
    if name == "death_magic":
        n = samples(0.9)
        return tone(0.9, 180, 60, ((1, 1.0), (1.41, 0.6))) * env(n, 0.1, 0.35) + whoosh(0.9, 100, 800, seed) * 0.4
    if name == "heal":
        return chime([note("F5"), note("A5"), note("C6"), note("F6")], 0.07, 0.9) * 0.8
    if name == "buff":
        return chime([note("G5"), note("D6")], 0.08, 0.6) * 0.8
    if name == "debuff":
        return chime([note("D5"), note("Ab4")], 0.1, 0.6, bright=False)
    if name == "summon":
        n = samples(1.0)
        return tone(1.0, 150, 600, ((1, 1.0), (2, 0.4))) * env(n, 0.3, 0.3) * 0.7 + whoosh(1.0, 200, 2000, seed) * 0.4
    if name == "teleport":
        n = samples(0.6)
        return tone(0.6, 400, 2400, ((1, 1.0), (1.5, 0.5))) * env(n, 0.02, 0.2) * 0.7
    if name == "explosion":
        n = samples(1.4)
        return band(noise(1.4, seed), 30, 1500) * env(n, 0.002, 0.35) + thud(1.4, 55, seed) * 0.8
    if name == "spell":
        return whoosh(0.4, 600, 3000, seed) * 0.6 + chime([note("A5")], 0, 0.4) * 0.4
    if name in ("growl", "roar", "hiss", "howl", "squeak", "buzz", "bark", "screech", "groan"):
        return creature_sound(name, seed)
    if name == "splash":
        return footstep("water", 2) * 1.3
    if name == "stomp":
        return thud(0.4, 60, seed, 0.7) * 1.3
    if name == "crack":
        return click(1500, 0.08, seed) * 1.3
    if name == "bite":
        return crunch(0.15, seed, 6, 600, 3000) + thud(0.15, 160, seed, 0.3)
    if name == "claw":
        out = silence(0.3)
        for i in range(3):
            place(out, band(noise(0.08, seed + i), 2500, 8000) * env(samples(0.08), 0.002, 0.02), i * 0.05, 0.7)
        return out
    if name == "trap_snap":
        return clank(800, 0.3, seed) + click(2500, 0.04, seed)
    raise KeyError(name)


def creature_sound(name, seed):
    n_dur = {"growl": 0.8, "roar": 1.2, "hiss": 0.7, "howl": 1.6, "squeak": 0.25, "buzz": 0.8, "bark": 0.25,
             "screech": 0.6, "groan": 1.0}[name]
    n = samples(n_dur)
    if name == "hiss":
        return band(noise(n_dur, seed), 3000, 9000) * env(n, 0.05, 0.3)
    if name == "buzz":
        return tone(n_dur, 190, 200, ((1, 1.0), (2, 0.6), (3, 0.5), (4, 0.3)), vibrato=0.03, vib_rate=11) * env(n, 0.05, 0.4)
    if name == "squeak":
        return tone(n_dur, 2400, 3200) * env(n, 0.005, 0.06)
    start, end = {"growl": (90, 70), "roar": (140, 80), "howl": (420, 520), "bark": (420, 300),
                  "screech": (1200, 800), "groan": (110, 85)}[name]
    voice = tone(n_dur, start, end, ((1, 1.0), (2, 0.7), (3, 0.5), (4, 0.3), (5, 0.2)), vibrato=0.02, vib_rate=6)
    rough = band(noise(n_dur, seed), 100, 2000) * (0.5 if name in ("growl", "roar") else 0.15)
    shape = env(n, n_dur * 0.2, n_dur * 0.4) if name != "bark" else env(n, 0.01, 0.06)
    if name == "howl":
        shape = np.sin(np.linspace(0, np.pi, n)) ** 0.7
    return (voice + rough) * shape


def extra_sound(name):
    """Sounds that mod data names by path: production actions and world events."""
    seed = hash_name(name)
    if name == "chop":
        return thud(0.3, 140, seed, 0.4) + click(1600, 0.05, seed)
    if name == "mine":
        return clank(1500, 0.4, seed) * 0.7 + crunch(0.4, seed, 10, 800, 3000) * 0.4
    if name == "fish":
        return footstep("water", 1) + place(silence(0.6), whoosh(0.3, 800, 3000, seed) * 0.5, 0.2)
    if name == "hammer":
        return event_sound("craft")
    if name == "saw":
        out = silence(0.9)
        for i in range(4):
            place(out, band(noise(0.2, seed + i), 1500 + 300 * (i % 2), 5000) * np.sin(np.linspace(0, np.pi, samples(0.2))), i * 0.22)
        return out
    if name == "sew":
        return rustle(0.5, 2500, 7000, seed) * 0.6
    if name == "cook":
        return crunch(1.0, seed, 60, 2500, 8000) * 0.5 + band(noise(1.0, seed), 1000, 5000) * 0.2
    if name == "pour":
        return event_sound("fill")
    if name == "dig":
        return crunch(0.4, seed, 20, 300, 2500) + thud(0.4, 100, seed, 0.4)
    if name == "harvest":
        return rustle(0.4, 1500, 6000, seed) + click(2500, 0.03, seed) * 0.5
    if name == "thunder":
        return combat_sound("storm_hit") * 0.6 + band(noise(2.5, seed), 30, 200) * env(samples(2.5), 0.2, 0.9)
    if name == "wind":
        n = samples(3.0)
        return band(noise(3.0, seed), 200, 1200) * (np.sin(np.linspace(0, np.pi, n)) ** 2)
    if name == "bell":
        return chime([note("C4")], 0, 2.5, bright=True)
    if name == "horn":
        n = samples(1.5)
        return tone(1.5, note("D3"), note("D3"), ((1, 1.0), (2, 0.7), (3, 0.5), (4, 0.3))) * env(n, 0.15, 0.6, 0.5)
    if name == "rain":
        return crunch(3.0, seed, 400, 3000, 9000) * 0.6
    raise KeyError(name)


WALK_SURFACES = ["grass", "dirt", "wood", "stone", "water", "sand", "mud", "ice", "snow", "mist"]
WALK_VARIANTS = 3
SCREENS = ["open_backpack", "close_backpack", "open_journal", "close_journal", "open_map", "close_map",
           "open_crafting", "close_crafting"]
EQUIPMENT = {
    "equip": ["armor", "cloth", "weapon"],
    "drop": ["armor", "cloth", "weapon", "other"],
    "pickup": ["armor", "cloth", "weapon", "other"],
    "food": ["eat", "drink", "eat_resource"],
}
EQUIPMENT_VARIANTS = 2
UI = {"button_click": 2, "tab_change": 1}
EVENTS = ["blood_drink", "levelup", "death", "rest", "sleep", "craft", "recipe_gain", "salvage", "arrow_break",
          "tutorial_ping", "clean_up", "drag", "open_door", "close_door", "break", "rest_burn",
          "location_discovery", "location_found", "trade", "build", "open_chest", "close_chest", "fill",
          "clear_container", "climb", "jump_down", "throw", "pass_wall", "crime", "no_stamina", "build_place",
          "sea_travel"]
# Named combat sounds: id (what animations name in "sound" "id"), shown name.
COMBAT = [
    ("swing", "Swing"), ("miss", "Miss"), ("hit_blade", "Blade hit"), ("hit_blunt", "Blunt hit"),
    ("hit_pierce", "Piercing hit"), ("critical", "Critical hit"), ("block", "Block"), ("parry", "Parry"),
    ("arrow_shot", "Arrow shot"), ("bolt_shot", "Bolt shot"), ("fire_cast", "Fire cast"), ("fire_hit", "Fire hit"),
    ("frost_cast", "Frost cast"), ("frost_hit", "Frost hit"), ("storm_cast", "Storm cast"),
    ("storm_hit", "Storm hit"), ("poison", "Poison"), ("acid", "Acid"), ("holy", "Holy"),
    ("death_magic", "Death magic"), ("heal", "Heal"), ("buff", "Blessing"), ("debuff", "Hex"),
    ("summon", "Summon"), ("teleport", "Teleport"), ("explosion", "Explosion"), ("spell", "Spell"),
    ("growl", "Growl"), ("roar", "Roar"), ("hiss", "Hiss"), ("howl", "Howl"), ("squeak", "Squeak"),
    ("buzz", "Buzz"), ("bark", "Bark"), ("screech", "Screech"), ("groan", "Groan"), ("splash", "Splash"),
    ("stomp", "Stomp"), ("crack", "Crack"), ("bite", "Bite"), ("claw", "Claw"), ("trap_snap", "Trap snap"),
]
EXTRAS = ["chop", "mine", "fish", "hammer", "saw", "sew", "cook", "pour", "dig", "harvest", "thunder", "wind",
          "bell", "horn", "rain"]


def catalogue():
    """Every sound file: relative path under assets/ and a function that makes it."""
    files = {}
    for surface in WALK_SURFACES:
        for v in range(WALK_VARIANTS):
            files[f"sounds/walk/{surface}_{v + 1}.ogg"] = (lambda s=surface, v=v: footstep(s, v))
    for name in SCREENS:
        files[f"sounds/screens/{name}.ogg"] = (lambda n=name: screen_sound(n))
    for group, kinds in EQUIPMENT.items():
        for kind in kinds:
            for v in range(EQUIPMENT_VARIANTS):
                files[f"sounds/items/{group}_{kind}_{v + 1}.ogg"] = (lambda g=group, k=kind, v=v: equipment_sound(g, k, v))
    for name, count in UI.items():
        for v in range(count):
            files[f"sounds/ui/{name}_{v + 1}.ogg"] = (lambda n=name, v=v: ui_sound(n, v))
    for name in EVENTS:
        files[f"sounds/events/{name}.ogg"] = (lambda n=name: event_sound(n))
    for name, _ in COMBAT:
        files[f"sounds/combat/{name}.ogg"] = (lambda n=name: combat_sound(n))
    for name in EXTRAS:
        files[f"sounds/world/{name}.ogg"] = (lambda n=name: extra_sound(n))
    return files


# Peak level per group, so footsteps sit under interface sounds and those under events and fights.
LEVELS = {"walk": 0.45, "screens": 0.6, "items": 0.65, "ui": 0.55, "events": 0.8, "combat": 0.85, "world": 0.75}


def finish(signal, relative_path):
    """Scale a sound to its group's level and fade its ends so every file starts and ends at rest."""
    group = relative_path.split("/")[1]
    return fade(normalise(np.nan_to_num(np.asarray(signal)), LEVELS[group]), 0.001, 0.02)

