"""The interface images: one PNG each (the texture cache keeps one slicing per file), most of them
frames that the renderer stretches as nine slices, plus the logo, backgrounds and cursors."""
import math

from PIL import Image, ImageDraw

from .paint import (INK, PANEL, PANEL_DARK, PANEL_LIGHT, PARCHMENT, SERIF_BOLD, TRIM, TRIM_DARK, TRIM_LIGHT, Canvas,
                    font, mix, outlined, rgba, shade, symbol_tile)
from .menu_banner import menu_banner
from .sheets_ui import button_frame

WHITE = (255, 255, 255, 255)


def solid(w, h, colour):
    return Image.new("RGBA", (w, h), rgba(colour, colour[3] if len(colour) > 3 else 255))


def panel(w, h, border, fill=PANEL, edge=TRIM, radius=3, shadow_edge=True):
    """A framed panel: dark outline, trim, a darker inner line, then the fill."""
    c = Canvas(w, h)
    c.rect(0, 0, w, h, INK, radius + 1)
    c.rect(1, 1, w - 1, h - 1, edge, radius)
    inset = max(2, border - 1)
    if shadow_edge:
        c.rect(inset - 0.5, inset - 0.5, w - inset + 0.5, h - inset + 0.5, shade(edge, -0.5), max(0, radius - 1))
    c.rect(inset, inset, w - inset, h - inset, fill, max(0, radius - 1))
    c.rect(inset + 1, inset, w - inset - 1, inset + 0.8, shade(fill, 0.12))
    return c.finish()


def ring_frame(w, h, border, edge=TRIM, radius=3):
    """A frame with a transparent centre, drawn over pictures."""
    c = Canvas(w, h)
    c.rect(0, 0, w, h, INK, radius + 1)
    c.rect(1, 1, w - 1, h - 1, edge, radius)
    c.rect(border - 1, border - 1, w - border + 1, h - border + 1, INK, max(0, radius - 1))
    c.rect(border, border, w - border, h - border, (0, 0, 0, 0), max(0, radius - 1))
    return c.finish()


def line_piece(w, h, colour=TRIM):
    c = Canvas(w, h)
    c.rect(0, h / 2 - 1.5, w, h / 2 + 1.5, INK)
    c.rect(0, h / 2 - 0.5, w, h / 2 + 0.5, colour)
    c.poly([(w / 2, 0), (w / 2 + h / 2, h / 2), (w / 2, h), (w / 2 - h / 2, h / 2)], colour)
    return c.finish()


def bar(w, h, fill, edge=TRIM_DARK):
    c = Canvas(w, h)
    c.rect(0, 0, w, h, INK, 2)
    c.rect(1, 1, w - 1, h - 1, edge, 1.5)
    c.rect(2, 2, w - 2, h - 2, fill, 1)
    return c.finish()


def gradient_fill(w, h, top, bottom):
    image = Image.new("RGBA", (w, h))
    d = ImageDraw.Draw(image)
    for y in range(h):
        d.line([(0, y), (w, y)], fill=mix(rgba(top), rgba(bottom), y / max(1, h - 1)))
    return image


def arrow(direction, state):
    colour = {"normal": PARCHMENT, "hover": TRIM_LIGHT, "pressed": TRIM}[state]
    c = Canvas(16, 16)
    pts = [(4, 2), (13, 8), (4, 14)]
    if direction == "left":
        pts = [(16 - x, y) for x, y in pts]
    c.poly(pts, colour)
    return outlined(c.finish())


def checkbox(state):
    c = Canvas(16, 16)
    c.rect(1, 1, 15, 15, INK, 2)
    c.rect(2, 2, 14, 14, TRIM_LIGHT if state == "hover" else TRIM, 1.5)
    c.rect(3.5, 3.5, 12.5, 12.5, PANEL, 1)
    if state == "selected":
        c.line([(5, 8), (7.5, 11), (11.5, 5)], (150, 230, 130), 1.8)
    return c.finish()


def slider_handle(w, h, state):
    fill = {"normal": TRIM, "hover": TRIM_LIGHT, "selected": shade(TRIM_LIGHT, 0.3)}[state]
    c = Canvas(w, h)
    c.rect(0, 0, w, h, INK, 2)
    c.rect(1, 1, w - 1, h - 1, fill, 1.5)
    c.rect(w / 2 - 0.5, 3, w / 2 + 0.5, h - 3, shade(fill, -0.4))
    return c.finish()


