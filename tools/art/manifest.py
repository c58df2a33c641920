"""Writes data/mods/core_2/assets.json from the same tables that made the files.

File names in the assets file are relative to the mod folder.
"""
import json
import os

from PIL import Image

from . import music, sounds
from .fonts import FONTS
from .layout import SHEETS
from .pictures import MOD, cursor_path, sheet_path, ui_path
from .sheets_ui import SLICED
from .ui_images import CURSORS, IMAGES, slicing_of


def _path(relative):
    return relative.replace(os.sep, "/")


def _sound(relative):
    return "assets/" + relative


def sound_section():
    walk = {s: [_sound(f"sounds/walk/{s}_{v + 1}.ogg") for v in range(sounds.WALK_VARIANTS)]
            for s in sounds.WALK_SURFACES}
    equipment = {group: {kind: [_sound(f"sounds/items/{group}_{kind}_{v + 1}.ogg")
                                for v in range(sounds.EQUIPMENT_VARIANTS)] for kind in kinds}
                 for group, kinds in sounds.EQUIPMENT.items()}
    ui = {name: [_sound(f"sounds/ui/{name}_{v + 1}.ogg") for v in range(count)] for name, count in sounds.UI.items()}
    return {
        "walk": walk,
        "equipment": equipment,
        "ui": ui,
        "events": {name: _sound(f"sounds/events/{name}.ogg") for name in sounds.EVENTS},
        "screens": {name: _sound(f"sounds/screens/{name}.ogg") for name in sounds.SCREENS},
        "combat": [{"id": sid, "file": _sound(f"sounds/combat/{sid}.ogg"), "name": name} for sid, name in sounds.COMBAT],
    }


def _tune(name):
    return f"assets/music/{name}.ogg"


def music_section():
    return {
        "general": [{"id": gid, "file": _tune(name)} for gid, name in music.GENERAL_TRACKS.items()],
        "locations": [{"file": _tune(name), "id": lid, "name": title} for lid, title, name in music.LOCATION_TRACKS],
        "biomes": [{"file": _tune(name), "biome": biome} for biome, name in sorted(music.BIOME_TRACKS.items())],
        "combat": [_tune(name) for name in music.COMBAT_TRACKS],
    }


COLORS = {
    "valid_border": [0, 200, 0, 100],
    "invalid_border": [214, 67, 24, 255],
    "regular_border": [200, 200, 200, 255],
    # by item rarity: normal, uncommon, rare, epic, mythic, and one beyond for anything higher
    "item_rarity": [[214, 210, 200, 255], [100, 210, 100, 255], [90, 150, 250, 255], [190, 100, 240, 255],
                    [250, 150, 40, 255], [250, 220, 90, 255]],
}

GUI_COLORS = {
    "basic": [222, 214, 196, 255],
    "success": [120, 210, 110, 255],
    "dark_success": [60, 140, 60, 255],
    "error": [230, 90, 70, 255],
    "tip": [230, 200, 110, 255],
    "tooltip": [210, 204, 190, 255],
    "tooltip_highlight": [250, 220, 140, 255],
    "link": [120, 180, 240, 255],
    "link_highlight": [66, 95, 56, 100],
    "link_selected": [207, 192, 178, 100],
    "item_description": [150, 146, 140, 255],
    "recipe_unavailable": [45, 11, 11, 25],
    "recipe_available_full": [144, 238, 144, 25],
    "item_selected": [66, 95, 56, 100],
    "header": [236, 200, 120, 255],
}


def tilesheet_entries():
    entries = []
    for name, (_, columns, rows, w, h) in SHEETS.items():
        entry = {"name": name, "tiles": [columns, rows], "file": _path(sheet_path(name))}
        if name in SLICED:
            bx, by = SLICED[name] if isinstance(SLICED[name], tuple) else (SLICED[name], SLICED[name])
            entry["slicing"] = [{"x": bx, "y": by, "w": w - 2 * bx, "h": h - 2 * by}] * (columns * rows)
        entries.append(entry)
    return entries


def texture_entries(root):
    entries = []
    for name, (_, border) in IMAGES.items():
        entry = {"name": name, "file": _path(ui_path(name))}
        if border is not None:
            with Image.open(os.path.join(root, MOD, ui_path(name))) as image:
                entry["slicing"] = slicing_of(image, border)
        entries.append(entry)
    return entries


def document(root):
    return {
        "sounds": sound_section(),
        "music": music_section(),
        "colors": COLORS,
        "graphics": {
            "tilesheets": tilesheet_entries(),
            "textures": texture_entries(root),
            "cursors": [{"name": name, "hotspot": list(hotspot), "file": _path(cursor_path(name))}
                        for name, hotspot in CURSORS.items()],
        },
        "fonts": [{"name": "Romulus", "path": "assets/fonts/" + FONTS[0][0]},
                  {"name": "Lato", "path": "assets/fonts/" + FONTS[1][0]}],
        "gui_colors": GUI_COLORS,
    }


def render(value, indent=0):
    """JSON with two-space indents, but small objects and lists of scalars kept on one line."""
    flat = json.dumps(value, ensure_ascii=False)
    scalars = lambda v: not isinstance(v, (dict, list))
    small = (isinstance(value, dict) and all(scalars(v) or (isinstance(v, list) and all(map(scalars, v)))
                                             for v in value.values())) \
        or (isinstance(value, list) and all(map(scalars, value)))
    if not isinstance(value, (dict, list)) or (small and indent * 2 + len(flat) <= 110):
        return flat
    pad, inner = "  " * indent, "  " * (indent + 1)
    if isinstance(value, dict):
        items = [f"{inner}{json.dumps(k, ensure_ascii=False)}: {render(v, indent + 1)}" for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    items = [inner + render(v, indent + 1) for v in value]
    return "[\n" + ",\n".join(items) + "\n" + pad + "]"


def write(root):
    doc = document(root)
    text = render(doc)
    assert json.loads(text) == doc
    with open(os.path.join(root, MOD, "assets.json"), "w", encoding="utf-8") as f:
        f.write(text + "\n")
