"""Interface sheets: buttons and their states, frames and borders, arrows, markers and small animations.

Frame-like cells get a nine-slice rectangle (see SLICED) so they stretch over any size without
blurring their corners.
"""
import math

from .paint import (INK, MONO_BOLD, PANEL, PANEL_LIGHT, PARCHMENT, TRIM, TRIM_DARK, TRIM_LIGHT, Canvas, Sheet,
                    outlined, rgba, shade)

# Sheets whose cells are frames: name -> border width in cell pixels, used for their nine-slice rectangles;
# (sides, top and bottom) where they differ. The main menu's buttons keep narrow sides, so the long labels
# the menu centres in them stay clear of the frame.
SLICED = {
    "buttons": 4, "buttons2": 4, "button_enter": 4, "menu_buttons": (3, 5), "exit_menu_buttons": 5, "menu_tabs": 5,
    "buildings_borders": 3, "building_selection_border": 3, "building_resource_border": 3,
    "building_search_border": 3, "building_groups_border": 2,
}

STATE_FILL = {
    "normal": PANEL_LIGHT, "hover": shade(PANEL_LIGHT, 0.18), "pressed": shade(PANEL, -0.2),
    "disabled": (46, 45, 50, 255), "selected": shade(TRIM_DARK, -0.1),
}
STATE_EDGE = {
    "normal": TRIM, "hover": TRIM_LIGHT, "pressed": TRIM_DARK, "disabled": (90, 88, 92, 255), "selected": TRIM_LIGHT,
}


def button_frame(w, h, state, accent=None):
    """A button face: dark outline, trim border, state-coloured fill with a light top edge."""
    fill = STATE_FILL[state] if accent is None else shade(accent, {"normal": 0, "hover": 0.2, "pressed": -0.25,
                                                                    "disabled": -0.5, "selected": 0.1}[state])
    edge = STATE_EDGE[state]
    c = Canvas(w, h)
    c.rect(0, 0, w, h, INK, 3)
    c.rect(1, 1, w - 1, h - 1, edge, 2.5)
    c.rect(2, 2, w - 2, h - 2, shade(fill, -0.25), 2)
    inner_top = 3 if state != "pressed" else 4
    c.rect(2.5, inner_top - 0.5, w - 2.5, h - 2.5, fill, 1.5)
    if state != "pressed":
        c.rect(3, 3, w - 3, 3.8, shade(fill, 0.25))
    return c.finish()


def _states(name, table, accent=None):
    sheet = Sheet(name)
    w, h = sheet.cell
    for index, state in table.items():
        colour = accent.get(index) if isinstance(accent, dict) else accent
        sheet.put(index, button_frame(w, h, state, colour))
    return sheet.image


GREEN = (70, 120, 70, 255)
ENTER_GREEN = (160, 205, 145, 255)
RED = (130, 56, 50, 255)


def buttons():
    table = {0: "normal", 1: "hover", 2: "selected", 3: "disabled", 4: "disabled", 5: "normal", 6: "hover",
             7: "pressed", 8: "normal", 9: "hover", 10: "pressed", 11: "hover", 12: "normal", 13: "disabled",
             14: "normal", 15: "hover", 16: "disabled", 17: "normal", 18: "hover", 19: "selected"}
    accents = {5: GREEN, 6: GREEN, 7: GREEN, 8: RED, 9: RED, 14: GREEN, 15: GREEN}
    return _states("buttons", table, accents)


def buttons2():
    table = {0: "normal", 1: "hover", 2: "pressed", 3: "selected", 4: "disabled", 5: "hover", 6: "selected",
             7: "pressed", 8: "normal", 9: "hover", 10: "normal", 11: "hover"}
    return _states("buttons2", table, {8: GREEN, 9: GREEN, 10: RED, 11: RED})


def button_enter():
    # The world map writes the travel button's label in its dark title ink: a light green face.
    return _states("button_enter", {0: "normal", 1: "hover", 2: "pressed"}, ENTER_GREEN)


def menu_buttons():
    return _states("menu_buttons", {0: "normal", 1: "hover", 2: "pressed", 3: "disabled"})


def exit_menu_buttons():
    table = {0: "hover", 1: "normal", 2: "pressed", 3: "disabled", 4: "normal", 5: "hover", 6: "pressed",
             7: "normal", 8: "hover"}
    return _states("exit_menu_buttons", table, {4: GREEN, 5: GREEN, 6: GREEN, 7: RED, 8: RED})


