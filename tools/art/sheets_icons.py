"""Icon sheets: symbol tiles (abilities, skills, passives, amplifiers, stackers, actions, resource types,
building groups), item-based sheets (equipment slots) and small interface icons."""
import math

from PIL import Image

from . import catalog
from .items import item_picture
from .paint import (CLEAR, INK, PARCHMENT, SS, THEMES, TRIM, TRIM_LIGHT, Canvas, Sheet, outlined, paste_symbol,
                    rgba, shade, star_points, symbol_tile)


def symbol_sheet(name, entries):
    sheet = Sheet(name)
    size = sheet.cell[0]
    for i, (_, symbol, theme) in enumerate(entries):
        sheet.put(i, symbol_tile(size, symbol, theme))
    return sheet.image


def actions():
    sheet = Sheet("actions")
    for i in range(catalog.ACTION_COUNT):
        _, symbol, theme = catalog.ACTIONS.get(i, ("spare", "\u2022", "stone"))
        sheet.put(i, symbol_tile(32, symbol, theme))
    return sheet.image


def small_symbol(size, symbol, colour, outline=INK):
    """A bare symbol in a colour with a dark outline: the small interface icons."""
    big = Image.new("RGBA", (size * SS, size * SS), CLEAR)
    paste_symbol(big, symbol, size * SS / 2, size * SS / 2, size * SS * 0.78, colour)
    return outlined(big.resize((size, size), Image.LANCZOS), outline)


def themed_small(entries, name):
    sheet = Sheet(name)
    size = sheet.cell[0]
    for i, (_, symbol, theme) in enumerate(entries):
        sheet.put(i, small_symbol(size, symbol, THEMES[theme][0]))
    return sheet.image