def rail(w, h):
    c = Canvas(w, h)
    c.rect(0, 0, w, h, INK, min(w, h) / 2)
    c.rect(1, 1, w - 1, h - 1, PANEL_DARK, min(w, h) / 2 - 1)
    return c.finish()


def rarity_frame(colour):
    c = Canvas(32, 32)
    for k, alpha in enumerate((230, 150, 80, 35)):
        c.rect(k, k, 32 - k, 32 - k, rgba(colour, alpha), 3)
        c.rect(k + 1, k + 1, 31 - k, 31 - k, (0, 0, 0, 0), 2)
    return c.finish()


def badge(symbol, colour, size=48):
    c = Canvas(size, size)
    c.circle(size / 2, size / 2, size / 2 - 1, INK)
    c.circle(size / 2, size / 2, size / 2 - 2.5, colour)
    c.text(size / 2, size / 2, symbol, size * 0.5, (250, 250, 250))
    return c.finish()


def padlock(size=16):
    c = Canvas(16, 16)
    c.arc(8, 7, 3.6, 180, 360, INK, 2.4)
    c.arc(8, 7, 3.6, 180, 360, (200, 204, 214), 1.2)
    c.rect(3, 7, 13, 15, INK, 1.5)
    c.rect(4, 8, 12, 14, TRIM, 1)
    c.rect(7.3, 9.5, 8.7, 12.5, INK)
    return c.finish()


def weight_icon():
    c = Canvas(16, 16)
    c.arc(8, 5, 3, 180, 360, INK, 2.6)
    c.arc(8, 5, 3, 180, 360, (170, 172, 180), 1.4)
    c.poly([(3, 15), (4.5, 6), (11.5, 6), (13, 15)], (150, 152, 160))
    c.text(8, 11, "kg", 5, INK)
    return outlined(c.finish())


def sculpture():
    """The carved stand of the minimap's day dial: a base and a rim, open where the dial shows through
    (the dial fills the middle of the panel the stand is stretched over)."""
    c = Canvas(48, 24)
    c.poly([(2, 24), (9, 17), (39, 17), (46, 24)], TRIM_DARK)
    c.poly([(6, 23), (11, 19), (37, 19), (42, 23)], TRIM)
    for x in (8, 40):
        c.circle(x, 21.5, 1.5, TRIM_LIGHT)
    c.circle(24, 12, 11.5, TRIM_DARK)
    c.circle(24, 12, 10.8, TRIM_LIGHT)
    c.circle(24, 12, 10, (0, 0, 0, 0))
    return outlined(c.finish())


def ornament(w, h):
    c = Canvas(w, h)
    c.rect(0, h / 2 - 1, w, h / 2 + 1, TRIM)
    for x in (w * 0.25, w * 0.75):
        c.poly([(x, 1), (x + h / 2 - 1, h / 2), (x, h - 1), (x - h / 2 + 1, h / 2)], TRIM_DARK)
    c.poly([(w / 2, 0), (w / 2 + h * 0.7, h / 2), (w / 2, h), (w / 2 - h * 0.7, h / 2)], TRIM_LIGHT)
    c.circle(w / 2, h / 2, h * 0.18, (170, 60, 60))
    return outlined(c.finish())


def circle_mask(size=32):
    c = Canvas(size, size)
    c.circle(size / 2, size / 2, size / 2 - 0.5, WHITE)
    return c.finish()


def portrait_mask(w, h, radius=4):
    """Cuts a portrait's layers (and the veils over them) to the frame's rounded inside: only alpha counts."""
    c = Canvas(w, h)
    c.rect(0, 0, w, h, WHITE, radius)
    return c.finish()


def round_frame(size=40):
    c = Canvas(size, size)
    c.circle(size / 2, size / 2, size / 2, INK)
    c.circle(size / 2, size / 2, size / 2 - 1, TRIM)
    c.circle(size / 2, size / 2, size / 2 - 3, INK)
    c.circle(size / 2, size / 2, size / 2 - 4, (0, 0, 0, 0))
    return c.finish()


