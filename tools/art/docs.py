"""Writes docs/art.md: which picture each tile index of the data-indexed sheets shows."""
import json

from . import catalog
from .layout import SHEETS, SHEET_IDS

CP437_HIGH = (
    "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0"
)
CP437_LOW = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


def code_page():
    """The 256 characters of the code page, index = character code."""
    chars = list(CP437_LOW) + [chr(c) for c in range(32, 127)] + ["⌂"] + list(CP437_HIGH)
    assert len(chars) == 256
    return chars


def _grid(name):
    file, columns, rows, w, h = SHEETS[name]
    return (f'Sheet "{name}" (id {SHEET_IDS[name]}): `{file.split("/")[-1]}`, {columns} columns x {rows} rows '
            f"of {w}x{h} pixels, tiles 0-{columns * rows - 1}.")


def _table(entries, columns=4, label="tile", value="picture"):
    """Index | picture pairs, several per row to keep the page short."""
    head = "| " + " | ".join([label, value] * columns) + " |"
    rule = "|" + "---|" * (2 * columns)
    lines = [head, rule]
    for start in range(0, len(entries), columns):
        row = entries[start:start + columns]
        cells = [f"{i} | {text}" for i, text in row] + ["|"] * (columns - len(row))
        lines.append("| " + " | ".join(cells) + " |")
    return "\n".join(lines)


def _named(entries):
    return _table([(i, e[0] if isinstance(e, tuple) else e) for i, e in enumerate(entries)])


def _glyph_section():
    chars = code_page()
    rows = []
    for start in range(0, 256, 32):
        shown = "".join(c if c.strip() and c != "\u00a0" else "·" for c in chars[start:start + 32])
        rows.append(f"| {start}-{start + 31} | `{shown}` |")
    first = 256
    pictures = [(first + i, name) for i, (name, _) in enumerate(catalog.GLYPH_PICTURES)]
    return "\n".join([
        "## Glyphs", "", _grid("glyph32"), "",
        "White shapes on a transparent ground: the map tints each glyph with its definition's colour.",
        "Tiles 0-255 are a code page: the tile index is the character code, laid out like the classic PC",
        "character set (box lines and blocks fill the whole cell so walls join up). Tile 0, 32 and 255 are",
        f"empty. Tile {catalog.GLYPH_PLAYER} is not a shade block but the player figure (the player's default",
        "glyph). Letters suit creatures (`w` wolf, `B` bear, `@` people), symbols suit terrain (`.` floor, `#` wall,",
        "`~` and `≈` water, `♣` `♠` trees, `▲` mountain, `+` door).", "",
        "| tiles | characters (· is empty) |", "|---|---|", *rows, "",
        f"Tiles {first}-{first + len(pictures) - 1} are drawn pictures, also white for tinting:", "",
        _table(pictures), "",
        f"Tiles {first + len(pictures)}-{16 * 24 - 1} are empty spares.",
    ])


def _actions_section():
    entries = [(i, catalog.ACTIONS[i][0] if i in catalog.ACTIONS else "spare (dot)")
               for i in range(catalog.ACTION_COUNT)]
    return "\n".join([
        "## Actions", "", _grid("actions"), "",
        "The game draws these cells itself: 2 open, 9 fill, 12 enter, 14 melee attack, 15 rest until healed,",
        "18 rest, 19 tutorial, 20 build, 21 world map, 22 light fire, 24 drag, 25 skills, 26 sleep, 27 craft,",
        "28 clean, 29 pick up, 30 drink from map, 34 shoot, 36 equipment, 37 default action, 48 sleep till morning,",
        "49 sleep till evening, 51 converse, 52 trade, 53 move, 55 climb, 56 jump down, 59 rotate, 60 stash,",
        "62 leave region, 63 throw, 65 pass wall, 66 pickpocket, 67 rob, 68 extinguish, 74 track, 75 tame,",
        "78 level up, 79 level down, 82 pet. The others are for production actions (\"image\").", "",
        _table(entries),
    ])


