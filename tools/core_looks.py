"""How a mod's creatures and peoples are drawn on the map. A creature with a people wears the portrait its
people's parts compose; a creature without one is drawn by its own glyph, but only while no portrait part
fits it: the game composes a face for it from every part that fits a creature of no people, sex 0 and an
adult's life stage. A part listed for an entity replaces that entity's whole portrait with the part alone.
A glyph is a thin mark on the colour of the ground beneath it: in a ground's own colour it is not seen
there. A people whose description names a colour is drawn in it: its skin palettes and its creatures'
glyphs."""
import colorsys
import math
import re

LIFE_STAGES = {"kid": 0, "adult": 1, "middle_aged": 2, "elder": 3}
# Body, face, ears and nose: the palettes that give a portrait its skin.
SKIN_TYPES = {6, 9, 12, 23}
# How far, in red, green and blue together, a glyph's colour stands from a ground's to be seen on it.
GLYPH_CONTRAST = 40


def _hsv(rgb):
    return colorsys.rgb_to_hsv(*(c / 255 for c in rgb[:3]))


def _hue_between(low, high):
    return lambda rgb: _hsv(rgb)[1] > 0.2 and low <= _hsv(rgb)[0] * 360 <= high


COLOUR_WORDS = {
    "grey": lambda rgb: _hsv(rgb)[1] <= 0.25,
    "gray": lambda rgb: _hsv(rgb)[1] <= 0.25,
    "green": _hue_between(75, 165),
    "blue": _hue_between(190, 260),
}


def entries(restrictions, name):
    """The restriction objects the loader adds the part under: a missing, null or empty entry adds it once
    without restrictions."""
    found = restrictions.get(name)
    return found if isinstance(found, list) and found else [{}]


def fits(entry, race, subrace, sex):
    """Whether a part added under this restriction may be drawn for a new creature of that people, subpeople
    and sex (0 for a creature without a people's body), always at an adult's life stage."""
    stages = {LIFE_STAGES[a] for a in entry.get("ages") or [] if a in LIFE_STAGES}
    return (not entry.get("entities") and (not entry.get("races") or race in entry["races"])
            and (not entry.get("subraces") or subrace in entry["subraces"])
            and entry.get("sex", 0) in (0, sex) and (not stages or 1 in stages))


def race_of(definition):
    """The people a definition's creatures belong to; empty for none."""
    if "humanoid" not in definition.get("components", []):
        return ""
    humanoid = definition.get("humanoid")
    return str(humanoid.get("race", "")) if isinstance(humanoid, dict) else ""


def _creatures(entity_files):
    return [(o, d) for o, d in entity_files if "actor" in d.get("components", [])]


def _frames(definition):
    glyph = definition.get("glyph")
    frames = glyph.get("frames") if isinstance(glyph, dict) else None
    return frames if isinstance(frames, list) else []


def _colour(frame):
    c = frame.get("color") if isinstance(frame, dict) else None
    if isinstance(c, list) and len(c) >= 3 and all(isinstance(v, int) and 0 <= v <= 255 for v in c[:3]):
        return c[:3]
    return None


def _ground(definition):
    """The colour of a ground a creature may stand on; None for anything else."""
    components = definition.get("components", [])
    background = definition.get("background")
    if "background" not in components or "collidable" in components or not isinstance(background, dict):
        return None
    return _colour(background)


def creature_look_problems(entity_files, part_names, restrictions):
    """(file, text) for every creature that would not be drawn as its definition says."""
    problems = []
    creatures = _creatures(entity_files)
    # A creature of no people has no body and so sex 0; a body without a people draws a sex.
    peopleless = [d.get("id") for _, d in creatures if not race_of(d)]
    sexes = set()
    for _, d in creatures:
        if not race_of(d):
            sexes |= {0} if "humanoid" not in d.get("components", []) else {1, 2}
    for name in part_names:
        for entry in entries(restrictions, name):
            for entity in entry.get("entities") or []:
                problems.append(("portraits/restrictions.json",
                                 f"part {name!r} is listed for {entity}: a part listed for an entity is its whole "
                                 f"portrait, so it would be drawn as {name!r} alone"))
            if peopleless and any(fits(entry, "", "", s) for s in sexes):
                problems.append(("portraits/restrictions.json",
                                 f"part {name!r} fits creatures of no people: {peopleless[0]} and "
                                 f"{len(peopleless) - 1} more would wear a face of it instead of their glyphs"))
    grounds = [(d.get("id"), _ground(d)) for _, d in entity_files if _ground(d) is not None]
    for origin, d in creatures:
        if race_of(d):
            continue
        frames = _frames(d)
        for i, colour in enumerate(map(_colour, frames)):
            near = [(math.dist(colour, g), name) for name, g in grounds] if colour is not None else []
            if near and min(near)[0] < GLYPH_CONTRAST:
                problems.append((origin, f"glyph frame {i} is coloured {colour}, too near the ground {min(near)[1]} "
                                         f"({min(near)[0]:.0f} < {GLYPH_CONTRAST}): it is not seen standing there"))
        if "glyph" not in d.get("components", []) or not frames:
            problems.append((origin, "a creature of no people is drawn by its glyph, but it has no glyph frame"))
        for i, frame in enumerate(frames):
            index = frame.get("index") if isinstance(frame, dict) else None
            if not isinstance(index, int) or isinstance(index, bool) or index < 0:
                problems.append((origin, f"glyph frame {i} names no cell of the glyph sheet: {index!r}"))
            if _colour(frame) is None:
                problems.append((origin, f"glyph frame {i} needs a colour of three numbers from 0 to 255"))
    return problems


def people_colour_problems(races, entity_files, part_types, restrictions, palettes):
    """(file, text) for every people whose description names a colour that its skin or its creatures'
    glyphs do not show."""
    problems = []
    for race in races:
        rid = str(race.get("id"))
        words = {w.lower() for w in re.findall(r"[A-Za-z]+", race.get("description", ""))} & set(COLOUR_WORDS)
        for word in sorted(words):
            shows = COLOUR_WORDS[word]
            what = f"race {rid} ({race.get('name')}) is described as {word}"
            for name, part_type in part_types:
                if part_type not in SKIN_TYPES:
                    continue
                for entry in entries(restrictions, name):
                    if entry.get("entities") or (entry.get("races") and rid not in entry["races"]):
                        continue
                    wrong = [c for c in palettes.get(entry.get("colors"), []) or [] if not shows(c)]
                    if wrong:
                        problems.append(("portraits/restrictions.json",
                                         f"{what}, but part {name!r} gives it the skin colour {wrong[0]}"))
            for origin, d in _creatures(entity_files):
                if race_of(d) != rid:
                    continue
                wrong = [c for c in map(_colour, _frames(d)) if c is not None and not shows(c)]
                if wrong:
                    problems.append((origin, f"{what}, but its glyph is coloured {wrong[0]}"))
    return problems