def menu_tabs():
    sheet = Sheet("menu_tabs")
    w, h = sheet.cell
    for i, state in enumerate(("normal", "hover", "selected")):
        c = Canvas(w, h)
        # The open tab's name is written in the menu's dark title ink: its face is parchment.
        fill = {"normal": PANEL, "hover": PANEL_LIGHT, "selected": shade(PARCHMENT, -0.06)}[state]
        edge = {"normal": TRIM_DARK, "hover": TRIM, "selected": TRIM_LIGHT}[state]
        c.rect(0, 0, w, h + 4, INK, 5)
        c.rect(1, 1, w - 1, h + 4, edge, 4)
        c.rect(3, 3, w - 3, h + 4, fill, 3)
        sheet.put(i, c.finish())
    return sheet.image


def _symbol_button(size, symbol, state):
    c = Canvas(size, size)
    edge = {"normal": TRIM, "disabled": (90, 88, 92, 255), "pressed": TRIM_DARK, "hover": TRIM_LIGHT}[state]
    fill = {"normal": PANEL_LIGHT, "disabled": (46, 45, 50, 255), "pressed": PANEL,
            "hover": shade(PANEL_LIGHT, 0.2)}[state]
    c.rect(0, 0, size, size, INK, 3)
    c.rect(1, 1, size - 1, size - 1, edge, 2.5)
    c.rect(2, 2, size - 2, size - 2, fill, 2)
    ink = PARCHMENT if state != "disabled" else (120, 118, 120, 255)
    c.text(size / 2, size / 2 + (0.5 if state == "pressed" else 0), symbol, size * 0.62, ink)
    return c.finish()


def buttons_plus_minus():
    """Close, minus, plus and confirm, each as normal, disabled, pressed and hovered."""
    sheet = Sheet("buttons_plus_minus")
    for group, symbol in enumerate(("\u2715", "\u2212", "+", "\u2713")):
        for k, state in enumerate(("normal", "disabled", "pressed", "hover")):
            sheet.put(group * 4 + k, _symbol_button(16, symbol, state))
    return sheet.image


def select_arrow():
    """A small down arrow: cells 4 normal, 5 selected, 6 and 7 the same while hovered (0-3 plain)."""
    sheet = Sheet("select_arrow")
    for i in range(8):
        selected = i % 2 == 1
        hover = i >= 6
        colour = TRIM_LIGHT if selected else PARCHMENT
        if hover:
            colour = shade(colour, 0.4)
        c = Canvas(16, 16)
        c.poly([(3, 5), (13, 5), (8, 12)], colour)
        sheet.put(i, outlined(c.finish()))
    return sheet.image


