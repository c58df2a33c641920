"""World map sheets (ground tiles, roads, rivers, overlays, locations), buildings and map transitions."""
import math

import numpy as np
from PIL import Image

from . import catalog
from .paint import INK, Canvas, Sheet, outlined, shade

BIOME_COLOURS = {
    "shallow_ocean": (72, 150, 190), "ocean": (42, 102, 164), "deep_ocean": (26, 62, 124),
    "desert": (222, 196, 132), "savanna": (190, 174, 94), "tropical_rainforest": (44, 118, 62),
    "grasslands": (112, 168, 80), "forest": (64, 126, 62), "swamp": (82, 104, 72),
    "low_mountain": (128, 146, 92), "mountain": (132, 126, 118), "high_mountain": (152, 148, 146),
    "peak": (222, 226, 234), "boreal_forest": (72, 108, 82), "tundra": (150, 158, 130), "snow": (236, 240, 246),
}
WATER = (58, 128, 196)
ROAD = (150, 112, 70)


def _seed(*parts):
    """A stable seed from strings and numbers (Python's hash of strings changes between runs)."""
    value = 17
    for part in parts:
        for ch in str(part):
            value = (value * 131 + ord(ch)) % (2 ** 32)
    return value


def _noise(size, seed, scale=4):
    """Smooth value noise in 0..1, size x size."""
    rng = np.random.default_rng(seed)
    coarse = rng.random((size // scale + 2, size // scale + 2))
    image = Image.fromarray((coarse * 255).astype(np.uint8)).resize((size + 2 * scale, size + 2 * scale), Image.BICUBIC)
    arr = np.asarray(image, dtype=np.float32)[scale:scale + size, scale:scale + size] / 255.0
    return arr


def ground(biome, variant, size=32):
    base = np.array(BIOME_COLOURS[biome], dtype=np.float32)
    seed = _seed(biome, variant)
    n = _noise(size, seed, 8) * 0.6 + _noise(size, seed + 1, 3) * 0.4
    rng = np.random.default_rng(seed + 2)
    speck = rng.random((size, size))
    shade_map = (n - 0.5) * 0.22
    rgb = base[None, None, :] * (1 + shade_map[:, :, None])
    yy, xx = np.mgrid[0:size, 0:size]
    if "ocean" in biome:
        waves = np.sin((xx * 0.5 + yy * 1.3 + variant * 3) * 0.9 + n * 4) > 0.93
        rgb[waves] = rgb[waves] * 0.6 + 255 * 0.4
    elif biome in ("desert",):
        dunes = np.sin(yy * 0.55 + np.sin(xx * 0.25 + variant) * 2.2) > 0.8
        rgb[dunes] *= 0.88
    elif biome in ("grasslands", "savanna", "tundra", "low_mountain"):
        blades = speck > 0.93
        rgb[blades] *= 1.18
        dark = speck < 0.05
        rgb[dark] *= 0.8
    elif biome in ("forest", "tropical_rainforest", "boreal_forest", "swamp"):
        dark = speck < 0.12
        rgb[dark] *= 0.78
        if biome == "swamp":
            pools = n > 0.68
            rgb[pools] = rgb[pools] * 0.3 + np.array((60, 96, 110)) * 0.7
    elif biome in ("mountain", "high_mountain"):
        cracks = (np.abs(np.sin(xx * 0.4 - yy * 0.7 + n * 6)) < 0.07)
        rgb[cracks] *= 0.75
    elif biome in ("snow", "peak"):
        sparkle = speck > 0.985
        rgb[sparkle] = 255
    rgb = np.clip(rgb, 0, 255).astype(np.uint8)
    alpha = np.full((size, size, 1), 255, dtype=np.uint8)
    return Image.fromarray(np.concatenate([rgb, alpha], axis=2), "RGBA")


SIDES = {"n": (16, 0), "s": (16, 32), "e": (32, 16), "w": (0, 16)}


def path_piece(directions, colour, width, edge):
    """A road or river leaving the tile's centre by each named side."""
    c = Canvas(32, 32)
    for layer, (col, w) in enumerate(((edge, width + 2), (colour, width))):
        for d in directions:
            x, y = SIDES[d]
            c.line([(16, 16), (x, y)], col, w)
        c.circle(16, 16, w / 2, col)
    return c.finish()


def world_extra(name):
    if name == "lake":
        image = ground("grasslands", 9)
        c = Canvas(32, 32)
        c.ellipse(16, 16, 11, 8, WATER)
        c.ellipse(13, 14, 4, 1.5, (150, 200, 240))
        image.alpha_composite(c.finish())
        return image
    if name == "coast sand":
        return ground("desert", 7)
    if name == "farmland":
        image = ground("grasslands", 8)
        c = Canvas(32, 32)
        for y in range(2, 32, 6):
            c.rect(2, y, 30, y + 3, (150, 120, 60))
        image.alpha_composite(c.finish())
        return image
    if name == "ruined land":
        image = ground("tundra", 8)
        c = Canvas(32, 32)
        for x, y in ((8, 10), (20, 8), (14, 22), (25, 20)):
            c.rect(x, y, x + 4, y + 3, (110, 104, 98))
        image.alpha_composite(c.finish())
        return image
    if name == "lava field":
        image = ground("mountain", 9)
        c = Canvas(32, 32)
        c.line([(0, 12), (10, 16), (18, 10), (32, 14)], (240, 110, 30), 2)
        c.line([(4, 28), (14, 22), (26, 26)], (240, 150, 40), 1.6)
        image.alpha_composite(c.finish())
        return image
    if name == "oasis":
        image = ground("desert", 8)
        c = Canvas(32, 32)
        c.ellipse(16, 18, 8, 5, WATER)
        for x in (8, 24):
            c.circle(x, 12, 4, (60, 140, 60))
        image.alpha_composite(c.finish())
        return image
    if name == "marsh pool":
        image = ground("swamp", 8)
        c = Canvas(32, 32)
        c.ellipse(16, 16, 10, 7, (60, 96, 110))
        image.alpha_composite(c.finish())
        return image
    if name == "glacier":
        image = ground("snow", 8)
        c = Canvas(32, 32)
        c.line([(4, 8), (14, 14), (28, 10)], (170, 200, 230), 1.2)
        c.line([(6, 24), (18, 20), (26, 27)], (170, 200, 230), 1.2)
        image.alpha_composite(c.finish())
        return image
    raise KeyError(name)


def world_tiles():
    sheet = Sheet("world_tiles")
    for slot, (_, biome) in enumerate(catalog.WORLD_BIOMES):
        for v in range(catalog.WORLD_VARIANTS):
            sheet.put(slot * catalog.WORLD_VARIANTS + v, ground(biome, v))
    for i, d in enumerate(catalog.WORLD_DIRECTIONS):
        sheet.put(catalog.WORLD_ROAD_FIRST + i, path_piece(d, ROAD, 4, (96, 70, 44)))
        sheet.put(catalog.WORLD_RIVER_FIRST + i, path_piece(d, WATER, 5, (34, 84, 140)))
    for i, name in enumerate(catalog.WORLD_EXTRAS):
        sheet.put(catalog.WORLD_EXTRAS_FIRST + i, world_extra(name))
    for i, name in enumerate(catalog.WORLD_CARAVANS):
        sheet.put(catalog.WORLD_CARAVANS_FIRST + i, caravan(name))
    return sheet.image


def _beast(c, x, y, hide, long_ears=False, horns=False):
    """A four-legged animal facing left, its back at height y, its rump at x."""
    legs = shade(hide, -0.35)
    for lx in (x - 11, x - 9, x - 3, x - 1):
        c.rect(lx, y + 4, lx + 1.6, y + 10, legs)
    c.ellipse(x - 6, y + 3.5, 6.5, 3.8, hide)
    c.poly([(x - 11, y + 3), (x - 14, y - 1), (x - 17, y + 2), (x - 16, y + 4), (x - 12, y + 6)], hide)
    c.circle(x - 16.2, y + 2.4, 0.6, INK)
    if long_ears:
        c.poly([(x - 13.5, y - 0.5), (x - 12, y - 5), (x - 12.5, y)], legs)
    if horns:
        c.line([(x - 14, y - 0.5), (x - 13, y - 3.5), (x - 11, y - 4)], (230, 222, 200), 1)
    c.line([(x + 0.4, y + 2), (x + 1.6, y + 7)], legs, 0.8)


def _wheel(c, x, y, r):
    c.circle(x, y, r, INK)
    c.circle(x, y, r - 1.1, (150, 110, 66))
    c.circle(x, y, 0.9, INK)


def caravan(name):
    """A small caravan on a clear ground, drawn to be seen over any world tile: dark outline, bright load."""
    c = Canvas(32, 32)
    c.ellipse(16, 27, 13, 2.4, (0, 0, 0, 80))
    if name == "covered wagon":
        _beast(c, 12, 14, (122, 86, 56), horns=True)
        c.line([(12, 19), (16, 19)], INK, 1)
        c.rect(15, 15, 30, 21, (118, 80, 46))
        c.poly([(15, 15), (16, 8), (22.5, 5.5), (29, 8), (30, 15)], (236, 226, 196))
        c.line([(15, 15), (16, 8), (22.5, 5.5), (29, 8), (30, 15)], INK, 0.8)
        c.line([(22.5, 6), (22.5, 15)], (196, 184, 150), 0.8)
        _wheel(c, 18.5, 23, 3.6)
        _wheel(c, 26.5, 23, 3.6)
    elif name == "pack mule":
        _beast(c, 24, 12, (140, 124, 108), long_ears=True)
        c.rect(14, 9, 20.5, 15.5, (186, 60, 44), radius=1.2)
        c.rect(20.5, 11, 25, 16, (214, 176, 92), radius=1)
        c.line([(14, 12), (25, 12)], INK, 0.6)
        c.circle(8, 18, 2.2, (90, 70, 52))
        c.rect(6.8, 20, 9.2, 26, (70, 84, 122))
    elif name == "hand cart":
        c.circle(7.5, 10.5, 2.3, (214, 176, 140))
        c.rect(5.5, 13, 9.5, 21, (58, 110, 96))
        c.rect(5.8, 21, 7.4, 26.5, INK)
        c.rect(7.6, 21, 9.2, 26.5, INK)
        c.line([(9, 16), (14, 17)], INK, 1)
        c.rect(13, 14, 28, 20, (132, 92, 54))
        c.rect(14.5, 9.5, 20, 14, (226, 200, 120), radius=1)
        c.rect(20.5, 10.5, 26.5, 14, (170, 196, 214), radius=1)
        _wheel(c, 20.5, 22.5, 4.4)
    elif name == "pack beast":
        _beast(c, 27, 11, (92, 104, 72), horns=True)
        c.rect(14, 7, 26, 13.5, (120, 70, 44), radius=1.5)
        c.circle(17, 8, 2.6, (196, 170, 120))
        c.circle(23, 8, 2.6, (176, 150, 104))
        c.line([(14, 10.5), (26, 10.5)], INK, 0.7)
        c.line([(20, 14), (24, 26)], (110, 80, 50), 1)
    else:
        raise KeyError(name)
    return c.finish()


# --- overlays: drawn on a 40 x 36 canvas, the tile's own square being x 4..36, y 4..36 ------------

def _broadleaf(c, x, y, r, leaf, trunk=(92, 62, 36)):
    c.rect(x - 1, y, x + 1, y + r * 0.9, trunk)
    c.circle(x, y - r * 0.2, r, shade(leaf, -0.25))
    c.circle(x - r * 0.25, y - r * 0.45, r * 0.7, leaf)
    c.circle(x - r * 0.4, y - r * 0.6, r * 0.3, shade(leaf, 0.25))


def _pine(c, x, y, h, leaf, snow=False):
    c.rect(x - 0.8, y - 1, x + 0.8, y + 2, (80, 56, 36))
    for i in range(3):
        top = y - h + i * h * 0.28
        w = h * (0.22 + 0.1 * i)
        c.poly([(x, top), (x + w, top + h * 0.42), (x - w, top + h * 0.42)], shade(leaf, -0.1 * i))
        if snow:
            c.poly([(x, top), (x + w * 0.5, top + h * 0.2), (x - w * 0.5, top + h * 0.2)], (240, 244, 250))


def _mountain(c, x, base, w, h, rock, snow=None):
    c.poly([(x - w / 2, base), (x, base - h), (x + w / 2, base)], rock)
    c.poly([(x, base - h), (x + w / 2, base), (x + w * 0.1, base)], shade(rock, -0.22))
    if snow:
        c.poly([(x - w * 0.16, base - h * 0.68), (x, base - h), (x + w * 0.16, base - h * 0.68),
                (x + w * 0.05, base - h * 0.6), (x - w * 0.05, base - h * 0.7)], snow)


def overlay(name, variant):
    c = Canvas(40, 36)
    rnd = np.random.default_rng(_seed(name, variant))

    def spots(count):
        return [(6 + rnd.random() * 28, 14 + rnd.random() * 18) for _ in range(count)]

    if name == "broadleaf trees":
        for x, y in sorted(spots(5), key=lambda p: p[1]):
            _broadleaf(c, x, y, 5 + rnd.random() * 2, (70, 140, 60))
    elif name in ("pine trees", "snowy pines"):
        for x, y in sorted(spots(6), key=lambda p: p[1]):
            _pine(c, x, y, 11 + rnd.random() * 4, (44, 96, 64), snow=name == "snowy pines")
    elif name == "jungle trees":
        for x, y in sorted(spots(6), key=lambda p: p[1]):
            _broadleaf(c, x, y, 6 + rnd.random() * 2, (30, 120, 50))
    elif name == "savanna trees":
        for x, y in sorted(spots(2), key=lambda p: p[1]):
            c.line([(x, y + 6), (x, y - 2)], (96, 70, 40), 1.4)
            c.ellipse(x, y - 3, 7, 2.6, (110, 130, 50))
    elif name == "hills":
        for i, (x, y) in enumerate(sorted(spots(3), key=lambda p: p[1])):
            c.ellipse(x, y + 4, 8, 6, (120, 140, 84))
            c.ellipse(x - 2, y + 2, 5, 3, (150, 170, 104))
    elif name in ("mountains", "high mountains", "snowy peak"):
        rock = {"mountains": (136, 128, 118), "high mountains": (150, 146, 142), "snowy peak": (170, 172, 180)}[name]
        snow = None if name == "mountains" else (240, 244, 250)
        if name == "snowy peak":
            _mountain(c, 20 + rnd.random() * 2 - 1, 34, 32, 30, rock, snow)
        else:
            _mountain(c, 12 + rnd.random() * 3, 34, 20, 20, rock, snow)
            _mountain(c, 27 + rnd.random() * 3, 34, 22, 24 + rnd.random() * 4, rock, snow)
    elif name == "swamp reeds":
        for x, y in spots(7):
            c.line([(x, y + 4), (x + 1, y - 3)], (90, 120, 60), 0.8)
            c.ellipse(x + 1, y - 3, 0.9, 2, (120, 90, 50))
    elif name == "dunes":
        for x, y in spots(3):
            c.arc(x, y + 8, 8, 200, 340, (190, 160, 96), 1.6)
    elif name == "cacti":
        for x, y in spots(3):
            c.rect(x - 1.2, y - 6, x + 1.2, y + 2, (70, 140, 70), 1)
            c.line([(x - 1, y - 2), (x - 3.5, y - 2), (x - 3.5, y - 5)], (70, 140, 70), 1.4)
    else:
        raise KeyError(name)
    return outlined(c.finish(), (30, 30, 30, 160))


def world_tiles_overlay():
    sheet = Sheet("world_tiles_overlay")
    for i, name in enumerate(catalog.WORLD_OVERLAYS):
        sheet.put(i, overlay(name, i))
    return sheet.image


# --- buildings and settlements -----------------------------------------------------------------

STYLES = {
    "timber": {"wall": (200, 170, 120), "roof": (168, 62, 48), "trim": (110, 72, 40)},
    "stone": {"wall": (170, 168, 160), "roof": (72, 90, 120), "trim": (100, 98, 94)},
    "adobe": {"wall": (214, 176, 120), "roof": (180, 140, 90), "trim": (150, 110, 70), "flat": True},
    "northern": {"wall": (120, 90, 64), "roof": (90, 130, 70), "trim": (70, 50, 34)},
    "player": {"wall": (220, 210, 190), "roof": (60, 100, 170), "trim": (176, 141, 87)},
}


def house(c, x, base, w, h, style, roof_h=None, door=True):
    s = STYLES[style]
    roof_h = roof_h if roof_h is not None else w * 0.45
    c.rect(x - w / 2, base - h, x + w / 2, base, s["wall"])
    if s.get("flat"):
        c.rect(x - w / 2 - 0.5, base - h - 1.5, x + w / 2 + 0.5, base - h + 0.5, s["roof"])
    else:
        c.poly([(x - w / 2 - 1, base - h), (x, base - h - roof_h), (x + w / 2 + 1, base - h)], s["roof"])
        c.poly([(x, base - h - roof_h), (x + w / 2 + 1, base - h), (x + w * 0.1, base - h)], shade(s["roof"], -0.2))
    if door:
        c.rect(x - w * 0.12, base - h * 0.55, x + w * 0.12, base, s["trim"])
    if w > 7:
        c.rect(x + w * 0.2, base - h * 0.7, x + w * 0.38, base - h * 0.45, (60, 60, 80))


def tower(c, x, base, w, h, style, cone=True):
    s = STYLES[style]
    c.rect(x - w / 2, base - h, x + w / 2, base, s["wall"])
    for i in range(3):
        c.rect(x - w / 2 + i * w / 3, base - h - 2, x - w / 2 + i * w / 3 + w / 5, base - h, s["wall"])
    if cone:
        c.poly([(x - w / 2 - 1, base - h - 1), (x, base - h - w), (x + w / 2 + 1, base - h - 1)], s["roof"])
    c.rect(x - 0.8, base - h * 0.6, x + 0.8, base - h * 0.45, (40, 40, 50))


def wall(c, x0, x1, base, h, style):
    s = STYLES[style]
    c.rect(x0, base - h, x1, base, shade(s["wall"], -0.1))
    x = x0
    while x < x1:
        c.rect(x, base - h - 1.5, min(x + 1.6, x1), base - h, shade(s["wall"], -0.1))
        x += 3.2


def settlement(style, level):
    c = Canvas(40, 36)
    if level == 0:
        house(c, 15, 30, 10, 7, style)
        house(c, 27, 32, 8, 6, style)
    elif level == 1:
        house(c, 11, 28, 9, 7, style)
        house(c, 26, 27, 10, 8, style)
        house(c, 19, 33, 9, 6, style)
    elif level == 2:
        wall(c, 3, 37, 34, 4, style)
        house(c, 10, 27, 8, 7, style)
        house(c, 20, 25, 10, 9, style)
        house(c, 30, 28, 8, 7, style)
        house(c, 15, 32, 8, 5, style, door=False)
        house(c, 27, 32, 7, 5, style, door=False)
    else:
        tower(c, 6, 33, 5, 16, style)
        tower(c, 34, 33, 5, 16, style)
        house(c, 13, 26, 8, 8, style)
        tower(c, 20, 25, 7, 14, style)
        house(c, 28, 26, 8, 8, style)
        wall(c, 3, 37, 34, 6, style)
    return outlined(c.finish(), (30, 26, 24, 200))


def mud_hut(c, x, base, r, mud=(118, 112, 98)):
    """A low dome of dried mud with a dark doorway."""
    c.ellipse(x, base - r * 0.55, r, r * 0.75, mud)
    c.ellipse(x + r * 0.25, base - r * 0.75, r * 0.55, r * 0.4, shade(mud, 0.12))
    c.rect(x - r * 0.28, base - r * 0.7, x + r * 0.28, base, (40, 34, 30))


def bone_totem(c, x, base, h):
    c.rect(x - 0.7, base - h, x + 0.7, base, (222, 214, 190))
    c.circle(x, base - h - 1.2, 1.6, (236, 230, 210))
    c.rect(x - 2.2, base - h * 0.7, x + 2.2, base - h * 0.7 + 1.0, (222, 214, 190))


def stake_fence(c, x0, x1, base, h):
    x = x0
    while x < x1:
        c.poly([(x, base), (x + 0.6, base - h), (x + 1.2, base)], (96, 74, 50))
        x += 2.0


def mud_settlement(level):
    """The Grask: mud domes in a marsh, bone totems, and a stake fence round the larger ones."""
    c = Canvas(40, 36)
    c.ellipse(20, 31, 18, 4.5, (84, 96, 70))
    if level == 0:
        mud_hut(c, 14, 31, 6)
        mud_hut(c, 27, 32, 5)
        bone_totem(c, 21, 33, 6)
    elif level == 1:
        mud_hut(c, 11, 29, 6)
        mud_hut(c, 26, 28, 7)
        mud_hut(c, 19, 33, 5)
        bone_totem(c, 33, 33, 8)
    elif level == 2:
        stake_fence(c, 3, 37, 35, 5)
        mud_hut(c, 10, 28, 6)
        mud_hut(c, 21, 26, 8)
        mud_hut(c, 31, 29, 6)
        mud_hut(c, 16, 33, 4)
        bone_totem(c, 27, 34, 9)
    else:
        stake_fence(c, 3, 37, 35, 7)
        mud_hut(c, 9, 28, 6)
        mud_hut(c, 20, 24, 10)
        mud_hut(c, 31, 28, 6)
        mud_hut(c, 14, 33, 5)
        mud_hut(c, 26, 33, 5)
        bone_totem(c, 5, 34, 10)
        bone_totem(c, 35, 34, 10)
    return outlined(c.finish(), (30, 26, 24, 200))


def special(name, index):
    c = Canvas(40, 36)
    rock, dark = (124, 118, 110), (30, 26, 30)
    if name.startswith("unknown place"):
        level = index + 1
        colour = [(150, 200, 120), (200, 200, 110), (230, 160, 80), (220, 100, 70), (170, 70, 170)][index]
        c.circle(20, 17, 11, (40, 36, 48))
        c.circle(20, 17, 9.5, colour)
        c.text(20, 17, "?", 14, (30, 26, 34))
        for i in range(level):
            x = 20 + (i - (level - 1) / 2) * 5
            c.circle(x, 32, 1.8, colour)
    elif name in ("cave", "lair", "spider den", "abandoned mine", "mine"):
        c.poly([(4, 34), (8, 16), (18, 7), (30, 10), (37, 22), (38, 34)], rock)
        c.poly([(13, 34), (14, 24), (20, 19), (27, 24), (28, 34)], dark)
        if name in ("mine", "abandoned mine"):
            c.rect(12, 22, 14.5, 34, (120, 84, 46))
            c.rect(26.5, 22, 29, 34, (120, 84, 46))
            c.rect(12, 20, 29, 23, (120, 84, 46))
        if name == "lair":
            c.line([(6, 33), (12, 30)], (230, 226, 210), 1.4)
            c.circle(33, 32, 2, (230, 226, 210))
        if name == "spider den":
            c.line([(14, 24), (27, 34)], (230, 230, 230), 0.5)
            c.line([(27, 24), (14, 34)], (230, 230, 230), 0.5)
    elif name in ("dungeon", "crypt", "barrow", "sunken temple"):
        if name == "barrow":
            c.ellipse(20, 30, 17, 11, (100, 130, 70))
        else:
            c.rect(6, 14, 34, 34, (120, 116, 112))
            c.poly([(4, 14), (20, 5), (36, 14)], (96, 92, 90))
        c.poly([(15, 34), (15, 24), (20, 20), (25, 24), (25, 34)], dark)
        if name == "sunken temple":
            c.rect(0, 29, 40, 36, (60, 120, 170, 200))
    elif name in ("ruins", "ancient gate", "monument", "obelisk", "standing stones", "fortress", "battlefield"):
        if name == "ruins":
            for x, h in ((8, 14), (16, 20), (26, 10), (33, 17)):
                c.rect(x - 2, 34 - h, x + 2, 34, (180, 174, 160))
            c.rect(4, 32, 36, 34, (150, 144, 132))
        elif name == "ancient gate":
            c.rect(7, 10, 13, 34, (170, 164, 150))
            c.rect(27, 10, 33, 34, (170, 164, 150))
            c.rect(5, 6, 35, 11, (150, 144, 132))
        elif name in ("monument", "obelisk"):
            c.poly([(16, 34), (17, 6), (20, 2), (23, 6), (24, 34)], (196, 190, 176))
            c.rect(11, 31, 29, 35, (150, 144, 132))
        elif name == "standing stones":
            for x, h in ((7, 14), (15, 18), (25, 17), (33, 13)):
                c.rect(x - 2.5, 34 - h, x + 2.5, 34, (140, 136, 130), 2)
        elif name == "fortress":
            wall(c, 4, 36, 34, 12, "stone")
            tower(c, 8, 34, 7, 20, "stone", cone=False)
            tower(c, 32, 34, 7, 20, "stone", cone=False)
            c.poly([(17, 34), (17, 27), (20, 24), (23, 27), (23, 34)], dark)
        else:
            c.line([(8, 34), (16, 14)], (120, 90, 60), 1.4)
            c.line([(30, 34), (22, 16)], (120, 90, 60), 1.4)
            c.poly([(16, 14), (24, 16), (16, 19)], (180, 50, 40))
            c.circle(27, 30, 3, (230, 226, 210))
    elif name in ("tower", "lighthouse"):
        tower(c, 20, 34, 9, 24, "stone")
        if name == "lighthouse":
            c.circle(20, 12, 3, (255, 230, 120))
    elif name in ("shrine", "old well", "hermit hut", "witch hut"):
        if name == "shrine":
            c.rect(12, 18, 28, 34, (200, 196, 184))
            c.poly([(9, 18), (20, 8), (31, 18)], (160, 60, 50))
            c.circle(20, 25, 3, (255, 230, 140))
        elif name == "old well":
            c.rect(11, 22, 29, 34, (150, 144, 132), 2)
            c.rect(12, 10, 14, 22, (110, 76, 44))
            c.rect(26, 10, 28, 22, (110, 76, 44))
            c.poly([(9, 11), (20, 4), (31, 11)], (130, 60, 40))
        else:
            house(c, 20, 34, 14, 10, "northern" if name == "hermit hut" else "timber", roof_h=9)
            if name == "witch hut":
                c.circle(32, 30, 3.5, (60, 60, 70))
                c.circle(32, 26, 1.6, (120, 220, 90))
    elif name in ("camp", "bandit hideout"):
        for x in (11, 29):
            c.poly([(x - 8, 32), (x, 18), (x + 8, 32)], (190, 170, 130) if name == "camp" else (110, 90, 80))
            c.poly([(x - 2, 32), (x, 26), (x + 2, 32)], dark)
        c.poly([(20, 24), (23, 31), (17, 31)], (240, 140, 40))
    elif name in ("shipwreck", "harbour"):
        c.rect(0, 28, 40, 36, (60, 120, 170))
        if name == "shipwreck":
            c.poly([(6, 24), (32, 30), (30, 34), (8, 32)], (120, 84, 50))
            c.line([(18, 27), (14, 10)], (100, 70, 40), 1.4)
        else:
            c.rect(4, 24, 24, 28, (130, 96, 60))
            house(c, 30, 28, 9, 8, "timber")
            c.poly([(8, 23), (18, 23), (16, 27), (10, 27)], (120, 84, 50))
            c.line([(13, 23), (13, 12)], (100, 70, 40), 1)
            c.poly([(13, 12), (19, 20), (13, 20)], (236, 230, 210))
    elif name == "portal":
        c.ellipse(20, 20, 10, 14, (100, 80, 140))
        c.ellipse(20, 20, 7, 11, (170, 110, 240))
        c.ellipse(20, 20, 3, 6, (240, 220, 255))
    elif name in ("graveyard", "bone field"):
        for x, y in ((9, 28), (20, 26), (31, 29)):
            if name == "graveyard":
                c.rect(x - 3, y - 8, x + 3, y + 4, (170, 166, 160), 2)
                c.rect(x - 0.6, y - 6, x + 0.6, y - 1, (90, 88, 86))
            else:
                c.line([(x - 4, y + 3), (x + 4, y - 2)], (230, 226, 210), 1.4)
                c.circle(x + 4, y + 2, 2.2, (230, 226, 210))
    elif name == "nest":
        c.ellipse(20, 28, 14, 6, (130, 96, 60))
        for x in (15, 20, 25):
            c.ellipse(x, 25, 3, 4, (236, 230, 214))
    elif name == "oasis":
        c.ellipse(20, 28, 14, 6, (70, 140, 200))
        for x in (9, 31):
            c.line([(x, 30), (x + 1, 14)], (110, 80, 50), 1.4)
            c.ellipse(x + 1, 13, 6, 3, (60, 150, 70))
    elif name in ("volcano", "crater"):
        if name == "volcano":
            c.poly([(3, 34), (15, 10), (25, 10), (37, 34)], (110, 90, 86))
            c.poly([(15, 10), (20, 4), (25, 10), (22, 16), (18, 14)], (240, 110, 30))
        else:
            c.ellipse(20, 26, 16, 8, (120, 110, 100))
            c.ellipse(20, 26, 11, 5, (60, 54, 52))
    elif name == "giant tree":
        c.rect(17, 16, 23, 34, (100, 70, 40))
        c.circle(20, 13, 12, (50, 120, 56))
        c.circle(15, 10, 6, (80, 150, 70))
    elif name in ("frozen lake", "hot spring", "waterfall"):
        if name == "waterfall":
            c.poly([(4, 34), (8, 8), (32, 8), (36, 34)], rock)
            c.rect(16, 8, 24, 34, (140, 200, 240))
            c.ellipse(20, 33, 10, 3, (200, 230, 250))
        else:
            colour = (190, 220, 240) if name == "frozen lake" else (90, 170, 200)
            c.ellipse(20, 26, 16, 8, colour)
            if name == "hot spring":
                for x in (14, 20, 26):
                    c.arc(x, 16, 3, 180, 360, (240, 240, 240, 180), 1)
    elif name == "dragon roost":
        c.poly([(3, 34), (14, 12), (22, 16), (30, 8), (38, 34)], rock)
        c.poly([(24, 14), (30, 8), (34, 14), (29, 12)], (190, 50, 40))
    elif name == "mushroom grove":
        for x, h in ((10, 12), (20, 18), (30, 10)):
            c.rect(x - 1.5, 34 - h, x + 1.5, 34, (230, 220, 200))
            c.ellipse(x, 34 - h, 6, 3.5, (190, 70, 150))
    else:
        raise KeyError(name)
    return outlined(c.finish(), (30, 26, 24, 200))


def world_tiles_locations():
    sheet = Sheet("world_tiles_locations")
    index = 0
    for style in catalog.LOCATION_CULTURES:
        for level in range(len(catalog.LOCATION_LEVELS)):
            sheet.put(index, settlement(style, level))
            index += 1
    for i, name in enumerate(catalog.LOCATION_SPECIALS):
        sheet.put(index, special(name, i))
        index += 1
    for style in catalog.LOCATION_LATER_CULTURES:
        for level in range(len(catalog.LOCATION_LEVELS)):
            sheet.put(index, mud_settlement(level))
            index += 1
    return sheet.image


# Building pictures: a structure kind and an optional emblem hung on it.
BUILDING_LOOKS = {
    "small house": ("house", None), "house": ("house2", None), "large house": ("house3", None),
    "hut": ("hut", None), "tent": ("tent", None), "longhouse": ("longhouse", None), "farm": ("house", "\u2698"),
    "field": ("field", None), "barn": ("barn", None), "windmill": ("mill", None), "well": ("well", None),
    "smithy": ("workshop", "\u2692"), "carpenter": ("workshop", "\u2261"), "tailor": ("workshop", "\u2702"),
    "tannery": ("workshop", "\u2766"), "butcher": ("workshop", "\u2620"), "bakery": ("workshop", "\u25d2"),
    "brewery": ("workshop", "\u2615"), "tavern": ("house2", "\u2615"), "inn": ("house3", "\u263e"),
    "market": ("stall", "\u2696"), "stall": ("stall", None), "warehouse": ("barn", "\u25a4"),
    "granary": ("barn", "\u2698"), "town hall": ("hall", "\u265a"), "keep": ("keep", None), "tower": ("tower", None),
    "barracks": ("hall", "\u2694"), "wall": ("wall", None), "gate": ("gate", None), "temple": ("temple", None),
    "shrine": ("shrine", None), "graveyard": ("graves", None), "library": ("hall", "\u2709"),
    "mage tower": ("tower", "\u2726"), "alchemist": ("workshop", "\u2697"), "mine": ("mine", None),
    "quarry": ("quarry", None), "lumber camp": ("logs", None), "fishing hut": ("hut", "\u2693"), "dock": ("dock", None),
    "stable": ("barn", "\u265e"), "kennel": ("hut", "\u2665"), "garden": ("garden", None),
    "orchard": ("orchard", None), "workshop": ("workshop", "\u2699"), "smelter": ("kiln", "\u2668"),
    "kiln": ("kiln", None), "pottery": ("workshop", "\u25cf"), "jeweller": ("workshop", "\u2666"),
    "treasury": ("hall", "\u25cf"), "guild hall": ("hall", "\u2605"), "school": ("hall", "\u270e"),
    "healer": ("house2", "\u271a"), "prison": ("keep", "\u25a6"), "training ground": ("field", "\u2694"),
    "watchtower": ("tower", None), "bridge": ("bridge", None), "monument": ("obelisk", None),
    "statue": ("statue", None), "fountain": ("fountain", None), "camp": ("camp", None), "ruins": ("ruins", None),
    "unknown building": ("unknown", None),
}


def building(name):
    kind, emblem = BUILDING_LOOKS[name]
    c = Canvas(32, 32)
    style = "timber"
    if kind == "house":
        house(c, 16, 29, 16, 11, style)
    elif kind == "house2":
        house(c, 16, 29, 20, 13, style)
    elif kind == "house3":
        house(c, 11, 29, 14, 12, style)
        house(c, 22, 29, 14, 16, style)
    elif kind == "hut":
        house(c, 16, 29, 14, 8, "northern", roof_h=10)
    elif kind == "tent":
        c.poly([(4, 29), (16, 8), (28, 29)], (196, 176, 136))
        c.poly([(16, 8), (28, 29), (20, 29)], (160, 140, 104))
        c.poly([(13, 29), (16, 20), (19, 29)], (60, 50, 44))
    elif kind == "longhouse":
        house(c, 16, 29, 28, 9, "northern", roof_h=8)
    elif kind == "field":
        c.rect(3, 12, 29, 29, (150, 120, 70))
        for y in range(14, 29, 4):
            c.line([(4, y), (28, y)], (110, 150, 60), 1.4)
    elif kind == "barn":
        house(c, 16, 29, 24, 13, "timber", roof_h=9)
        c.rect(12, 20, 20, 29, (110, 60, 40))
    elif kind == "mill":
        house(c, 16, 29, 12, 12, "stone", roof_h=6)
        for a in (45, 135, 225, 315):
            x, y = 16 + 11 * math.cos(math.radians(a)), 12 + 11 * math.sin(math.radians(a))
            c.line([(16, 12), (x, y)], (200, 190, 170), 2)
    elif kind == "well":
        c.rect(9, 19, 23, 29, (150, 144, 132), 2)
        c.rect(10, 9, 12, 19, (110, 76, 44))
        c.rect(20, 9, 22, 19, (110, 76, 44))
        c.poly([(7, 10), (16, 4), (25, 10)], (130, 60, 40))
    elif kind == "workshop":
        house(c, 14, 29, 18, 11, style)
        c.rect(23, 18, 29, 29, (150, 144, 132))
        c.rect(24, 10, 28, 18, (120, 116, 110))
    elif kind == "stall":
        c.rect(5, 16, 27, 29, (190, 160, 110))
        for i in range(4):
            c.poly([(4 + i * 6, 16), (4 + i * 6 + 6, 16), (4 + i * 6 + 3, 11)], (200, 60, 50) if i % 2 else (236, 230, 214))
        c.rect(5, 20, 27, 22, (120, 84, 50))
    elif kind == "hall":
        house(c, 16, 29, 26, 13, "stone", roof_h=8)
        for x in (8, 13, 19, 24):
            c.rect(x - 0.8, 18, x + 0.8, 29, (200, 196, 186))
    elif kind == "keep":
        wall(c, 3, 29, 29, 10, "stone")
        tower(c, 16, 29, 10, 20, "stone", cone=False)
    elif kind == "tower":
        tower(c, 16, 29, 9, 19, "stone")
    elif kind == "wall":
        wall(c, 2, 30, 29, 12, "stone")
    elif kind == "gate":
        wall(c, 2, 30, 29, 14, "stone")
        c.poly([(11, 29), (11, 21), (16, 17), (21, 21), (21, 29)], (70, 50, 34))
    elif kind == "temple":
        c.rect(6, 14, 26, 29, (220, 214, 200))
        c.poly([(3, 14), (16, 5), (29, 14)], (200, 190, 170))
        for x in (9, 14, 18, 23):
            c.rect(x - 1, 15, x + 1, 29, (180, 176, 166))
    elif kind == "shrine":
        c.rect(11, 17, 21, 29, (210, 206, 194))
        c.poly([(8, 17), (16, 9), (24, 17)], (160, 60, 50))
        c.circle(16, 22, 2.4, (255, 230, 140))
    elif kind == "graves":
        for x, y in ((9, 24), (16, 21), (23, 25)):
            c.rect(x - 3, y - 6, x + 3, y + 5, (170, 166, 160), 2)
    elif kind == "mine":
        c.poly([(2, 29), (8, 12), (18, 6), (30, 14), (30, 29)], (124, 118, 110))
        c.poly([(10, 29), (10, 19), (16, 15), (22, 19), (22, 29)], (30, 26, 30))
        c.rect(9, 17, 23, 19.5, (120, 84, 46))
    elif kind == "quarry":
        c.poly([(2, 29), (4, 16), (28, 16), (30, 29)], (150, 144, 132))
        c.poly([(8, 29), (10, 21), (22, 21), (24, 29)], (110, 104, 96))
        c.rect(12, 11, 17, 15, (180, 176, 166))
    elif kind == "logs":
        for y in (25, 20, 15):
            c.rect(5, y, 27, y + 4.5, (140, 96, 54), 2)
            c.ellipse(27, y + 2.2, 2, 2.2, (196, 150, 100))
    elif kind == "dock":
        c.rect(0, 22, 32, 32, (60, 120, 170))
        c.rect(4, 18, 28, 23, (140, 100, 60))
        for x in (7, 15, 23):
            c.rect(x, 23, x + 2, 29, (110, 76, 44))
    elif kind == "garden":
        for x, y in ((9, 14), (22, 14), (9, 24), (22, 24)):
            c.circle(x, y, 4.5, (80, 150, 70))
            c.circle(x + 1, y - 1, 1.4, (230, 110, 160))
    elif kind == "orchard":
        for x, y in ((9, 14), (23, 13), (16, 24)):
            c.rect(x - 0.8, y, x + 0.8, y + 6, (100, 70, 40))
            c.circle(x, y - 1, 5, (70, 140, 60))
            c.circle(x + 2, y, 1.2, (210, 50, 40))
    elif kind == "kiln":
        c.poly([(6, 29), (8, 14), (16, 9), (24, 14), (26, 29)], (190, 120, 90))
        c.poly([(12, 29), (12, 22), (16, 19), (20, 22), (20, 29)], (240, 130, 40))
    elif kind == "bridge":
        c.rect(0, 22, 32, 32, (60, 120, 170))
        c.arc(16, 30, 12, 180, 360, (150, 144, 132), 3)
        c.rect(2, 16, 30, 19, (150, 144, 132))
    elif kind == "obelisk":
        c.poly([(13, 29), (14, 7), (16, 4), (18, 7), (19, 29)], (196, 190, 176))
        c.rect(9, 27, 23, 30, (150, 144, 132))
    elif kind == "statue":
        c.rect(9, 25, 23, 30, (150, 144, 132))
        c.circle(16, 9, 3.4, (196, 190, 176))
        c.poly([(12, 13), (20, 13), (19, 25), (13, 25)], (196, 190, 176))
    elif kind == "fountain":
        c.ellipse(16, 25, 13, 5, (150, 144, 132))
        c.ellipse(16, 24, 10, 3.4, (90, 160, 220))
        c.rect(14.5, 11, 17.5, 24, (170, 166, 160))
        c.arc(16, 16, 6, 200, 340, (150, 210, 250), 1.2)
    elif kind == "camp":
        c.poly([(3, 28), (11, 14), (19, 28)], (196, 176, 136))
        c.poly([(21, 28), (24, 23), (27, 28)], (240, 140, 40))
    elif kind == "ruins":
        for x, h in ((7, 12), (14, 18), (22, 9), (27, 14)):
            c.rect(x - 2, 29 - h, x + 2, 29, (180, 174, 160))
    elif kind == "unknown":
        c.rect(6, 10, 26, 29, (120, 110, 130), 2)
        c.text(16, 19.5, "?", 14, (240, 232, 255))
    if emblem:
        c.circle(24, 9, 6, (70, 56, 40))
        c.circle(24, 9, 5, (236, 224, 192))
        c.text(24, 9.2, emblem, 7, (60, 44, 30))
    return outlined(c.finish(), (30, 26, 24, 230))


def buildings():
    sheet = Sheet("buildings")
    for i, name in enumerate(catalog.BUILDINGS):
        sheet.put(i, building(name))
    return sheet.image


# --- transitions between floors of different colour ---------------------------------------------

TRANSITION_SHAPES = [
    (1, 0, 1, 0), (0, 1, 0, 0), (1, 1, 1, 0), (1, 1, 0, 0), (1, 0, 0, 1), (0, 0, 1, 0), (1, 1, 1, 1), (1, 0, 0, 0),
    (0, 1, 1, 1), (0, 0, 1, 1), (0, 1, 0, 1), (0, 0, 0, 1), (1, 0, 1, 1), (1, 1, 0, 1), (0, 1, 1, 0),
]


def transition(sides, variant, size=32):
    """White where the neighbour's floor colour spills over: a ragged band along each flagged side.
    Sides are (-1, 0) left, (0, +1) up, (+1, 0) right, (0, -1) down in map terms, y growing upward."""
    yy, xx = np.mgrid[0:size, 0:size].astype(np.float32)
    alpha = np.zeros((size, size), dtype=np.float32)
    rng = np.random.default_rng(_seed("transition", variant, *sides))
    # distance of every pixel from each side, in picture rows (row 0 is the top, i.e. the map's up side)
    distances = [xx, yy, size - 1 - xx, size - 1 - yy]
    along = [yy, xx, yy, xx]
    for flag, dist, pos in zip(sides, distances, along):
        if not flag:
            continue
        phase, freq = rng.random() * 6.28, 0.25 + rng.random() * 0.2
        edge = 6 + 2.5 * np.sin(pos * freq + phase) + 1.5 * np.sin(pos * freq * 2.7 + phase * 2)
        alpha = np.maximum(alpha, np.clip(edge - dist + 0.5, 0, 1))
        # a few loose specks past the edge
        specks = (rng.random((size, size)) > 0.985) & (dist < edge + 4)
        alpha = np.maximum(alpha, specks.astype(np.float32) * 0.8)
    rgba_arr = np.zeros((size, size, 4), dtype=np.uint8)
    rgba_arr[:, :, :3] = 255
    rgba_arr[:, :, 3] = (alpha * 255).astype(np.uint8)
    return Image.fromarray(rgba_arr, "RGBA")


def tile_transitions():
    sheet = Sheet("tile_transitions")
    for variant in range(3):
        for shape, sides in enumerate(TRANSITION_SHAPES):
            sheet.put(variant * 15 + shape, transition(sides, variant))
    return sheet.image


# --- small map pictures -------------------------------------------------------------------------

def map_travel_path():
    """Route marks on the world map: dots of growing size, then arrows for the four directions,
    and the end flag."""
    sheet = Sheet("map_travel_path")
    colour = (250, 236, 190)
    for i in range(9):
        c = Canvas(16, 16)
        if i < 4:
            c.circle(8, 8, 1.6 + i * 0.8, INK)
            c.circle(8, 8, 1.0 + i * 0.8, colour)
        elif i < 8:
            angle = [90, 0, 270, 180][i - 4]
            pts = [(8 + 6 * math.cos(math.radians(angle + a)), 8 - 6 * math.sin(math.radians(angle + a)))
                   for a in (0, 140, 220)]
            c.poly(pts, colour)
        else:
            c.line([(5, 14), (5, 2)], INK, 1.4)
            c.poly([(5, 2), (13, 5), (5, 8)], (200, 60, 50))
        sheet.put(i, outlined(c.finish()) if i >= 4 else c.finish())
    return sheet.image


def world_markers():
    sheet = Sheet("world_markers")
    for i in range(2):
        c = Canvas(10, 8)
        c.poly([(1, 4), (4, 7), (9, 1)], (90, 200, 90) if i == 0 else (220, 80, 70))
        sheet.put(i, outlined(c.finish()))
    return sheet.image


def sailing():
    sheet = Sheet("sailing")
    for i in range(2):
        c = Canvas(32, 32)
        bob = i * 1.5
        c.poly([(4, 20 + bob), (28, 20 + bob), (24, 27 + bob), (8, 27 + bob)], (120, 84, 50))
        c.line([(16, 21 + bob), (16, 4 + bob)], (90, 60, 36), 1.4)
        c.poly([(16, 5 + bob), (26 - i * 2, 17 + bob), (16, 17 + bob)], (240, 234, 214))
        c.poly([(16, 7 + bob), (8 + i * 2, 17 + bob), (16, 17 + bob)], (220, 212, 190))
        sheet.put(i, outlined(c.finish()))
    return sheet.image


def region_exit():
    """Nine pieces of the frame drawn along a region's edge (corners, edges, centre)."""
    sheet = Sheet("region_exit")
    for i in range(9):
        column, row = i % 3, i // 3
        c = Canvas(16, 16)
        colour = (250, 220, 120, 200)
        if column == 0:
            c.rect(0, 0, 3, 16, colour)
        if column == 2:
            c.rect(13, 0, 16, 16, colour)
        if row == 0:
            c.rect(0, 13, 16, 16, colour)
        if row == 2:
            c.rect(0, 0, 16, 3, colour)
        if (column, row) == (1, 1):
            c.poly([(8, 3), (13, 8), (8, 13), (3, 8)], colour)
        sheet.put(i, c.finish())
    return sheet.image


def minimap_target():
    sheet = Sheet("minimap_target")
    for i in range(11):
        c = Canvas(16, 16)
        r = 2 + i * 0.55
        alpha = int(255 - i * 18)
        c.ring(8, 8, r, 1.2, (255, 90, 70, alpha))
        c.circle(8, 8, 1.6, (255, 90, 70))
        sheet.put(i, c.finish())
    return sheet.image


def animation_heard():
    sheet = Sheet("animation_heard")
    for i in range(4):
        c = Canvas(32, 32)
        for k in range(i + 1):
            r = 4 + k * 4
            c.arc(16, 16, r, 300, 420, (255, 255, 255, 255 - k * 40), 1.6)
            c.arc(16, 16, r, 120, 240, (255, 255, 255, 255 - k * 40), 1.6)
        c.circle(16, 16, 1.6, (255, 255, 255))
        sheet.put(i, c.finish())
    return sheet.image


def sleeping():
    sheet = Sheet("sleeping")
    for i in range(4):
        c = Canvas(32, 32)
        for k in range(3):
            step = (i + k) % 4
            size = 6 + k * 3
            alpha = 255 if step < 3 else 110
            c.text(10 + k * 7, 24 - k * 7 - i * 0.6, "z", size, (240, 240, 255, alpha))
        sheet.put(i, outlined(c.finish(), (30, 30, 50, 200)))
    return sheet.image


def move_dots():
    sheet = Sheet("move_dots")
    for i in range(4):
        c = Canvas(16, 16)
        c.circle(8, 8, 2 + i * 0.9, (255, 255, 255, 120 + i * 45))
        sheet.put(i, c.finish())
    return sheet.image


def sundial():
    """The day dial: twelve phases from midnight, the sun or moon riding an arc over a horizon."""
    sheet = Sheet("sundial")
    for phase in range(12):
        c = Canvas(32, 32)
        day = 3 <= phase <= 8
        sky = {True: (110, 170, 220), False: (30, 36, 70)}[day]
        if phase in (3, 8):
            sky = (210, 140, 110)
        c.circle(16, 16, 15, INK)
        c.circle(16, 16, 14, sky)
        c.rect(2, 21, 30, 30, (60, 90, 50))
        angle = math.radians(180 + phase * 30)
        x, y = 16 + 10 * math.cos(angle + math.pi / 2), 19 + 10 * math.sin(angle + math.pi / 2)
        if day:
            c.circle(x, y, 3.6, (255, 220, 90))
        else:
            c.circle(x, y, 3.2, (230, 230, 240))
            c.circle(x + 1.4, y - 1, 2.6, sky)
        image = c.finish()
        mask = Canvas(32, 32)
        mask.circle(16, 16, 15, (255, 255, 255))
        image.putalpha(mask.finish().getchannel("A"))
        sheet.put(phase, image)
    return sheet.image