def _world_section():
    tiles = []
    for slot, (biome, name) in enumerate(catalog.WORLD_BIOMES):
        first = slot * catalog.WORLD_VARIANTS
        tiles.append((f"{first}-{first + catalog.WORLD_VARIANTS - 1}", f"{name} (biome {biome})"))
    for i, d in enumerate(catalog.WORLD_DIRECTIONS):
        tiles.append((catalog.WORLD_ROAD_FIRST + i, f'road "{d}"'))
    for i, d in enumerate(catalog.WORLD_DIRECTIONS):
        tiles.append((catalog.WORLD_RIVER_FIRST + i, f'river "{d}"'))
    for i, name in enumerate(catalog.WORLD_EXTRAS):
        tiles.append((catalog.WORLD_EXTRAS_FIRST + i, name))
    for i, name in enumerate(catalog.WORLD_CARAVANS):
        tiles.append((catalog.WORLD_CARAVANS_FIRST + i, f"caravan: {name}"))
    return "\n".join([
        "## World map", "", _grid("world_tiles"), "",
        "Opaque ground squares, four variants per biome; road and river pieces are transparent overlays whose",
        "letters name the sides they leave the tile by (n up, s down, e right, w left), sorted as the loader",
        "sorts them. Water colours: the three ocean biomes are blue, so rivers read on every land biome.", "",
        _table(tiles, 3), "",
        _grid("world_tiles_overlay"), "",
        "Transparent pictures drawn over a tile, a little wider and taller than it (they overhang left, right",
        "and top):", "", _named(catalog.WORLD_OVERLAYS),
    ])


def _locations_section():
    entries = []
    for c, culture in enumerate(catalog.LOCATION_CULTURES):
        for l, level in enumerate(catalog.LOCATION_LEVELS):
            entries.append((c * len(catalog.LOCATION_LEVELS) + l, f"{culture} {level}"))
    first = len(entries)
    entries += [(first + i, name) for i, name in enumerate(catalog.LOCATION_SPECIALS)]
    later = len(entries)
    for c, culture in enumerate(catalog.LOCATION_LATER_CULTURES):
        for l, level in enumerate(catalog.LOCATION_LEVELS):
            entries.append((later + c * len(catalog.LOCATION_LEVELS) + l, f"{culture} {level}"))
    return "\n".join([
        "## Locations", "", _grid("world_tiles_locations"), "",
        "Settlement pictures by building style and size (level 0 hamlet to 3 city; the player's own",
        "settlements have their own style), then special locations, then the styles added later (the",
        "Grask's mud domes). Tiles 20-24 are the hidden-place marks for \"unknown_special_images\" by",
        "difficulty 1 to 5.", "",
        _table(entries),
    ])


def portrait_parts_document():
    """The layer list of the portrait picture, as portrait_parts.json wants it."""
    _, columns, rows, w, h = SHEETS["portraits"]
    layers = [{"name": n, "group": g, "opacity": 255} for n, g, _ in catalog.PORTRAIT_PARTS]
    return {"meta": {"size": {"w": columns * w, "h": rows * h}, "layers": layers}}


def _portraits_section():
    parts = [(i, f"{n} ({g}, {who})") for i, (n, g, who) in enumerate(catalog.PORTRAIT_PARTS)]
    text = json.dumps(portrait_parts_document(), indent=2)
    _, columns, rows, _, _ = SHEETS["portraits"]
    return "\n".join([
        "## Portraits", "", _grid("portraits"), "",
        "Layered parts, each in its own 52x52 cell, all aligned to one face so they stack. Hair, skin and",
        "brows are drawn in light greys because the game tints them with the palette colours of",
        "restrictions.json; eyes, clothes, backgrounds and accessories carry their own colours and want",
        "white (no palette) or a light palette. The k-th part layer of portrait_parts.json takes cell k",
        f"counted from the top-left of the picture, {columns} to a row (the loader's own rule gives the",
        f"same tile: (rows - 1 - k div {columns}) x {columns} + k mod {columns}). The parts in cell order, with",
        "the group and who they suit (a hint for restrictions.json):", "",
        _table(parts, 2, "layer k"), "",
        "portraits/portrait_parts.json for this picture (content owns the file; this is its exact text):", "",
        "```json", text, "```",
    ])


def _menu_section():
    from .menu_banner import HEIGHT, WIDTH
    return "\n".join([
        "## Main menu and fonts", "",
        f"Interface image 163 \"start_menu_background\" is the banner behind the main menu's buttons, {WIDTH} x",
        f"{HEIGHT} pixels: the menu's panel is {WIDTH}k x {HEIGHT}k pixels for a whole number k, so the banner is",
        "only ever scaled evenly. The buttons cover its middle; the ornament under the rod always stays clear",
        "of them, the crest in its point at most window sizes.", "",
        "The main font \"Romulus\" (`assets/fonts/romulus.ttf`) is Liberation Sans Narrow, narrow enough that",
        "every menu label fits inside its button's frame at the font size of every window size the settings",
        "offer. The secondary font \"Lato\" is Lato Regular. Both come unchanged from Debian packages, with",
        "their licences beside them.",
    ])