def eq_slots():
    """Empty-slot pictures: the item's silhouette in a pale grey (the game draws them faded), so a
    filled slot reads differently."""
    sheet = Sheet("eq_slots")
    for i, (_, painter) in enumerate(catalog.EQ_SLOTS):
        picture = item_picture(painter, "steel")
        grey = Image.new("RGBA", picture.size, (196, 196, 206, 255))
        grey.putalpha(picture.getchannel("A").point(lambda a: a * 220 // 255))
        sheet.put(i, grey)
    return sheet.image


def particles():
    sheet = Sheet("particles32")
    W = (255, 255, 255)
    for i, name in enumerate(catalog.PARTICLES):
        c = Canvas(32, 32)
        if name == "dot":
            c.circle(16, 16, 4, W)
        elif name == "soft dot":
            for r, a in ((10, 40), (7, 90), (4, 200)):
                c.circle(16, 16, r, W + (a,))
        elif name == "spark":
            c.poly([(16, 4), (18, 14), (28, 16), (18, 18), (16, 28), (14, 18), (4, 16), (14, 14)], W)
        elif name == "star":
            c.poly(star_points(16, 17, 12, 5, 5), W)
        elif name == "smoke puff":
            for x, y, r in ((12, 18, 7), (20, 17, 6), (16, 12, 6)):
                c.circle(x, y, r, W + (150,))
        elif name == "flame":
            c.poly([(16, 3), (23, 14), (24, 22), (20, 28), (12, 28), (8, 22), (9, 14)], W + (200,))
            c.poly([(16, 12), (20, 20), (18, 27), (14, 27), (12, 20)], W)
        elif name == "drop":
            c.poly([(16, 4), (23, 18), (9, 18)], W)
            c.circle(16, 20, 7, W)
        elif name == "snowflake":
            for a in range(0, 180, 60):
                dx, dy = 12 * math.cos(math.radians(a)), 12 * math.sin(math.radians(a))
                c.line([(16 - dx, 16 - dy), (16 + dx, 16 + dy)], W, 2)
        elif name == "leaf":
            c.poly([(6, 26), (10, 12), (22, 5), (26, 8), (22, 20)], W)
            c.line([(6, 26), (22, 8)], W + (120,), 1)
        elif name == "bubble":
            c.ring(16, 16, 9, 1.6, W)
            c.circle(12, 12, 2, W)
        elif name == "ring":
            c.ring(16, 16, 11, 2.4, W)
        elif name == "slash arc":
            c.arc(8, 24, 20, 280, 360, W, 3)
            c.arc(8, 24, 17, 290, 350, W + (140,), 2)
        elif name == "arrow":
            c.line([(5, 27), (24, 8)], W, 1.6)
            c.poly([(27, 5), (18, 8), (24, 14)], W)
        elif name == "bolt":
            c.poly([(18, 2), (8, 18), (15, 18), (12, 30), (24, 12), (17, 12)], W)
        elif name == "heart":
            c.circle(11, 12, 6, W)
            c.circle(21, 12, 6, W)
            c.poly([(5.4, 14), (26.6, 14), (16, 27)], W)
        elif name == "skull":
            c.circle(16, 13, 9, W)
            c.rect(11, 18, 21, 26, W, 2)
            c.ellipse(12.5, 14, 2.6, 3, (0, 0, 0, 0))
            c.ellipse(19.5, 14, 2.6, 3, (0, 0, 0, 0))
        elif name in ("note", "sleep mark", "cross", "rune", "exclamation", "question"):
            symbol = {"note": "\u266a", "sleep mark": "z", "cross": "\u271a", "rune": "\u03a8",
                      "exclamation": "!", "question": "?"}[name]
            c.text(16, 16, symbol, 24, W)
        elif name == "shard":
            c.poly([(12, 4), (20, 10), (18, 28), (10, 20)], W)
        elif name == "dust":
            for x, y in ((8, 10), (20, 7), (14, 17), (25, 20), (9, 25), (19, 27)):
                c.circle(x, y, 1.5, W + (200,))
        elif name == "ember":
            c.circle(16, 16, 3, W)
            c.circle(16, 16, 6, W + (90,))
        elif name == "splash":
            for a in range(200, 341, 35):
                x, y = 16 + 11 * math.cos(math.radians(a)), 22 + 13 * math.sin(math.radians(a))
                c.line([(16, 24), (x, y)], W, 2)
                c.circle(x, y, 2, W)
        elif name == "lightning":
            c.line([(14, 2), (19, 11), (12, 16), (20, 30)], W, 2)
        elif name == "swirl":
            c.arc(16, 16, 11, 0, 270, W, 2.2)
            c.arc(16, 16, 6, 90, 360, W, 2)
        elif name == "feather":
            c.poly([(7, 28), (11, 18), (17, 9), (25, 4), (23, 13), (16, 22)], W)
        elif name == "petal":
            c.ellipse(16, 16, 5, 10, W)
        elif name == "beam":
            c.rect(12, 0, 20, 32, W + (160,))
            c.rect(14.5, 0, 17.5, 32, W)
        elif name == "shield":
            c.poly([(7, 5), (25, 5), (25, 15), (16, 28), (7, 15)], W)
        else:
            raise KeyError(name)
        sheet.put(i, c.finish())
    return sheet.image


def _icon_row(name, symbols):
    """A row of small coloured symbols: (symbol, colour)."""
    sheet = Sheet(name)
    size = sheet.cell[0]
    for i, (symbol, colour) in enumerate(symbols):
        if symbol is not None:
            sheet.put(i, small_symbol(size, symbol, colour))
    return sheet.image


DAMAGE_COLOURS = [(200, 200, 200), (250, 130, 40), (120, 190, 250), (190, 160, 255), (120, 80, 140),
                  (110, 200, 70), (200, 220, 60), (255, 236, 140)]


def damage_over_time():
    symbols = ["\u2767", "\u2668", "\u2744", "\u26a1", "\u2620", "\u2623", "\u2622", "\u2600"]
    sheet = Sheet("damage_over_time")
    themes = ["blood", "fire", "frost", "storm", "death", "poison", "acid", "holy"]
    for i, (symbol, theme) in enumerate(zip(symbols, themes)):
        sheet.put(i, symbol_tile(32, symbol, theme))
    return sheet.image


def resistance_eq_icons():
    # physical, fire, frost and storm: the four columns of the armour table's header
    return _icon_row("resistance_eq_icons", [("@shield", (200, 204, 214)), ("\u2668", DAMAGE_COLOURS[1]),
                                             ("\u2744", DAMAGE_COLOURS[2]), ("\u26a1", DAMAGE_COLOURS[3])])


def item_type_icons():
    # filter buttons: all, weapons, armour, clothing, jewellery, food, resources, other
    return _icon_row("item_type_icons", [("\u2217", PARCHMENT), ("\u2694", (210, 214, 224)), ("@shield", (180, 186, 200)),
                                         ("\u2659", (210, 180, 140)), ("\u25c7", (240, 200, 80)),
                                         ("\u2668", (230, 140, 80)), ("\u25a3", (170, 160, 150)), ("?", PARCHMENT)])


def statistics():
    # strength, dexterity, endurance, intelligence, willpower, and the sum
    return _icon_row("statistics", [("\u2692", (220, 110, 90)), ("\u27b6", (120, 210, 130)),
                                    ("\u2665", (230, 90, 110)), ("\u2605", (120, 170, 250)), ("\u262f", (200, 140, 240)),
                                    ("\u03a3", PARCHMENT)])


def settlement_base_resource_icons():
    symbols = {
        0: ("\u2302", (200, 170, 130)), 1: ("\u263a", (230, 210, 180)), 2: ("\u25cf", (240, 196, 70)),
        3: ("\u2299", PARCHMENT), 4: ("\u2715", (220, 90, 80)), 5: ("\u2692", (190, 190, 200)),
        6: ("\u2694", (210, 210, 220)), 7: ("\u2668", (230, 150, 80)), 8: ("\u2614", (100, 170, 240)),
        9: ("\u2663", (120, 180, 90)), 10: ("\u25a3", (170, 160, 150)), 11: ("\u2605", (240, 220, 120)),
        12: ("\u2696", (230, 200, 110)), 13: ("\u2661", (230, 120, 140)), 14: ("\u2191", (140, 220, 140)),
        15: ("\u2193", (230, 120, 110)), 16: ("\u2726", (150, 200, 255)), 17: ("\u25d4", PARCHMENT),
    }
    return _icon_row("settlement_base_resource_icons", [symbols[i] for i in range(18)])


def coin_icon(size):
    c = Canvas(size, size)
    r = size / 2 - 1
    c.circle(size / 2, size / 2, r, (156, 108, 20))
    c.circle(size / 2, size / 2, r * 0.85, (236, 190, 64))
    c.circle(size / 2 - r * 0.25, size / 2 - r * 0.25, r * 0.25, (255, 240, 170))
    return c.finish()


def gold_exchange():
    sheet = Sheet("gold_exchange")
    for i, bright in enumerate((0.0, 0.35)):
        c = Canvas(16, 16)
        c.circle(6, 9, 4.5, shade((156, 108, 20), bright))
        c.circle(6, 9, 3.6, shade((236, 190, 64), bright))
        c.circle(11, 6, 4.5, shade((156, 108, 20), bright))
        c.circle(11, 6, 3.6, shade((236, 190, 64), bright))
        c.line([(3, 14.5), (13, 14.5)], shade((240, 230, 200), bright), 1)
        c.poly([(13, 13), (15, 14.5), (13, 16)], shade((240, 230, 200), bright))
        sheet.put(i, c.finish())
    return sheet.image


def sex():
    return _icon_row("sex", [("\u2642", (110, 170, 240)), ("\u2640", (240, 120, 170))])


def aging():
    # child, adult, middle aged, elder
    sheet = Sheet("aging")
    for i, (head, body) in enumerate(((3, 4), (3.4, 6), (3.4, 6), (3.4, 5.6))):
        c = Canvas(16, 16)
        grey = i == 3
        skin = (236, 200, 160)
        hair = (120, 80, 50) if i < 2 else ((150, 130, 110) if i == 2 else (220, 220, 220))
        top = 15 - body - head * 2
        c.circle(8, top + head, head, skin)
        c.arc(8, top + head, head, 180, 360, hair, 1.6)
        c.poly([(8 - body * 0.6, 15), (8 - body * 0.45, top + head * 2), (8 + body * 0.45, top + head * 2),
                (8 + body * 0.6, 15)], (120, 140, 190))
        if grey:
            c.line([(12.5, 7), (13.5, 15)], (150, 110, 70), 1)
        sheet.put(i, outlined(c.finish()))
    return sheet.image


def dices():
    sheet = Sheet("dices")
    for i, face in enumerate(("\u2684", "\u2685", "\u2682")):
        sheet.put(i, small_symbol(16, face, (240, 236, 226) if i != 1 else TRIM_LIGHT))
    return sheet.image


def game_modes():
    themes = [("\u2665", "nature"), ("\u2694", "steel"), ("\u2620", "blood"), ("\u2605", "gold"), ("\u263e", "shadow"),
              ("\u2699", "arcane")]
    sheet = Sheet("game_modes")
    for i, (symbol, theme) in enumerate(themes):
        sheet.put(i, symbol_tile(32, symbol, theme))
    return sheet.image


def building_groups():
    return themed_small(catalog.BUILDING_GROUPS, "building_groups")


def resource_types():
    return themed_small(catalog.RESOURCE_TYPES, "resource_types")


def menu_tabs_icons():
    # world map, equipment, skills, crafting, knowledge, settlement, journal
    return _icon_row("menu_tabs_icons", [("\u2638", (150, 200, 220)), ("@shield", (200, 204, 214)), ("\u2605", TRIM_LIGHT),
                                         ("\u2699", (200, 190, 170)), ("\u2709", PARCHMENT), ("\u2302", (210, 170, 120)),
                                         ("\u270e", PARCHMENT)])


def map_button_icons():
    # in the order the world map's buttons name their tiles: zoom out, zoom in, centre on the player, the
    # settlement window, and the settlement window over a settlement of the player's own
    return _icon_row("map_button_icons", [("\u2212", PARCHMENT), ("+", PARCHMENT), ("\u25ce", PARCHMENT),
                                          ("\u2302", PARCHMENT), ("\u2302", (210, 170, 120))])


def editor_icons():
    symbols = [("\u21e9", PARCHMENT), ("\u21e7", PARCHMENT), ("\u25a3", PARCHMENT), None, None,
               ("\u270e", PARCHMENT), ("\u2715", (230, 110, 100)), ("\u25a1", PARCHMENT), ("\u25cb", PARCHMENT),
               ("\u2015", PARCHMENT), ("\u25a6", PARCHMENT), None]
    return _icon_row("editor_icons", [s if s else (None, None) for s in symbols])


def entity_editor_icons():
    return _icon_row("entity_editor_icons", [("\u2715", (230, 110, 100)), ("\u2750", PARCHMENT),
                                             ("\u270e", PARCHMENT)])


def unknown_resource():
    """A question mark that shimmers: fifteen frames of a light sweeping over it."""
    sheet = Sheet("unknown_resource")
    for i in range(15):
        glow = 0.5 + 0.5 * math.sin(i / 15 * 2 * math.pi)
        sheet.put(i, small_symbol(16, "?", shade((190, 170, 130), glow * 0.6)))
    return sheet.image


def amplifier_backgrounds():
    sheet = Sheet("amplifier_backgrounds")
    for i, theme in enumerate(("blood", "steel", "arcane")):
        top, bottom, _ = THEMES[theme]
        c = Canvas(32, 32)
        c.rect(0, 0, 32, 32, rgba(shade(bottom, -0.3)), 4)
        c.rect(2, 2, 30, 30, rgba(shade(bottom, -0.1)), 3)
        c.ring(16, 16, 10, 1.2, rgba(top, 160))
        sheet.put(i, c.finish())
    return sheet.image


def amplifier_slots():
    """Markers of an ability's amplifier slots: empty offensive, defensive, utility, then filled ones."""
    sheet = Sheet("amplifier_slots")
    colours = [THEMES["blood"][0], THEMES["steel"][0], THEMES["arcane"][0]]
    for i in range(6):
        colour = colours[i % 3]
        c = Canvas(32, 32)
        points = [(16, 6), (26, 16), (16, 26), (6, 16)]
        c.poly(points, INK)
        c.poly([(16, 8.5), (23.5, 16), (16, 23.5), (8.5, 16)], colour if i >= 3 else (40, 38, 46))
        if i < 3:
            c.poly([(16, 11), (21, 16), (16, 21), (11, 16)], (0, 0, 0, 0))
            c.ring(16, 16, 5, 1.4, colour)
        sheet.put(i, c.finish())
    return sheet.image


def question_tooltip():
    sheet = Sheet("question_tooltip")
    for i, bright in enumerate((0.0, 0.4)):
        c = Canvas(16, 16)
        c.circle(8, 8, 7.5, INK)
        c.circle(8, 8, 6.5, shade(TRIM, bright))
        c.text(8, 8.4, "?", 9, INK)
        sheet.put(i, c.finish())
    return sheet.image