def horizontal_arrows():
    """0 right, 1 left, 2 right hovered, 3 left hovered, 4 right pressed, 5 left pressed."""
    sheet = Sheet("horizontal_arrows")
    for i in range(6):
        right = i % 2 == 0
        colour = [PARCHMENT, TRIM_LIGHT, TRIM][i // 2]
        c = Canvas(16, 16)
        pts = [(4, 2.5), (12.5, 8), (4, 13.5)]
        if not right:
            pts = [(16 - x, y) for x, y in pts]
        c.poly(pts, colour)
        sheet.put(i, outlined(c.finish()))
    return sheet.image


def weapon_swap_buttons():
    """Swapping weapon sets: the swap arrows normal, hovered and pressed, then the same for the second set."""
    sheet = Sheet("weapon_swap_buttons")
    for i in range(6):
        state = ("normal", "hover", "pressed")[i % 3]
        symbol = "\u21c4" if i < 3 else "\u21c6"
        sheet.put(i, _symbol_button(16, symbol, state))
    return sheet.image


def keyboard_small():
    """Key caps in keyboard order: the bottom row z-m, then a-l, then q-p, each row from the left."""
    sheet = Sheet("keyboard_small")
    letters = {13: "a", 4: "b", 2: "c", 15: "d", 28: "e", 16: "f", 17: "g", 18: "h", 33: "i", 19: "j", 20: "k",
               21: "l", 6: "m", 5: "n", 34: "o", 35: "p", 26: "q", 29: "r", 14: "s", 30: "t", 32: "u", 3: "v",
               27: "w", 1: "x", 31: "y", 0: "z", 7: ",", 8: ".", 9: "/", 22: ";", 23: "'", 36: "[", 37: "]"}
    for i in range(40):
        c = Canvas(16, 16)
        c.rect(0.5, 0.5, 15.5, 15.5, INK, 2.5)
        c.rect(1.5, 1.5, 14.5, 14.5, (196, 192, 184), 2)
        c.rect(2.5, 2, 13.5, 11.5, (236, 232, 224), 1.5)
        if i in letters:
            c.text(8, 7, letters[i].upper(), 8.5, (40, 36, 40), MONO_BOLD)
        sheet.put(i, c.finish())
    return sheet.image


def damage_numbers():
    sheet = Sheet("damage_numbers")
    w, h = sheet.cell
    for i, char in enumerate("0123456789!"):
        c = Canvas(w, h)
        c.text(w / 2, h / 2, char, 14, (255, 255, 255), MONO_BOLD)
        sheet.put(i, outlined(c.finish(), (20, 16, 16, 255)))
    return sheet.image


def border_ring(w, h, colour, width=2, glow=None):
    """A transparent-centred frame, drawn around pictures of the cell's size minus the border."""
    c = Canvas(w, h)
    c.rect(0, 0, w, h, INK, 2)
    c.rect(0.6, 0.6, w - 0.6, h - 0.6, colour, 2)
    c.rect(width, width, w - width, h - width, (0, 0, 0, 0))
    if glow:
        c.rect(width, width, w - width, width + 1, glow)
    return c.finish()


def border_states(name, colours):
    sheet = Sheet(name)
    w, h = sheet.cell
    for i, colour in enumerate(colours):
        sheet.put(i, border_ring(w, h, colour, SLICED.get(name, 2) - 1))
    return sheet.image


BORDER_COLOURS = [TRIM, TRIM_LIGHT, (120, 200, 120, 255)]


def buildings_borders():
    return border_states("buildings_borders", BORDER_COLOURS)


def building_selection_border():
    return border_states("building_selection_border", [(120, 200, 120, 255), (170, 240, 170, 255), (240, 240, 160, 255)])


def building_resource_border():
    return border_states("building_resource_border", [(120, 170, 220, 255), (170, 210, 250, 255), (240, 240, 160, 255)])


def building_search_border():
    return border_states("building_search_border", [(220, 190, 100, 255), (250, 220, 140, 255), (250, 250, 200, 255)])


def building_groups_border():
    return border_states("building_groups_border", BORDER_COLOURS)


def action_round_frames():
    """Round icon frames of the action ring: normal, hovered, alternate action, alternate hovered."""
    sheet = Sheet("action_round_frames")
    w, _ = sheet.cell
    for i, colour in enumerate((TRIM, TRIM_LIGHT, (110, 170, 230, 255), (170, 210, 250, 255))):
        c = Canvas(w, w)
        c.ring(w / 2, w / 2, w / 2 - 1.2, 2.4, INK)
        c.ring(w / 2, w / 2, w / 2 - 1.4, 1.6, colour)
        sheet.put(i, c.finish())
    return sheet.image


def repeat_trade():
    """A check box: 0 empty, 1 ticked, 2 hovered."""
    sheet = Sheet("repeat_trade")
    for i in range(3):
        c = Canvas(16, 16)
        c.rect(1, 1, 15, 15, INK, 2)
        c.rect(2, 2, 14, 14, TRIM_LIGHT if i == 2 else TRIM, 1.5)
        c.rect(3.5, 3.5, 12.5, 12.5, PANEL, 1)
        if i == 1:
            c.line([(5, 8), (7.5, 11), (11.5, 5)], (140, 220, 120), 1.8)
        sheet.put(i, c.finish())
    return sheet.image


def tile_border_anim_32():
    """The highlight marker's pulse (cells 0, 1, 2, 6, 7, 8 growing brighter) and the pieces of a
    rectangle's border laid out as they sit in a frame: 3-5, 9-11 and 15-17 are a nine-piece frame
    (bottom row first), 22 and 27 the middles of one-tile-high and one-tile-wide strips, 36 a single
    tile, 37/38 the top/bottom ends of a column and 39/40 the right/left ends of a row."""
    sheet = Sheet("tile_border_anim_32")
    white = (255, 255, 255)

    def corners(alpha, length, width=2):
        c = Canvas(32, 32)
        colour = white + (alpha,)
        for x0, y0, dx, dy in ((1, 1, 1, 1), (31, 1, -1, 1), (1, 31, 1, -1), (31, 31, -1, -1)):
            c.line([(x0, y0 + dy * length), (x0, y0), (x0 + dx * length, y0)], colour, width)
        return c.finish()

    for level, cell in enumerate((0, 1, 2, 6, 7, 8)):
        sheet.put(cell, corners(110 + level * 29, 5 + level, 1.6 + level * 0.15))

    def edges(left, right, top, bottom):
        c = Canvas(32, 32)
        if left:
            c.rect(0, 0, 2, 32, white)
        if right:
            c.rect(30, 0, 32, 32, white)
        if top:
            c.rect(0, 0, 32, 2, white)
        if bottom:
            c.rect(0, 30, 32, 32, white)
        return c.finish()

    # rows of the frame counted from the bottom of the picture: row 0 is the bottom edge
    for row, (top, bottom) in enumerate(((False, True), (False, False), (True, False))):
        for col, (left, right) in enumerate(((True, False), (False, False), (False, True))):
            sheet.put(3 + col + row * 6, edges(left, right, top, bottom))
    sheet.put(22, edges(False, False, True, True))
    sheet.put(27, edges(True, True, False, False))
    sheet.put(36, edges(True, True, True, True))
    sheet.put(37, edges(True, True, True, False))
    sheet.put(38, edges(True, True, False, True))
    sheet.put(39, edges(False, True, True, True))
    sheet.put(40, edges(True, False, True, True))
    return sheet.image


def sight():
    """The direction mark under creatures: a ring with a notch pointing where the creature faces.
    Cells 6i..6i+5 idle towards direction i (a slow pulse); cells 48+6r..48+6r+5 sweep from near
    direction r+1 back to direction r, which the turning animation plays in either order."""
    sheet = Sheet("sight")

    def mark(angle, pulse):
        c = Canvas(32, 32)
        a = math.radians(angle)
        c.ring(16, 16, 12.5, 1.4, (255, 255, 255, 170))
        r0, r1 = 10.5 + pulse * 0.5, 15.8 + pulse * 0.2
        tip = (16 + r1 * math.cos(a), 16 - r1 * math.sin(a))
        left = (16 + r0 * math.cos(a + 0.42), 16 - r0 * math.sin(a + 0.42))
        right = (16 + r0 * math.cos(a - 0.42), 16 - r0 * math.sin(a - 0.42))
        c.poly([tip, left, right], (255, 255, 255))
        return c.finish()

    def direction_angle(i):
        # directions 0..7 run (-1,-1), (0,-1), (1,-1), (1,0), (1,1), (0,1), (-1,1), (-1,0): 225 degrees on
        return 225 + 45 * i

    for i in range(8):
        for k in range(6):
            pulse = math.sin(k / 6 * 2 * math.pi)
            sheet.put(6 * i + k, mark(direction_angle(i), pulse))
            sheet.put(48 + 6 * i + k, mark(direction_angle(i) + (5 - k) / 6 * 45, 0))
    return sheet.image


def portrait_borders():
    """A glowing frame around the portrait of the one the player deals with; cell 0 is faint."""
    sheet = Sheet("portrait_borders")
    for i in range(8):
        glow = 0.15 if i == 0 else 0.5 + 0.5 * math.sin(i / 8 * 2 * math.pi)
        colour = rgba(TRIM_LIGHT, int(70 + 185 * glow))
        c = Canvas(32, 32)
        c.rect(0, 0, 32, 32, colour, 3)
        c.rect(2, 2, 30, 30, (0, 0, 0, 0), 2)
        sheet.put(i, c.finish())
    return sheet.image


def portrait_animated_border():
    sheet = Sheet("portrait_animated_border")
    for i in range(5):
        c = Canvas(32, 32)
        c.rect(0, 0, 32, 32, INK, 3)
        c.rect(1, 1, 31, 31, TRIM, 3)
        c.rect(3, 3, 29, 29, (0, 0, 0, 0), 2)
        t = i / 5 * 2 * math.pi
        for k in range(4):
            angle = t + k * math.pi / 2
            x = 16 + 14.5 * max(-1, min(1, 1.4 * math.cos(angle)))
            y = 16 + 14.5 * max(-1, min(1, 1.4 * math.sin(angle)))
            c.circle(x, y, 1.6, TRIM_LIGHT)
        sheet.put(i, c.finish())
    return sheet.image


def pillars_flame():
    """The ends of the ability bar: a stone pillar with a flame, 48 frames of flicker."""
    sheet = Sheet("pillars_flame")
    for f in range(48):
        t = f / 48 * 2 * math.pi
        c = Canvas(16, 32)
        c.rect(3, 14, 13, 32, (120, 116, 110))
        c.rect(2, 12, 14, 15, (150, 146, 140))
        c.rect(4, 16, 6, 32, (146, 142, 136))
        sway = math.sin(t * 3) * 1.2
        height = 9 + math.sin(t * 5) * 1.5 + math.sin(t * 2) * 0.8
        c.poly([(8 + sway, 12 - height), (12, 8), (11.5, 12), (4.5, 12), (4, 8)], (240, 120, 40))
        c.poly([(8 + sway * 0.6, 12 - height * 0.6), (10.5, 9.5), (10, 12), (6, 12), (5.5, 9.5)], (255, 220, 100))
        sheet.put(f, outlined(c.finish()))
    return sheet.image