def bounty_poster():
    c = Canvas(96, 128)
    c.rect(0, 0, 96, 128, (120, 90, 56))
    c.rect(2, 2, 94, 126, (226, 206, 160))
    c.rect(14, 26, 82, 86, (190, 170, 130))
    c.circle(48, 50, 14, (150, 130, 100))
    c.rect(30, 62, 66, 86, (150, 130, 100), 6)
    image = c.finish()
    d = ImageDraw.Draw(image)
    f = font(SERIF_BOLD, 14)
    d.text((48, 14), "WANTED", font=f, fill=(90, 40, 30, 255), anchor="mm")
    for y in (96, 104, 112):
        d.line([(16, y), (80, y)], fill=(150, 120, 90, 255), width=1)
    return image


def textured_background(w, h, seed, top, bottom, hills, dark=False):
    """A painted scene for the large backgrounds: banded sky, hill ridges, a moon and stars."""
    image = Image.new("RGBA", (w, h))
    d = ImageDraw.Draw(image)
    bands = 24
    for b in range(bands):
        y0, y1 = h * b / bands, h * (b + 1) / bands
        d.rectangle([0, y0, w, y1], fill=mix(rgba(top), rgba(bottom), b / (bands - 1)))
    rnd = (seed * 7919) % 1000
    for i in range(70):
        x = (i * 97 + rnd * 13) % w
        y = (i * 53 + rnd * 7) % int(h * 0.5)
        size = 1 if i % 5 else 2
        d.rectangle([x, y, x + size - 1, y + size - 1], fill=(255, 250, 230, 200 if i % 3 else 255))
    d.ellipse([w * 0.72, h * 0.12, w * 0.72 + h * 0.16, h * 0.28], fill=(250, 240, 210, 255))
    d.ellipse([w * 0.72 + h * 0.03, h * 0.15, w * 0.72 + h * 0.07, h * 0.19], fill=(226, 214, 186, 255))
    for layer, (base, colour) in enumerate(hills):
        points = [(0, h)]
        for x in range(0, w + 16, 16):
            t = x / w * math.pi * 2
            y = h * base - h * 0.06 * math.sin(t * (1.3 + layer * 0.7) + seed + layer) \
                - h * 0.03 * math.sin(t * (4.1 + layer) + layer * 2)
            points.append((x, y))
        points.append((w, h))
        d.polygon(points, fill=rgba(colour))
    if dark:
        vignette = Image.new("L", (w, h), 0)
        vd = ImageDraw.Draw(vignette)
        for k in range(12):
            inset = k * min(w, h) / 30
            vd.rectangle([inset, inset, w - inset, h - inset], fill=int(k * 18))
        black = Image.new("RGBA", (w, h), (10, 0, 0, 255))
        image = Image.composite(image, black, vignette)
    return image


def menu_scene(frame=0):
    image = textured_background(640, 360, 3, (18, 20, 44), (120, 80, 90),
                                [(0.62, (56, 52, 78)), (0.72, (38, 40, 58)), (0.84, (22, 26, 36))])
    d = ImageDraw.Draw(image)
    # a small keep on the middle ridge with windows that flicker between frames
    d.rectangle([300, 208, 340, 262], fill=(30, 32, 46, 255))
    d.rectangle([292, 188, 306, 262], fill=(30, 32, 46, 255))
    d.rectangle([334, 196, 348, 262], fill=(30, 32, 46, 255))
    for i, (x, y) in enumerate(((298, 200), (316, 226), (340, 210), (326, 240))):
        lit = (i + frame) % 4 != 0
        d.rectangle([x, y, x + 3, y + 5], fill=(250, 200, 110, 255) if lit else (60, 50, 50, 255))
    return image


