"""Writes every picture of the core mod (and the program's own logo) as PNG files."""
import os

from . import glyphs, portraits, sheets_icons, sheets_ui, sheets_world, catalog
from .layout import SHEETS
from .ui_images import CURSORS, IMAGES, cursor, menu_frames, menu_scene

MOD = os.path.join("data", "mods", "core_2")
SHEET_DIR = os.path.join("assets", "gfx", "sheets")
UI_DIR = os.path.join("assets", "gfx", "ui")
CURSOR_DIR = os.path.join("assets", "gfx", "cursors")
TILEBG = os.path.join("assets", "gfx", "tilebg.png")
MAIN_BACKGROUND = os.path.join("assets", "gfx", "ui", "start_menu", "main_background.png")
PROGRAM_LOGO = os.path.join("data", "Assets", "gfx", "logo.png")

BUILDERS = {
    "glyph32": glyphs.make_sheet,
    "buttons_plus_minus": sheets_ui.buttons_plus_minus,
    "actions": sheets_icons.actions,
    "gold_exchange": sheets_icons.gold_exchange,
    "abilities": lambda: sheets_icons.symbol_sheet("abilities", catalog.ABILITIES),
    "items": None,  # below, from the item painters
    "menu_screen_background": menu_frames,
    "resistance_eq_icons": sheets_icons.resistance_eq_icons,
    "editor_icons": sheets_icons.editor_icons,
    "tile_border_anim_32": sheets_ui.tile_border_anim_32,
    "entity_editor_icons": sheets_icons.entity_editor_icons,
    "eq_slots": sheets_icons.eq_slots,
    "particles32": sheets_icons.particles,
    "damage_over_time": sheets_icons.damage_over_time,
    "tile_transitions": sheets_world.tile_transitions,
    "sight": sheets_ui.sight,
    "sundial": sheets_world.sundial,
    "animation_heard": sheets_world.animation_heard,
    "world_tiles": sheets_world.world_tiles,
    "world_tiles_overlay": sheets_world.world_tiles_overlay,
    "item_type_icons": sheets_icons.item_type_icons,
    "buildings": sheets_world.buildings,
    "buildings_borders": sheets_ui.buildings_borders,
    "settlement_base_resource_icons": sheets_icons.settlement_base_resource_icons,
    "map_travel_path": sheets_world.map_travel_path,
    "menu_tabs": sheets_ui.menu_tabs,
    "menu_tabs_icons": sheets_icons.menu_tabs_icons,
    "keyboard_small": sheets_ui.keyboard_small,
    "buttons": sheets_ui.buttons,
    "buttons2": sheets_ui.buttons2,
    "map_button_icons": sheets_icons.map_button_icons,
    "button_enter": sheets_ui.button_enter,
    "select_arrow": sheets_ui.select_arrow,
    "passive_skills": lambda: sheets_icons.symbol_sheet("passive_skills", catalog.PASSIVES),
    "weapon_swap_buttons": sheets_ui.weapon_swap_buttons,
    "resource_types": sheets_icons.resource_types,
    "sex": sheets_icons.sex,
    "portraits": portraits.make_sheet,
    "horizontal_arrows": sheets_ui.horizontal_arrows,
    "portrait_borders": sheets_ui.portrait_borders,
    "skills": lambda: sheets_icons.symbol_sheet("skills", catalog.SKILLS),
    "amplifiers": lambda: sheets_icons.symbol_sheet("amplifiers", catalog.AMPLIFIERS),
    "pillars_flame": sheets_ui.pillars_flame,
    "amplifier_slots": sheets_icons.amplifier_slots,
    "region_exit": sheets_world.region_exit,
    "minimap_target": sheets_world.minimap_target,
    "damage_numbers": sheets_ui.damage_numbers,
    "building_selection_border": sheets_ui.building_selection_border,
    "building_resource_border": sheets_ui.building_resource_border,
    "building_search_border": sheets_ui.building_search_border,
    "move_dots": sheets_world.move_dots,
    "menu_buttons": sheets_ui.menu_buttons,
    "exit_menu_buttons": sheets_ui.exit_menu_buttons,
    "statistics": sheets_icons.statistics,
    "game_modes": sheets_icons.game_modes,
    "unknown_resource": sheets_icons.unknown_resource,
    "action_round_frames": sheets_ui.action_round_frames,
    "world_markers": sheets_world.world_markers,
    "aging": sheets_icons.aging,
    "world_tiles_locations": sheets_world.world_tiles_locations,
    "amplifier_backgrounds": sheets_icons.amplifier_backgrounds,
    "dices": sheets_icons.dices,
    "portrait_animated_border": sheets_ui.portrait_animated_border,
    "question_tooltip": sheets_icons.question_tooltip,
    "sailing": sheets_world.sailing,
    "sleeping": sheets_world.sleeping,
    "repeat_trade": sheets_ui.repeat_trade,
    "building_groups": sheets_icons.building_groups,
    "building_groups_border": sheets_ui.building_groups_border,
    "stackers": lambda: sheets_icons.symbol_sheet("stackers", catalog.STACKERS),
}


def items_sheet():
    from .items import item_picture
    from .paint import Sheet
    sheet = Sheet("items")
    for i, (_, painter, material) in enumerate(catalog.ITEMS):
        sheet.put(i, item_picture(painter, material))
    return sheet.image


def sheet_path(name):
    return os.path.normpath(os.path.join(SHEET_DIR, SHEETS[name][0]))


def ui_path(name):
    if name == "blank_background":
        return TILEBG
    return os.path.join(UI_DIR, name + ".png")


def cursor_path(name):
    return os.path.join(CURSOR_DIR, name + ".png")


def _save(image, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    # palette-free RGBA, maximum compression; no text chunks so the files do not change between runs
    image.save(path, optimize=True)


def make_all(root):
    mod = os.path.join(root, MOD)
    assert set(BUILDERS) == set(SHEETS), set(BUILDERS) ^ set(SHEETS)
    for name in SHEETS:
        image = items_sheet() if name == "items" else BUILDERS[name]()
        _, columns, rows, w, h = SHEETS[name]
        assert image.size == (columns * w, rows * h), (name, image.size)
        _save(image, os.path.join(mod, sheet_path(name)))
    for name, (builder, _) in IMAGES.items():
        _save(builder(), os.path.join(mod, ui_path(name)))
    _save(menu_scene(0), os.path.join(mod, MAIN_BACKGROUND))
    for name in CURSORS:
        _save(cursor(name), os.path.join(mod, cursor_path(name)))
    _save(IMAGES["logo"][0](), os.path.join(root, PROGRAM_LOGO))
