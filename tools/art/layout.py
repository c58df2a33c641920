"""Grid of every tile sheet: file, columns, rows and cell size in pixels.

Tile n of a sheet is column n mod columns, row n div columns, rows counted from the bottom of the
picture: tile 0 is the bottom-left cell.
"""

# name: (file under assets/gfx/sheets, columns, rows, cell width, cell height)
SHEETS = {
    "glyph32": ("glyph32.png", 16, 24, 32, 32),
    "buttons_plus_minus": ("buttons_plus_minus.png", 4, 4, 16, 16),
    "actions": ("actions.png", 10, 10, 32, 32),
    "gold_exchange": ("gold_exchange.png", 2, 1, 16, 16),
    "abilities": ("abilities.png", 16, 6, 32, 32),
    "items": ("items.png", 16, 8, 32, 32),
    "menu_screen_background": ("../ui/start_menu/main_background_frames.png", 2, 2, 640, 360),
    "resistance_eq_icons": ("resistance_eq_icons.png", 4, 1, 16, 16),
    "editor_icons": ("editor_icons.png", 4, 3, 16, 16),
    "tile_border_anim_32": ("tile_border_anim_32.png", 6, 7, 32, 32),
    "entity_editor_icons": ("entity_editor_icons.png", 3, 1, 16, 16),
    "eq_slots": ("eq_slots.png", 8, 4, 32, 32),
    "particles32": ("particles32.png", 8, 4, 32, 32),
    "damage_over_time": ("damage_over_time.png", 8, 1, 32, 32),
    "tile_transitions": ("tile_transitions.png", 15, 3, 32, 32),
    "sight": ("sight.png", 16, 6, 32, 32),
    "sundial": ("sundial.png", 4, 3, 32, 32),
    "animation_heard": ("animation_heard.png", 4, 1, 32, 32),
    "world_tiles": ("world_tiles.png", 16, 7, 32, 32),
    "world_tiles_overlay": ("world_tiles_overlay.png", 8, 4, 40, 36),
    "item_type_icons": ("item_type_icons.png", 8, 1, 16, 16),
    "buildings": ("buildings.png", 8, 8, 32, 32),
    "buildings_borders": ("buildings_borders.png", 3, 1, 34, 34),
    "settlement_base_resource_icons": ("settlement_base_resource_icons.png", 6, 3, 16, 16),
    "map_travel_path": ("map_travel_path.png", 9, 1, 16, 16),
    "menu_tabs": ("menu_tabs.png", 3, 1, 48, 24),
    "menu_tabs_icons": ("menu_tabs_icons.png", 7, 1, 16, 16),
    "keyboard_small": ("keyboard_small.png", 8, 5, 16, 16),
    "buttons": ("buttons.png", 5, 4, 32, 16),
    "buttons2": ("buttons2.png", 4, 3, 32, 16),
    "map_button_icons": ("map_button_icons.png", 5, 1, 16, 16),
    "button_enter": ("button_enter.png", 3, 1, 48, 16),
    "select_arrow": ("select_arrow.png", 4, 2, 16, 16),
    "passive_skills": ("passive_skills.png", 8, 5, 32, 32),
    "weapon_swap_buttons": ("weapon_swap_buttons.png", 6, 1, 16, 16),
    "resource_types": ("resource_types.png", 8, 4, 16, 16),
    "sex": ("sex.png", 2, 1, 16, 16),
    "portraits": ("../portraits/portraits.png", 10, 6, 52, 52),
    "horizontal_arrows": ("horizontal_arrows.png", 6, 1, 16, 16),
    "portrait_borders": ("portrait_borders.png", 4, 2, 32, 32),
    "skills": ("skills.png", 8, 6, 32, 32),
    "amplifiers": ("amplifiers.png", 8, 4, 32, 32),
    "pillars_flame": ("pillars_flame.png", 12, 4, 16, 32),
    "amplifier_slots": ("amplifier_slots.png", 6, 1, 32, 32),
    "region_exit": ("region_exit.png", 3, 3, 16, 16),
    "minimap_target": ("minimap_target.png", 11, 1, 16, 16),
    "damage_numbers": ("damage_numbers.png", 11, 1, 12, 16),
    "building_selection_border": ("building_selection_border.png", 3, 1, 34, 34),
    "building_resource_border": ("building_resource_border.png", 3, 1, 34, 34),
    "building_search_border": ("building_search_border.png", 3, 1, 34, 34),
    "move_dots": ("move_dots.png", 4, 1, 16, 16),
    "menu_buttons": ("menu_buttons.png", 4, 1, 96, 24),
    "exit_menu_buttons": ("exit_menu_buttons.png", 3, 3, 96, 24),
    "statistics": ("statistics.png", 6, 1, 16, 16),
    "game_modes": ("game_modes.png", 6, 1, 32, 32),
    "unknown_resource": ("unknown_resource.png", 5, 3, 16, 16),
    "action_round_frames": ("action_round_frames.png", 4, 1, 24, 24),
    "world_markers": ("world_markers.png", 2, 1, 10, 8),
    "aging": ("aging.png", 4, 1, 16, 16),
    "world_tiles_locations": ("world_tiles_locations.png", 8, 9, 40, 36),
    "amplifier_backgrounds": ("amplifier_backgrounds.png", 3, 1, 32, 32),
    "dices": ("dices.png", 3, 1, 16, 16),
    "portrait_animated_border": ("portrait_animated_border.png", 5, 1, 32, 32),
    "question_tooltip": ("question_tooltip.png", 2, 1, 16, 16),
    "sailing": ("sailing.png", 2, 1, 32, 32),
    "sleeping": ("sleeping.png", 4, 1, 32, 32),
    "repeat_trade": ("repeat_trade.png", 3, 1, 16, 16),
    "building_groups": ("building_groups.png", 8, 2, 16, 16),
    "building_groups_border": ("building_groups_border.png", 3, 1, 18, 18),
    "stackers": ("stackers.png", 8, 4, 32, 32),
}