def menu_frames():
    frames = [menu_scene(f) for f in range(4)]
    sheet = Image.new("RGBA", (1280, 720))
    # tile n is column n mod 2, row n div 2 counted from the bottom
    for n, frame in enumerate(frames):
        sheet.paste(frame, ((n % 2) * 640, (1 - n // 2) * 360))
    return sheet


def death_screen():
    image = textured_background(640, 360, 9, (30, 8, 10), (90, 20, 24),
                                [(0.8, (40, 10, 12)), (0.9, (20, 6, 8))], dark=True)
    glyph = Image.new("RGBA", (640, 360), (0, 0, 0, 0))
    c = Canvas(120, 120)
    c.circle(60, 52, 34, (200, 180, 170, 90))
    c.rect(38, 70, 82, 100, (200, 180, 170, 90), 8)
    c.ellipse(47, 54, 10, 12, (0, 0, 0, 0))
    c.ellipse(73, 54, 10, 12, (0, 0, 0, 0))
    glyph.alpha_composite(c.finish(), (260, 90))
    image.alpha_composite(glyph)
    return image


def logo(w=512, h=160):
    """Our title: TOLVREN and a II below it, carved in bronze."""
    image = Image.new("RGBA", (w * 2, h * 2), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    f = font(SERIF_BOLD, int(150 * w / 512))
    d.text((w, h * 0.85), "TOLVREN", font=f, fill=(255, 255, 255, 255), anchor="mm")
    f2 = font(SERIF_BOLD, int(70 * w / 512))
    d.text((w, h * 1.65), "\u2014 II \u2014", font=f2, fill=(255, 255, 255, 255), anchor="mm")
    mask = image.getchannel("A")
    fill = gradient_fill(w * 2, h * 2, (255, 232, 160), (150, 96, 40))
    fill.putalpha(mask)
    small = fill.resize((w, h), Image.LANCZOS)
    return outlined(outlined(small, (60, 36, 20, 255)), (20, 12, 8, 200))


def small_logo():
    return logo(128, 48)


def cursor(kind):
    c = Canvas(32, 32)
    if kind.startswith("regular"):
        c.poly([(2, 2), (2, 24), (8, 18), (12, 27), (16, 25), (12, 16), (20, 16)], INK)
        c.poly([(4, 6), (4, 19.5), (8.5, 15.5), (12.6, 24.2), (13.6, 23.6), (9.6, 14.4), (15.6, 14.4)], PARCHMENT)
    else:
        # an open gloved hand
        c.rect(8, 12, 22, 28, INK, 5)
        for x, top in ((8.5, 7), (12.5, 4), (16.5, 4.5), (20.5, 7)):
            c.rect(x - 2.4, top, x + 2.4, 18, INK, 2.4)
        c.rect(9, 13, 21, 27, PARCHMENT, 4)
        for x, top in ((8.5, 8), (12.5, 5), (16.5, 5.5), (20.5, 8)):
            c.rect(x - 1.4, top, x + 1.4, 17, PARCHMENT, 1.4)
        c.poly([(8, 18), (3, 14), (2, 16), (8, 24)], PARCHMENT)
    if kind.endswith("invalid"):
        c.circle(24, 24, 6.5, INK)
        c.circle(24, 24, 5.5, (200, 50, 40))
        c.line([(21.5, 21.5), (26.5, 26.5)], (255, 255, 255), 1.4)
        c.line([(26.5, 21.5), (21.5, 26.5)], (255, 255, 255), 1.4)
    return c.finish()


CURSORS = {"regular": (2, 2), "regular_invalid": (2, 2), "grabby": (14, 10), "grabby_invalid": (14, 10)}


def _unknown_ability():
    return symbol_tile(32, "?", "shadow")


def _ability_slot_empty():
    c = Canvas(32, 32)
    c.rect(0, 0, 32, 32, PANEL_DARK, 3)
    c.rect(2, 2, 30, 30, (30, 29, 36), 2)
    c.text(16, 16, "\u2726", 12, (60, 58, 70))
    return c.finish()


def _hover(w, h):
    c = Canvas(w, h)
    c.rect(0, 0, w, h, rgba(TRIM_LIGHT, 230), 3)
    c.rect(2, 2, w - 2, h - 2, rgba(TRIM_LIGHT, 60), 2)
    return c.finish()


def _stolen_slot():
    return panel(32, 32, 4, fill=(70, 30, 30, 255), edge=(120, 60, 50, 255))


def _translucent(w, h, alpha):
    return solid(w, h, (16, 14, 20, alpha))


def _progress_fill(w, h, top, bottom):
    image = gradient_fill(w, h, top, bottom)
    return image


# name: (builder, nine-slice border in pixels or None)
IMAGES = {
    "blank_background": (lambda: solid(32, 32, WHITE), None),
    "logo": (logo, None),
    "blank_border": (lambda: ring_frame(16, 16, 2, edge=(255, 255, 255, 255), radius=0), 2),
    "topbar_progress_background": (lambda: bar(64, 12, PANEL_DARK), 3),
    "itemslot": (lambda: ring_frame(32, 32, 3), 4),
    "itemslot_bg": (lambda: panel(32, 32, 3, fill=(30, 29, 36, 255), edge=TRIM_DARK), 4),
    "itemslot_bg_light": (lambda: panel(32, 32, 3, fill=(62, 60, 72, 255), edge=TRIM_DARK), 4),
    "split_stack_background": (lambda: panel(48, 48, 6), 7),
    "ability_bar_background": (lambda: panel(64, 40, 6, fill=PANEL_DARK), 8),
    "ability_slot_empty": (_ability_slot_empty, None),
    "ability_slot_frame": (lambda: ring_frame(32, 32, 3, edge=TRIM), 4),
    "ability_slot_hover": (lambda: _hover(32, 32), 4),
    "tooltip_bg_ability": (lambda: panel(48, 48, 5, fill=(24, 26, 38, 240), edge=(110, 120, 170, 255)), 7),
    "tooltip_bg_item": (lambda: panel(48, 48, 5, fill=(30, 26, 22, 240), edge=TRIM), 7),
    "tooltip_separator": (lambda: line_piece(64, 6), 20),
    "split_stack_scroll": (lambda: rail(8, 32), 3),
    "split_stack_scrollbar": (lambda: slider_handle(8, 16, "normal"), 3),
    "inventory_weight_background": (lambda: bar(64, 12, PANEL_DARK), 3),
    "inventory_weight_icon": (weight_icon, None),
    "item_rarity_no_item": (lambda: rarity_frame((90, 90, 96)), 5),
    "item_rarity_normal": (lambda: rarity_frame((220, 220, 220)), 5),
    "item_rarity_uncommon": (lambda: rarity_frame((90, 210, 90)), 5),
    "item_rarity_rare": (lambda: rarity_frame((80, 150, 250)), 5),
    "item_rarity_epic": (lambda: rarity_frame((190, 90, 240)), 5),
    "item_rarity_mythic": (lambda: rarity_frame((250, 150, 40)), 5),
    "eq_char_items_frame": (lambda: ring_frame(48, 48, 5), 6),
    "eq_char_background": (lambda: panel(48, 48, 5, fill=(28, 28, 36, 255)), 6),
    "eq_background": (lambda: panel(64, 64, 8), 10),
    "eq_box_separator": (lambda: line_piece(64, 6), 20),
    "top_ornament": (lambda: ornament(96, 16), None),
    "loot_box": (lambda: panel(48, 48, 6), 7),
    "minimap_frame": (lambda: ring_frame(64, 64, 6), 8),
    "minimap_sundial_frame": (round_frame, None),
    "minimap_sundial_sculpture": (sculpture, None),
    "left_arrow_normal": (lambda: arrow("left", "normal"), None),
    "left_arrow_hover": (lambda: arrow("left", "hover"), None),
    "left_arrow_pressed": (lambda: arrow("left", "pressed"), None),
    "right_arrow_normal": (lambda: arrow("right", "normal"), None),
    "right_arrow_hover": (lambda: arrow("right", "hover"), None),
    "right_arrow_pressed": (lambda: arrow("right", "pressed"), None),
    "player_icon_frame": (lambda: ring_frame(60, 60, 4), 6),
    "base_bar": (lambda: bar(64, 10, PANEL_DARK), 3),
    "casting_bar": (lambda: bar(96, 16, PANEL_DARK, TRIM), 4),
    "casting_bar_fill": (lambda: _progress_fill(32, 8, (255, 230, 150), (210, 150, 60)), None),
    "casting_bar_icon_mask": (circle_mask, None),
    "resource_background": (lambda: panel(32, 32, 3, fill=(30, 29, 36, 255), edge=TRIM_DARK, radius=5), 5),
    "menu_background": (lambda: panel(64, 64, 8), 10),
    "menu_ornament": (lambda: ornament(128, 18), None),
    "chat_background": (lambda: _translucent(32, 32, 170), None),
    "chat_channel_normal": (lambda: button_frame(32, 16, "normal"), 4),
    "chat_channel_hover": (lambda: button_frame(32, 16, "hover"), 4),
    "chat_channel_select": (lambda: button_frame(32, 16, "selected"), 4),
    "chat_slider_rail": (lambda: rail(8, 32), 3),
    "chat_slider_normal": (lambda: slider_handle(8, 16, "normal"), 3),
    "chat_slider_hover": (lambda: slider_handle(8, 16, "hover"), 3),
    "options_half_segment_slider_frame": (lambda: bar(32, 12, PANEL_DARK), 3),
    "options_half_segment_slider_fill": (lambda: _progress_fill(32, 12, TRIM_LIGHT, TRIM), None),
    "checkbox_normal": (lambda: checkbox("normal"), None),
    "checkbox_hover": (lambda: checkbox("hover"), None),
    "checkbox_selected": (lambda: checkbox("selected"), None),
    "options_small_slider_normal": (lambda: slider_handle(12, 16, "normal"), None),
    "options_small_slider_hover": (lambda: slider_handle(12, 16, "hover"), None),
    "input_background": (lambda: panel(32, 16, 3, fill=(18, 17, 22, 255), edge=TRIM_DARK, radius=2), 4),
    "options_header_full": (lambda: panel(128, 24, 5, fill=PANEL_LIGHT), 7),
    "options_slider_rail": (lambda: rail(64, 8), 3),
    "segment_split": (lambda: solid(4, 32, TRIM_DARK), None),
    "editor_menu_top": (lambda: panel(64, 24, 5, fill=PANEL_LIGHT), 6),
    "unknown_ability": (_unknown_ability, None),
    "announcement_background": (lambda: panel(128, 32, 6, fill=(22, 20, 28, 220)), 10),
    "tweet": (lambda: badge("\u2709", (80, 130, 180)), None),
    "tolvren_logo": (small_logo, None),
    "patreon_logo": (lambda: badge("\u2665", (190, 80, 70)), None),
    "notification_background": (lambda: panel(64, 32, 6, fill=(26, 24, 32, 235)), 8),
    "twitter_follow": (lambda: badge("\u2709", (80, 130, 180)), None),
    "discord": (lambda: badge("\u263a", (100, 100, 190)), None),
    "world_map_border": (lambda: ring_frame(32, 32, 6), 8),
    "game_menu_background": (lambda: panel(64, 64, 10, fill=PANEL_DARK), 12),
    "game_menu_window": (lambda: panel(64, 64, 8), 10),
    "settlement_base_resource": (lambda: panel(20, 20, 3, fill=(40, 38, 48, 255), edge=TRIM_DARK), 4),
    "ui_box_separator": (lambda: line_piece(64, 6), 20),
    "base_portrait_border": (lambda: portrait_mask(60, 60), 6),
    "table_border": (lambda: ring_frame(16, 16, 2, edge=TRIM_DARK, radius=1), 3),
    "skill_level_box": (lambda: panel(24, 24, 3, fill=PANEL_LIGHT), 4),
    "skill_level_box_hover": (lambda: panel(24, 24, 3, fill=shade(PANEL_LIGHT, 0.2), edge=TRIM_LIGHT), 4),
    "skill_level_box_selected": (lambda: panel(24, 24, 3, fill=TRIM_DARK, edge=TRIM_LIGHT), 4),
    "dark_background": (lambda: _translucent(16, 16, 200), None),
    "skill_border": (lambda: ring_frame(40, 40, 4), 5),
    "skill_hover": (lambda: _hover(40, 40), 5),
    "skill_selected": (lambda: ring_frame(40, 40, 4, edge=(140, 220, 140, 255)), 5),
    "slider_rail": (lambda: rail(64, 8), 3),
    "slider_normal": (lambda: slider_handle(12, 20, "normal"), None),
    "slider_hover": (lambda: slider_handle(12, 20, "hover"), None),
    "slider_selected": (lambda: slider_handle(12, 20, "selected"), None),
    "action_separator": (lambda: line_piece(64, 4, TRIM_DARK), 20),
    "portrait_border_world": (lambda: ring_frame(36, 36, 2, radius=2), 3),
    "building_border": (lambda: panel(48, 48, 6), 7),
    "building_recipes_border": (lambda: ring_frame(48, 48, 5), 6),
    "start_menu_background": (menu_banner, None),
    "skill_progress_border": (lambda: bar(64, 10, PANEL_DARK), 3),
    "skill_progress_bar": (lambda: _progress_fill(16, 6, (150, 230, 140), (60, 150, 70)), None),
    "death_screen": (death_screen, None),
    "bounty_poster": (bounty_poster, None),
    "itemslot_bg_stolen": (_stolen_slot, 4),
    "youtube": (lambda: badge("\u25b6", (180, 60, 50)), None),
    "settlement_management_bar": (lambda: panel(128, 32, 6, fill=PANEL_LIGHT), 8),
    "settlement_management_frame": (lambda: panel(64, 64, 8), 10),
    "building_lock_background": (lambda: _translucent(32, 32, 160), None),
    "building_lock": (padlock, None),
}

# The interface image names the game knows, with their ids (docs and checks only).
IMAGE_IDS = {
    "blank_background": 1, "blank_border": 2, "topbar_progress_background": 3, "itemslot": 4, "itemslot_bg": 5,
    "itemslot_bg_light": 6, "split_stack_background": 9, "ability_bar_background": 10, "ability_slot_empty": 11,
    "ability_slot_frame": 12, "ability_slot_hover": 13, "tooltip_bg_ability": 14, "tooltip_bg_item": 15,
    "tooltip_separator": 17, "split_stack_scroll": 18, "split_stack_scrollbar": 19,
    "inventory_weight_background": 20, "inventory_weight_icon": 21, "item_rarity_no_item": 22,
    "item_rarity_normal": 23, "item_rarity_uncommon": 24, "item_rarity_rare": 25, "item_rarity_epic": 26,
    "item_rarity_mythic": 27, "eq_char_items_frame": 28, "eq_char_background": 29, "eq_background": 30,
    "eq_box_separator": 31, "top_ornament": 32, "logo": 33, "loot_box": 34, "minimap_frame": 42,
    "minimap_sundial_frame": 45, "minimap_sundial_sculpture": 46, "left_arrow_normal": 50, "left_arrow_hover": 51,
    "left_arrow_pressed": 52, "right_arrow_normal": 53, "right_arrow_hover": 54, "right_arrow_pressed": 55,
    "player_icon_frame": 60, "base_bar": 63, "casting_bar": 64, "casting_bar_fill": 65, "casting_bar_icon_mask": 66,
    "resource_background": 67, "menu_background": 72, "menu_ornament": 73, "chat_background": 77,
    "chat_channel_normal": 78, "chat_channel_hover": 79, "chat_channel_select": 80, "chat_slider_rail": 81,
    "chat_slider_normal": 82, "chat_slider_hover": 83, "options_half_segment_slider_frame": 91,
    "options_half_segment_slider_fill": 92, "checkbox_normal": 93, "checkbox_hover": 94, "checkbox_selected": 95,
    "options_small_slider_normal": 100, "options_small_slider_hover": 101, "input_background": 102,
    "options_header_full": 109, "options_slider_rail": 110, "segment_split": 118, "editor_menu_top": 119,
    "unknown_ability": 123, "announcement_background": 124, "tweet": 127, "tolvren_logo": 129, "patreon_logo": 130,
    "notification_background": 133, "twitter_follow": 134, "discord": 135, "world_map_border": 141,
    "game_menu_background": 142, "game_menu_window": 143, "settlement_base_resource": 144, "ui_box_separator": 145,
    "base_portrait_border": 146, "table_border": 147, "skill_level_box": 148, "skill_level_box_hover": 149,
    "skill_level_box_selected": 150, "dark_background": 151, "skill_border": 152, "skill_hover": 153,
    "skill_selected": 154, "slider_rail": 155, "slider_normal": 156, "slider_hover": 157, "slider_selected": 158,
    "action_separator": 159, "portrait_border_world": 160, "building_border": 161, "building_recipes_border": 162,
    "start_menu_background": 163, "skill_progress_border": 164, "skill_progress_bar": 165, "death_screen": 166,
    "bounty_poster": 167, "itemslot_bg_stolen": 168, "youtube": 169, "settlement_management_bar": 170,
    "settlement_management_frame": 171, "building_lock_background": 172, "building_lock": 173,
}


def slicing_of(image, border):
    """The nine-slice centre in picture pixels, y counted from the bottom (symmetric, so the same)."""
    w, h = image.size
    bx, by = min(border, (w - 1) // 2), min(border, (h - 1) // 2)
    return {"x": bx, "y": by, "w": w - 2 * bx, "h": h - 2 * by}