def _sounds_section():
    from . import music, sounds
    combat = [(sid, name) for sid, name in sounds.COMBAT]
    world = ", ".join(f"`{n}`" for n in sounds.EXTRAS)
    biomes = ", ".join(f"{b} {t}" for b, t in sorted(music.BIOME_TRACKS.items()))
    return "\n".join([
        "## Sounds and music", "",
        "Every sound type the game plays has its sounds in assets.json (footsteps and item sounds with two or",
        "three variants). Named combat sounds, for an animation's \"sound\" \"id\":", "",
        _table(combat, 4, "id", "shown as"), "",
        "Sounds for production actions and world events (their \"sound\" is a path from the program's folder):",
        f"`data/mods/core_2/assets/sounds/world/<name>.ogg` with <name> one of {world}.", "",
        "Music: general tracks main_menu (`assets/music/intro_Tolvren2.ogg`), theme, death and level_up;",
        "location tracks 1 Settlement, 2 Dungeon, 3 Cave; two combat tracks; and a track for every biome id",
        f"({biomes}).",
    ])


def build():
    sections = [
        "# Art of the core mod",
        "",
        "Every picture, sound, tune and font of `data/mods/core_2/assets` (and `data/Assets/gfx/logo.png`) is",
        "made by `tools/make_assets.py`; run `/usr/bin/python3 tools/make_assets.py` from the repository root",
        "to regenerate them, this page and `data/mods/core_2/assets.json`. The generated files are committed.",
        "",
        "Tile numbers: tile n of a sheet is column n mod columns, row n div columns, with rows counted from the",
        "**bottom** of the picture, so tile 0 is the bottom-left cell. The tables below are the cells that mod",
        "data names by number (\"glyph\", \"image\", \"icon\", \"tile_id\", world tile numbers, portrait parts).",
        "Indexes stay stable: new pictures are only ever added after the last one.",
        "",
        _glyph_section(),
        "",
        "## Items",
        "", _grid("items"), "",
        "Full-colour pictures on a transparent ground. Tile 73 is the picture of an item without one.", "",
        _named(catalog.ITEMS),
        "",
        "## Abilities", "", _grid("abilities"), "",
        "Symbol on a coloured square; the colour tells the school (steel, fire, frost, storm, death, poison,",
        "acid, holy, nature, arcane, shadow).", "", _named(catalog.ABILITIES),
        "",
        "## Skills", "", _grid("skills"), "", _named(catalog.SKILLS),
        "",
        "## Passive skills", "", _grid("passive_skills"), "", _named(catalog.PASSIVES),
        "",
        "## Ability amplifiers", "", _grid("amplifiers"), "", _named(catalog.AMPLIFIERS),
        "",
        "## Ability stackers", "", _grid("stackers"), "", _named(catalog.STACKERS),
        "",
        _actions_section(),
        "",
        "## Buildings", "", _grid("buildings"), "",
        "Small pictures drawn three times their size over a building's plot; framed by \"buildings_borders\".", "",
        _named(catalog.BUILDINGS),
        "",
        "## Building groups", "", _grid("building_groups"), "", _named(catalog.BUILDING_GROUPS),
        "",
        "## Resource types", "", _grid("resource_types"), "", _named(catalog.RESOURCE_TYPES),
        "",
        "## Equipment slots", "", _grid("eq_slots"), "",
        "Empty-slot pictures: tiles 0-19 follow the equipment slot numbers; from 20 on they are for extra",
        "slots (\"custom_eq_slots\" \"icon\").", "", _named(catalog.EQ_SLOTS),
        "",
        "## Particles", "", _grid("particles32"), "",
        "White, tinted by the particle's colour.", "", _named(catalog.PARTICLES),
        "",
        _world_section(),
        "",
        _locations_section(),
        "",
        _portraits_section(),
        "",
        _menu_section(),
        "",
        _sounds_section(),
        "",
    ]
    return "\n".join(sections)


def write(path):
    with open(path, "w", encoding="utf-8") as f:
        f.write(build())