# The ids the game gives the sheet names; the assets file only names them, this keeps the docs honest.
SHEET_IDS = {
    "glyph32": 1, "buttons_plus_minus": 2, "actions": 3, "gold_exchange": 4, "abilities": 5, "items": 6,
    "menu_screen_background": 7, "resistance_eq_icons": 8, "editor_icons": 9, "tile_border_anim_32": 10,
    "entity_editor_icons": 11, "eq_slots": 12, "particles32": 13, "damage_over_time": 14, "tile_transitions": 15,
    "sight": 16, "sundial": 17, "animation_heard": 19, "world_tiles": 20, "world_tiles_overlay": 21,
    "item_type_icons": 22, "buildings": 23, "buildings_borders": 24, "settlement_base_resource_icons": 25,
    "map_travel_path": 26, "menu_tabs": 27, "menu_tabs_icons": 28, "keyboard_small": 29, "buttons": 30,
    "buttons2": 31, "map_button_icons": 32, "button_enter": 33, "select_arrow": 34, "passive_skills": 35,
    "weapon_swap_buttons": 36, "resource_types": 37, "sex": 38, "portraits": 39, "horizontal_arrows": 40,
    "portrait_borders": 41, "skills": 42, "amplifiers": 43, "pillars_flame": 44, "amplifier_slots": 45,
    "region_exit": 46, "minimap_target": 47, "damage_numbers": 48, "building_selection_border": 49,
    "building_resource_border": 50, "building_search_border": 51, "move_dots": 52, "menu_buttons": 53,
    "exit_menu_buttons": 54, "statistics": 55, "game_modes": 56, "unknown_resource": 57,
    "action_round_frames": 58, "world_markers": 59, "aging": 60, "world_tiles_locations": 61,
    "amplifier_backgrounds": 62, "dices": 63, "portrait_animated_border": 64, "question_tooltip": 65,
    "sailing": 66, "sleeping": 67, "repeat_trade": 68, "building_groups": 69, "building_groups_border": 70,
    "stackers": 71,
}


def cell_box(name, index):
    """Pixel box (left, top, right, bottom) of a tile in the picture, top row first as PIL counts."""
    _, columns, rows, w, h = SHEETS[name]
    column, row = index % columns, index // columns
    top = (rows - 1 - row) * h
    return (column * w, top, column * w + w, top + h)
