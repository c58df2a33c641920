#!/usr/bin/env python3
"""Checks the data of a mod folder (by default the core mod) without the game: JSON syntax, unique ids,
references between files, the ids the code asks for by name, and the files the loaders write back.

Usage: tools/check_core_mod.py [mod folder] [tutorial file]
Exit status 0 when nothing is wrong; otherwise every problem is printed, one per line.

A mod whose "mod.json" names "mods_required" adds to those mods (read from the folders beside it): it
needs none of the files, and its references may name the ids they define.
"""

import json
import os
import re
import sys

sys.dont_write_bytecode = True  # keep the tools folder free of caches
from art.catalog import WORLD_CARAVANS, WORLD_CARAVANS_FIRST  # noqa: E402
from core_ability_texts import ability_text_problems  # noqa: E402
from core_animations import animation_loops, animation_problems  # noqa: E402
from core_crafts import first_building_problems, first_craft_problems, first_load_problems  # noqa: E402
from core_contrast import fixed_ink_problems  # noqa: E402
from core_economy import home_stock, map_lacks, order_taker_problems, raisable_problems  # noqa: E402
from core_looks import creature_look_problems, people_colour_problems  # noqa: E402
from core_map_pockets import pocket_problems  # noqa: E402
from core_messages import ability_outcome_problems, centred_message_problems, main_message_problems  # noqa: E402
from core_scales import entity_scale_problems, production_problems, race_healing_problems  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LEVEL_TILES = 192 * 192  # the tiles of one local map level
DRINKABLE_LIQUIDS = {1, 2, 3, 7, 8}  # water, wine, ale, milk, nectar

BIOMES = {"shallow_ocean": 1, "ocean": 2, "deep_ocean": 3, "desert": 4, "savanna": 6, "tropical_rainforest": 7,
          "grasslands": 8, "forest": 9, "swamp": 10, "low_mountain": 12, "mountain": 13, "high_mountain": 14, "peak": 15,
          "boreal_forest": 16, "tundra": 17, "snow": 18}
TARGETS = {"any", "tile", "random", "item", "health", "non_actor", "actor", "self", "aoe_self", "line", "horizontal_line",
           "line_health", "back_and_forth", "aoe_target", "aoe_tile", "cone", "corpse", "line_cone"}
EXP_SOURCES = {"world_travel", "location_discovery", "location_details_discovery", "artifact_discovery", "attack", "ability",
               "parry", "dodge", "craft", "upgrade_item", "drag", "throw", "climb", "jump_down", "salvage", "settle",
               "resource_discovery", "pickpocket", "rob", "production", "order", "track", "tame"}
CONVERSATION_TYPES = {"begin_conversation", "rumour", "trade", "directions", "back_to_main", "exit", "order",
                      "special_locations", "train", "ask_trainers", "hire_to_party", "sail", "migrate"}
# Steps whose answer the conversation shows while they are current; the others end the talk, start it
# afresh or hand over to another screen.
SHOWN_ANSWER_TYPES = CONVERSATION_TYPES - {"exit", "back_to_main", "trade", "order"}
DAY_PARTS = {"midnight", "after_midnight", "small_hours", "early_morning", "morning", "noon", "afternoon",
             "late_afternoon", "evening", "late_evening", "night", "late_night"}
PERSON_COMPONENTS = ["persona", "humanoid", "relations", "name", "position_2d", "health"]
TAG_OPTIONS = {"player_tag", "sleep_in_bed", "damaging_healing", "immune_to_fear", "cover_from_weather", "unique_entity",
               "no_fatigue", "is_corpse", "ritual_birth"}
PORTRAIT_GROUPS = {"0_Background": 1, "1_Hair_BACK_TIED": 2, "2_Hair_BACK_SHORT": 3, "3_Hair_BACK_MEDIUM": 4,
                   "4_Hair_BACK_LONG": 5, "5_Base_body": 6, "19_Clothes_beneath": 7, "21_Clothes_top": 8, "6_Base_face": 9,
                   "7_Hair_base_SHORT": 10, "8_Hair_base_RANDOM": 11, "9_Ears": 12, "10_Wrinkles": 13,
                   "11_Eyes_background": 14, "12_Tattoos": 15, "14_Face_Features": 16, "15_Eyes": 17, "16_Brows": 18,
                   "17_Mouths": 19, "18_Scars": 20, "22_Beard": 21, "23_Mustache": 22, "13_Nose": 23,
                   "20_Accessories": 24, "24_Hair_TOP_SHORT": 25, "25_Hair_TOP_LONG": 26, "26_Hair_TOP_fringe": 27,
                   "27_Hair_TOP_mohawk": 28, "28_Hair_ADD": 29, "29_Horns": 30, "30_Head_Accessories": 31}
# Ability effect names that take a number ("effects") and those that name something ("effects_keys").
NAMED_EFFECTS = {"summon", "sense", "summon_on_move", "cage", "summon_weather", "magic_power_per_entity", "aura",
                 "stacker", "effect_per_stack", "turn_damage_to_stacks", "stacker_to_dot"}
NUMBER_EFFECTS = {
    "light_source", "bleed_per_damage", "full_vision", "heal", "fear", "movement_speed", "damage_weapon", "damage",
    "damage_type", "damage_bonus", "resistance", "immobilize", "aoe_range", "aoe_shape", "aoe_break", "break_armor",
    "charge", "disadvantage", "knockback", "lunge", "rollback", "pierce", "poison_effect", "chain", "hide", "disarm",
    "trade_places", "regeneration", "hit_self", "damage_reduce", "damage_reduce_percent", "burn", "damage_as_life",
    "corrupt", "stun", "power_up", "challenge", "deflection", "neutralize", "hide_health", "bleed", "revenge_counter",
    "strength", "endurance", "dexterity", "intelligence", "willpower", "hit_chance", "parry_chance", "stamina", "silence",
    "summon_count", "sight", "construct_item_cost", "ally_command", "reset_cooldown_on_kill", "consume_tick_damage",
    "damage_bonus_percent", "increase_effect", "vulnerable", "knockback_damage_percent", "burn_stamina",
    "health_for_stamina", "thorns", "magic_deflection", "pull_target", "resistance_percent",
    "repeat_ability_second_weapon", "damage_on_missing_health", "attack_speed", "damage_on_missing_stamina",
    "increase_target_cooldown", "clear_cooldowns", "magic_power_damage", "weapon_damage_to_magic", "always_hit",
    "critical_hit_chance", "ability_can_crit", "magic_to_weapon_damage", "distance_damage", "skill_level_damage",
    "remove_on_next_ability", "move_to_side", "ability_damage_multiplier", "ignore_party", "copy_to_party",
    "reduce_random_cooldown", "dmg_on_cooldown", "dmg_per_companion", "damage_from_thorns", "cast_heals", "frostbite",
    "stacker_count"}
NEEDS_DAMAGE_TYPE = {"damage_bonus", "resistance", "resistance_percent"}
# Effects that only shape the hit of a "damage" entry: without one the use strikes nothing.
SHAPES_DAMAGE = {"damage_weapon", "magic_power_damage", "skill_level_damage", "weapon_damage_to_magic",
                 "magic_to_weapon_damage", "damage_on_missing_health", "damage_on_missing_stamina", "distance_damage",
                 "dmg_per_companion", "damage_from_thorns", "ability_can_crit", "damage_as_life", "revenge_counter"}
# Passive effect names and the type numbers their "passive_effects" texts are kept under.
PASSIVE_EFFECT_TYPES = {
    "infravision": 2, "sneaking": 4, "sight": 5, "regeneration": 7, "hit_bonus": 8, "move_speed": 11,
    "bonus_one_handed_damage_percent": 12, "bonus_two_handed_damage_percent": 13, "bonus_damage": 15,
    "lower_exp_needed": 21, "disable_consumer": 22, "carry_weight_stat": 23, "extra_weight": 24, "full_sight": 25,
    "bonus_scavenging": 26, "attack_on_parry": 29, "increase_effect_value": 30, "parry": 31, "extra_equip_slot": 32,
    "resource_discovery": 33, "movement_stamina": 34, "points_of_interest": 35, "resting_bonus": 36, "area_maps": 37,
    "immunity": 38, "block_counter": 39, "dodge": 40, "sight_behind": 41, "fall_damage": 42, "production_action": 43,
    "thorns_for_missing_health": 44, "carry_capacity": 45, "health_bonus_percent": 46, "max_stamina": 47,
    "health_tick": 48, "attack_speed": 49, "movement_penalty": 50, "production_action_speed": 51, "heal_on_kill": 53,
    "2h_dual_wield": 54, "see_stamina": 55, "target_resistance": 56, "self_resistance": 57, "damage_to_effect": 58,
    "light_source": 59, "tool_type": 60, "death_under_effect_gain_stamina": 61, "damage_type_reduction": 62,
    "spread_entity": 63, "discover_poi_range": 64, "reveal_poi": 65, "salvage_chance": 66, "food_during_travel": 67,
    "discover_all_tiers": 68, "extra_loot": 69, "critical_hit": 70, "critical_hit_from_dex": 71, "bounty_reduce": 72,
    "hide_identity": 73, "extra_backpack_slots": 74, "purchase_prices": 75, "bonus_production_action": 76,
    "bonus_production_chance_item_type": 77, "plant_growth_time": 78, "bonus_crafting_unit": 79,
    "famine_display": 80, "critical_damage": 81, "statistic_percent": 82, "companion": 83, "party_move_speed": 84,
    "analyze_weakness": 85, "analyze_speed": 86, "leader_stats": 87, "thorns": 88, "thorns_crit": 89,
    "death_under_effect_gain_health": 90, "thorns_ranged": 91, "thirst_on_effect": 92, "ocean_travel": 93,
    "on_damage_type_stack": 94,
}
PASSIVE_EFFECTS = set(PASSIVE_EFFECT_TYPES)
EQUIPMENT_SLOTS = {"head_armor", "head_cloth", "amulet", "cape", "ammo", "right_hand", "left_hand", "torso_cloth",
                   "torso_armor", "gloves", "belt", "ring1", "ring2", "legs_armor", "legs_cloth", "boots", "backpack",
                   "disabled_slots", "custom_slots"}
TUTORIAL_SUBJECTS = ["welcome", "welcome_demo", "movement", "looking", "pickup", "inventory", "nearby", "combat", "health",
                     "stamina", "fatigue", "sight", "building", "creating_items", "hunger", "world_map", "leveling_up",
                     "scoring", "crime", "aging"]
# The key-bound actions each tutorial page teaches (ids of the default key table), and the production
# actions of the core mod it names: the page must name the key each has by default.
TUTORIAL_KEYS = {
    "welcome": [10, 13, 12, 14, 67, 11, 15, 22], "movement": [1, 2, 3, 4, 5, 6, 57, 61, 55, 59, 63],
    "looking": [66], "inventory": [10, 30, 35, 36, 32], "combat": [13, 65], "health": [18, 19],
    "stamina": [18, 19], "fatigue": [20], "building": [14], "creating_items": [12, 26], "hunger": [30, 35],
    "world_map": [11],
}
TUTORIAL_PRODUCTION_KEYS = {"pickup": ["core_2_Gather", "core_2_Chop"]}
DEFAULT_KEYS_SOURCE = os.path.join("src", "systems", "input", "DefaultKeyBindings.cpp")
# Ids the program names itself.
FIXED_ENTITIES = ["core_2_Sea", "430"]
FIXED_ANIMATIONS = ["16", "17", "54", "36", "120", "37", "34", "163", "core_2_Parry", "core_2_Tame_animal", "core_2_Pet"]
FIXED_ABILITIES = ["12", "88", "89"]
FIXED_PRODUCTION_ACTIONS = ["4", "core_2_deconstruct"]
COMPONENT_TYPES = 74
# What the entity editor's panels draw and play: interface images 1, 2, 81-83, 91-95, 100-102, 110, 118,
# tile sheets 1, 2, 5, 6, 13, 51 and sound 33, by name.
EDITOR_IMAGES = ["blank_background", "blank_border", "chat_slider_rail", "chat_slider_normal", "chat_slider_hover",
                 "options_half_segment_slider_frame", "options_half_segment_slider_fill", "checkbox_normal",
                 "checkbox_hover", "checkbox_selected", "options_small_slider_normal", "options_small_slider_hover",
                 "input_background", "options_slider_rail", "segment_split"]
EDITOR_SHEETS = ["glyph32", "buttons_plus_minus", "abilities", "items", "particles32", "building_search_border"]
EDITOR_GRAB_SOUND = "button_click"
# What the credits and the victory summary draw: interface images 129 and 72, by name.
ENDING_IMAGES = ["tolvren_logo", "menu_background"]
# What the families of a settlement order from its crafters (head cloth, legs cloth, torso cloth, belt, boots,
# amulet, rings, gloves, cape) and what its company's soldiers order (head, legs and torso armour, weapons,
# left hand).
FAMILY_ITEM_TYPES = {2, 8, 5, 6, 9, 3, 12, 11, 10}
COMPANY_ITEM_TYPES = {1, 7, 4, 13, 14}
# Component types whose names the cards of things show as captions.
CARD_COMPONENT_TYPES = (4, 12, 33, 47)
RARITY_COUNT = 5
# How the program names the actions it queues: "ActionType::X, "Name"", the planner's plans and the
# named actions of orders.
QUEUED_ACTION_PATTERNS = (re.compile(r'ActionType::\w+\s*,\s*"([^"]+)"'),
                          re.compile(r'\bAction(?:\s+\w+)?\s*[({]\s*[^,()"]+,\s*"([^"]+)"'),
                          re.compile(r'addPlan<\w+>\(\s*\w+,\s*\w+,\s*"([^"]+)"'),
                          re.compile(r'makeNamedAction\([^,]+,\s*"([^"]+)"'))


OCCUPATION_COMPONENTS = ("persona", "humanoid", "relations", "name", "position_2d", "health")


# Ingredient slots and magic slots of the crafting tab.
CRAFTING_SLOTS = 5


def queued_action_names():
    """Every action name the program's sources queue, found in src/ beside this tool; none without them."""
    names = set()
    src = os.path.join(ROOT, "src")
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                text = f.read()
            for pattern in QUEUED_ACTION_PATTERNS:
                names.update(m.group(1) for m in pattern.finditer(text))
    return sorted(names)


# Founding a settlement takes over 300 units of resources of this type.
FOUNDING_RESOURCE_TYPE = 11
# A new character, level 1 with its first gear, stands against a boar (level 3) and falls to a bear (level 5).
HOME_HUNTER_LEVEL = 3

# The definition keys that make a thing a tool, and the tool type each serves as ("tool" lists them by id).
TOOL_KEYS = {"anvil": 1, "cutter": 4, "fisher": 5, "hammer": 6, "miner": 9, "smelter": 10, "tailor_tool": 11,
             "tailor_workplace": 12, "woodcutter": 13, "workbench": 14}


def tool_types_of(definition):
    """The tool types a definition serves as."""
    types = {kind for key, kind in TOOL_KEYS.items() if key in definition}
    for entry in definition.get("tool", []) if isinstance(definition.get("tool"), list) else []:
        if isinstance(entry, dict):
            types.add(entry.get("id"))
    return types


class Checker:
    def __init__(self, mod, tutorial):
        self.mod = mod
        self.tutorial = tutorial
        self.problems = []
        self.required = required_mods(mod)

    def fail(self, where, text):
        self.problems.append(f"{where}: {text}")

    def path(self, *parts):
        return os.path.join(self.mod, *parts)

    def load(self, rel, required=True):
        full = self.path(rel)
        if not os.path.exists(full):
            if required and not self.required:
                self.fail(rel, "missing")
            return None
        try:
            with open(full, encoding="utf-8") as f:
                return json.load(f)
        except (ValueError, UnicodeDecodeError) as e:
            self.fail(rel, f"not valid JSON: {e}")
            return None

    def load_folder(self, rel):
        folder = self.path(rel)
        out = []
        if not os.path.isdir(folder):
            if not self.required:
                self.fail(rel, "missing folder")
            return out
        for name in sorted(os.listdir(folder)):
            doc = self.load(os.path.join(rel, name))
            if doc is not None:
                out.append((os.path.join(rel, name), doc))
        return out

    def unique(self, where, items, what):
        seen = {}
        for origin, i in items:
            if i in seen:
                self.fail(origin, f"{what} id {i!r} also defined in {seen[i]}")
            seen[i] = origin
        return seen

    def ref(self, where, value, table, what):
        if value not in table:
            self.fail(where, f"unknown {what} {value!r}")

    def run(self):
        self.read_all()
        if self.problems:
            return self.problems
        if self.required:
            return self.run_added()
        self.check_entities()
        self.check_abilities()
        self.check_character()
        self.check_buildings()
        self.check_world()
        self.check_locations()
        self.check_crafters()
        self.check_trade_and_armies()
        self.check_skills()
        self.check_talk()
        self.check_portraits()
        self.check_messages()
        self.check_tutorial()
        self.check_fixed_ids()
        self.check_sheet_cells()
        self.check_editor_assets()
        self.check_fixed_inks()
        self.check_scales()
        self.check_home_water()
        self.check_map_pockets()
        return self.problems

    def run_added(self):
        """The checks of what a mod adds to the mods it requires: every name its building maps place is
        defined by one of them or by itself."""
        known = set(self.defs)
        for name in self.required:
            folder = os.path.join(os.path.dirname(os.path.abspath(self.mod)), name)
            if not os.path.isdir(folder):
                folder = os.path.join(ROOT, "data", "mods", name)
            base = Checker(folder, self.tutorial)
            base.read_all()
            for problem in base.problems:
                self.fail(f"required mod {name}", problem)
            known.update(base.defs)
        for map_id, found in self.maps.items():
            for entity in sorted(found["names"] - known):
                self.fail(found["file"], f"places unknown entity {entity!r}")
        return self.problems

    # ---- reading ----
    def read_all(self):
        mod_json = self.load("mod.json")
        if mod_json is not None:
            for key in ("name", "version", "author", "mods_required"):
                if key not in mod_json:
                    self.fail("mod.json", f"no {key!r}")
        self.entity_files = self.load_folder("entities")
        self.entities = self.unique("entities", [(o, d.get("id")) for o, d in self.entity_files], "entity")
        self.defs = {d.get("id"): d for _, d in self.entity_files}
        self.anim_files = self.load_folder("animations")
        self.animations = self.unique("animations", [(o, d.get("id")) for o, d in self.anim_files], "animation")
        self.ability_files = self.load_folder("abilities")
        self.abilities = self.unique("abilities", [(o, d.get("id")) for o, d in self.ability_files], "ability")
        self.character = self.load("character.json") or {}
        self.skills_doc = self.load("skills.json") or []
        self.skills = self.unique("skills.json", [("skills.json", s.get("id")) for s in self.skills_doc], "skill")
        self.passives_doc = self.load("passives.json") or []
        self.passives = self.unique("passives.json", [("passives.json", p.get("id")) for p in self.passives_doc], "passive")
        self.amps_doc = self.load("ability_amplifiers.json") or []
        self.amps = self.unique("ability_amplifiers.json", [("ability_amplifiers.json", a.get("id")) for a in self.amps_doc],
                                "amplifier")
        self.stackers_doc = self.load("ability_stackers.json") or []
        self.stackers = self.unique("ability_stackers.json",
                                    [("ability_stackers.json", s.get("id")) for s in self.stackers_doc], "stacker")
        self.weather_doc = self.load("weather.json") or []
        self.weather = self.unique("weather.json", [("weather.json", w.get("id")) for w in self.weather_doc], "weather")
        self.dialogues_doc = self.load("dialogues.json") or []
        self.dialogues = self.unique("dialogues.json", [("dialogues.json", d.get("id")) for d in self.dialogues_doc],
                                     "dialogue")
        self.building_files = self.load_folder("buildings")
        self.buildings = self.unique("buildings", [(o, d.get("id")) for o, d in self.building_files], "building")
        self.maps = self.read_building_maps()
        self.locations = self.load("locations.json") or {}
        self.messages = self.load("messages.json") or {}
        self.milestone_files = []
        folder = self.path("milestones")
        if os.path.isdir(folder):
            for group in sorted(os.listdir(folder)):
                if not os.path.isdir(os.path.join(folder, group)):
                    self.fail(f"milestones/{group}", "milestones must sit in group folders")
                    continue
                for name in sorted(os.listdir(os.path.join(folder, group))):
                    rel = f"milestones/{group}/{name}"
                    doc = self.load(rel)
                    if doc is not None:
                        self.milestone_files.append((rel, doc))
        self.milestones = self.unique("milestones", [(o, d.get("id")) for o, d in self.milestone_files], "milestone")
        self.production_actions = {p.get("id") for p in self.character.get("production_actions", [])}
        self.production_action_records = {p.get("id"): p for p in self.character.get("production_actions", [])}
        # Carried, worn or placed beside the worker, or a passive of the worker's own.
        self.tools_a_player_can_have = set()
        for _, d in self.entity_files:
            if "item" in d or "craftable" in d:
                self.tools_a_player_can_have |= tool_types_of(d)
        for p in self.passives_doc:
            for e in p.get("effects", []):
                if e.get("effect") == "tool_type":
                    self.tools_a_player_can_have.add(e.get("value"))
        self.tags = {t.get("id") for t in self.character.get("tags", [])}
        self.races = {r.get("id"): r for r in self.character.get("races", [])}

    def read_building_maps(self):
        maps = {}
        folder = self.path("building_maps")
        if not os.path.isdir(folder):
            if not self.required:
                self.fail("building_maps", "missing folder")
            return maps
        for name in sorted(os.listdir(folder)):
            rel = f"building_maps/{name}"
            if not name.endswith(".smap"):
                self.fail(rel, "not a .smap file")
                continue
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                line = f.read().split("\n")[0]
            fields = line.split("|")
            try:
                count = int(fields[9])
                levels = {int(fields[10 + 2 * i]): fields[11 + 2 * i] for i in range(count)}
                w, h = int(fields[7]), int(fields[8])
            except (IndexError, ValueError):
                self.fail(rel, "cannot read the map text")
                continue
            names = set()
            for z, cells in levels.items():
                columns = cells.split("*")
                if len(columns) != w + 1 or any(len(c.split("&")) != h + 1 for c in columns):
                    self.fail(rel, f"level {z} does not cover the {w + 1} x {h + 1} rectangle")
                for column in columns:
                    for cell in column.split("&"):
                        names.update(n for n in cell.split(",") if n)
            if fields[0] in maps:
                self.fail(rel, f"map id {fields[0]!r} defined twice")
            maps[fields[0]] = {"file": rel, "type": fields[2], "levels": levels, "names": names}
        return maps

    # ---- entities ----
    def check_entities(self):
        for origin, d in self.entity_files:
            for key in ("id", "name", "description", "components"):
                if not isinstance(d.get(key), (str, list)) or (key == "id" and not isinstance(d.get(key), str)):
                    self.fail(origin, f"missing or mistyped {key!r}")
            comps = d.get("components", [])
            if len(comps) != len(set(comps)):
                self.fail(origin, "a component is listed twice")
            for c in comps:
                if c in ("name", "position_2d", "collidable", "seen", "block_light", "location_objective", "bounty",
                         "relations", "consumer", "crafter", "stackable", "actor", "persona"):
                    continue
                if c not in d:
                    self.fail(origin, f"component {c!r} listed without its data")
            self.check_entity_refs(origin, d)

    def type_named(self, section, index):
        names = self.messages.get(section, [])
        return isinstance(index, int) and 0 <= index < len(names) and isinstance(names[index], str) and names[index] != ""

    def check_entity_refs(self, origin, d):
        E, A = self.entities, self.animations
        if "health" in d or "corpse" in d:
            corpse = d.get("corpse")
            if corpse is None:
                self.fail(origin, "has health but no corpse")
            for c in (corpse if isinstance(corpse, list) else [{"id": corpse}] if corpse else []):
                self.ref(origin, c.get("id"), E, "corpse")
        craft = d.get("craftable")
        if craft:
            for key in ("time", "tools", "resources", "resource_types"):
                if key not in craft:
                    self.fail(origin, f"craftable without {key!r}")
            for r in craft.get("resources", []):
                self.ref(origin, r.get("id"), E, "ingredient")
                if r.get("id") in self.defs and "value" not in self.defs[r["id"]]:
                    self.fail(origin, f"ingredient {r['id']!r} has no value")
            for b in craft.get("backgrounds", []):
                self.ref(origin, b, E, "background")
            if "item" in d:
                # The crafting tab has five ingredient slots and five magic slots.
                units = sum(r.get("amount", 0) for key in ("resources", "resource_types")
                            for r in craft.get(key, []) if isinstance(r, dict) and isinstance(r.get("amount"), int))
                if units > CRAFTING_SLOTS or craft.get("magic_slots", 0) > CRAFTING_SLOTS:
                    self.fail(origin, f"craftable item needs {units} ingredients and {craft.get('magic_slots', 0)} "
                                      f"magic slots; the crafting tab has {CRAFTING_SLOTS} of each")
            else:
                self.check_building_recipe(origin, craft)
        for slot, entries in d.get("equipment", {}).items():
            if slot not in EQUIPMENT_SLOTS:
                self.fail(origin, f"unknown equipment slot {slot!r}")
            if slot in ("disabled_slots", "custom_slots"):
                continue
            for e in entries:
                self.ref(origin, e.get("id"), E, "equipment item")
                if "item" not in self.defs.get(e.get("id"), {"item": 1}):
                    self.fail(origin, f"equipment entry {e.get('id')!r} is not an item")
        for group, products in d.get("producer", {}).get("products", {}).items():
            if group not in self.production_actions:
                self.fail(origin, f"product group {group!r} names no production action")
            for p in products:
                self.ref(origin, p.get("id"), E, "product")
        if d.get("producer"):
            self.check_producer(origin, d)
        rr = d.get("random_resource")
        if rr:
            for i in rr.get("entity", []) + rr.get("spawn_at", []):
                self.ref(origin, i, E, "spawned entity")
            self.check_random_resource(origin, rr)
        us = d.get("usable")
        if us:
            if us.get("ability"):
                self.ref(origin, us["ability"], self.abilities, "ability")
            if us.get("recipe"):
                self.ref(origin, us["recipe"], E, "recipe")
        if "transform_liquid" in d:
            self.ref(origin, d["transform_liquid"].get("swap_to_index"), E, "liquid transform")
        mc = d.get("map_connector")
        if isinstance(mc, dict) and mc.get("opposite_connector"):
            self.ref(origin, mc["opposite_connector"], E, "opposite connector")
        for s in d.get("skills", {}).get("skills", []):
            self.ref(origin, s, self.skills, "skill")
        owned = set(d.get("skills", {}).get("skills", []))
        for ms in d.get("skills", {}).get("milestones", []):
            self.ref(origin, ms, self.milestones, "milestone")
            doc = next((m for _, m in self.milestone_files if m.get("id") == ms), None)
            if doc and doc.get("skill_id") not in owned:
                self.fail(origin, f"milestone {ms!r} belongs to a skill the definition lacks")
        for a in d.get("ability_user", []):
            self.ref(origin, a, self.abilities, "ability")
        for dl in d.get("dialogues", []):
            self.ref(origin, dl, self.dialogues, "dialogue")
        for t in d.get("tags", []):
            self.ref(origin, t, self.tags, "tag")
        ai = d.get("artificial_intelligence")
        if ai:
            for t in ai.get("allies", []) + ai.get("enemies", []):
                self.ref(origin, t, self.tags, "tag")
            for p in ai.get("allow_production", []):
                self.ref(origin, p, self.production_actions, "production action")
        if "humanoid" in d and d["humanoid"].get("race"):
            self.ref(origin, d["humanoid"]["race"], self.races, "race")
        if "weapon" in d and d["weapon"].get("attack_animation"):
            self.ref(origin, d["weapon"]["attack_animation"], A, "animation")
        # The creatures' equipping plans name the types they look for.
        for component, section in (("item", "item_type"), ("weapon", "weapon_type")):
            if component in d and not self.type_named(section, d[component].get("type")):
                self.fail(origin, f"{component} type {d[component].get('type')!r} has no name in {section}")
        if "damage_applier" in d:
            self.ref(origin, d["damage_applier"].get("dmg_animation"), A, "animation")
        for a in d.get("on_enter", {}).get("ability", []):
            self.ref(origin, a, self.abilities, "ability")
        od = d.get("on_destruction")
        if od:
            for c in od.get("change_entities_globally", []):
                for i in [c.get("from")] + c.get("to", []):
                    self.ref(origin, i, E, "entity")
            for c in od.get("change_weather", []):
                self.ref(origin, c.get("from"), self.weather, "weather")
                self.ref(origin, c.get("to"), self.weather, "weather")
            for t in od.get("trigger_weather", []):
                self.ref(origin, t.get("weather_id"), self.weather, "weather")
            for r in od.get("recipes", []):
                self.ref(origin, r, E, "recipe")
        light = d.get("light_source")
        if isinstance(light, dict) and light.get("finish", -1) != -1:
            # The game reads it as the world minute the light goes out, long past when the thing appears.
            self.fail(origin, f"light_source finish {light.get('finish')!r} puts the light out for good the "
                              f"moment the world clock is past it; -1 keeps it burning")
        if "food" in d and "value" not in d:
            self.fail(origin, "food without value")
        nutrition = d.get("food", {}).get("nutrition") if isinstance(d.get("food"), dict) else None
        if "food" in d and not (isinstance(nutrition, int) and nutrition >= 1):
            self.fail(origin, f"food nutrition {nutrition!r} is not a whole number of at least 1")
        if "fuel" in d and "value" not in d:
            self.fail(origin, "fuel without value")
        persona = "persona" in d.get("components", [])
        if persona and not all(c in d["components"] for c in ("humanoid", "relations", "name", "position_2d", "health",
                                                               "equipment", "skills")):
            self.fail(origin, "a person needs humanoid, relations, name, position_2d, health, equipment and skills")

    def check_producer(self, origin, d):
        """What a player works from a resource reaches the pack: an action that uses the resource up and
        wears the tool, a tool a player can have, products that are items and can be made."""
        producer = d["producer"]
        creature = "actor" in d.get("components", [])
        for group, products in producer.get("products", {}).items():
            action = self.production_action_records.get(group)
            if action is None:
                continue
            if action.get("durability", 0):
                # A repair keeps its target and spares the tool: the resource would give for ever.
                self.fail(origin, f"product group {group!r} names a repair action (\"durability\" "
                                  f"{action['durability']}): the resource is never used up and no tool wears")
            elif creature and not producer.get("delay_on_use"):
                self.fail(origin, f"product group {group!r}: a creature without \"delay_on_use\" is destroyed "
                                  f"by its first {action.get('name', group)!r}")
            tool = action.get("required_tool", 0)
            if isinstance(tool, int) and tool > 0 and tool not in self.tools_a_player_can_have:
                self.fail(origin, f"product group {group!r}: no item or placeable thing serves as tool type "
                                  f"{tool}, which {action.get('name', group)!r} needs")
            for p in products:
                made = self.defs.get(p.get("id"))
                if made is None:
                    continue
                amount = p.get("amount", [0, 0])
                if "item" not in made:
                    self.fail(origin, f"product {p['id']!r} of {group!r} is no item: it never reaches the pack")
                elif not (isinstance(p.get("percent_chance"), (int, float)) and p["percent_chance"] > 0) or \
                        not (isinstance(amount, list) and amount and max(amount) >= 1):
                    self.fail(origin, f"product {p['id']!r} of {group!r} can never be made "
                                      f"(chance {p.get('percent_chance')!r}, amount {amount!r})")

    # ---- animations and abilities ----
    def check_abilities(self):
        for origin, a in self.anim_files:
            if not isinstance(a.get("name"), str) or not isinstance(a.get("sound", {}).get("id"), str) \
                    or "volume" not in a.get("sound", {}):
                self.fail(origin, "needs a name and a sound with id and volume")
            for p in a.get("particles", []):
                if "flags" not in p:
                    self.fail(origin, "particle without flags")
                if p.get("on_impact"):
                    self.ref(origin, p["on_impact"], self.animations, "animation")
            if "animation" in a:
                self.ref(origin, a["animation"], self.animations, "animation")
            for problem in animation_problems(a):
                self.fail(origin, f"refused at load: {problem}")
        files = {a.get("id"): origin for origin, a in self.anim_files}
        for i, chain in animation_loops({a.get("id"): a for _, a in self.anim_files if isinstance(a.get("id"), str)}):
            self.fail(files[i], f"refused at load: animation: the chain {chain} leads back to itself")
        for origin, a in self.ability_files:
            for key in ("id", "name", "description", "target", "range", "cast_time", "duration", "cost"):
                if key not in a:
                    self.fail(origin, f"missing {key!r}")
            if a.get("target") not in TARGETS:
                self.fail(origin, f"unknown target {a.get('target')!r}")
            if a.get("animation"):
                self.ref(origin, a["animation"], self.animations, "animation")
            if a.get("skill"):
                self.ref(origin, a["skill"], self.skills, "skill")
            for k in a.get("effects", {}):
                if k not in NUMBER_EFFECTS:
                    self.fail(origin, f"unknown effect {k!r}")
            shaping = sorted(SHAPES_DAMAGE & set(a.get("effects", {})))
            if shaping and "damage" not in a.get("effects", {}):
                self.fail(origin, f"{', '.join(shaping)} without \"damage\": the ability deals no damage")
            for problem in ability_text_problems(a):
                self.fail(origin, problem)
            for k, v in a.get("effects_keys", {}).items():
                if k not in NAMED_EFFECTS:
                    self.fail(origin, f"unknown named effect {k!r}")
                table = {"summon": self.entities, "summon_on_move": self.entities, "cage": self.entities,
                         "summon_weather": self.weather, "stacker": self.stackers, "aura": self.abilities,
                         "sense": self.tags}.get(k)
                if table is not None:
                    self.ref(origin, v, table, k)
        self.check_pace()
        for where, doc, key in (("ability_amplifiers.json", self.amps_doc, "bonuses"),
                                ("ability_stackers.json", self.stackers_doc, "effects")):
            for entry in doc:
                for b in entry.get(key, []):
                    if b.get("effect") not in NUMBER_EFFECTS | NAMED_EFFECTS:
                        self.fail(where, f"{entry.get('id')}: unknown effect {b.get('effect')!r}")
                    if b.get("effect") in NEEDS_DAMAGE_TYPE and "secondary_value" not in b:
                        self.fail(where, f"{entry.get('id')}: {b['effect']} needs a damage type as secondary_value")

    def check_pace(self):
        """"movement_speed" adds minutes to every step: below 0 it hastens, above 0 it slows."""
        paces = {}
        for origin, a in self.ability_files:
            pace = a.get("effects", {}).get("movement_speed")
            if not isinstance(pace, (int, float)) or isinstance(pace, bool) or pace == 0:
                continue
            paces[a.get("id")] = pace
            words = f"{a.get('name', '')} {a.get('description', '')}".lower()
            if pace < 0 and re.search(r"\bslow", words):
                self.fail(origin, f"movement_speed {pace} takes minutes off each step: it hastens what its "
                                  "description slows")
            if pace > 0 and re.search(r"\b(fast|quick|swift)", words):
                self.fail(origin, f"movement_speed {pace} adds minutes to each step: it slows what its "
                                  "description hastens")
        for w in self.weather_doc:
            for ability in w.get("ability", []):
                if paces.get(ability, 0) < 0:
                    self.fail("weather.json", f"{w.get('id')}: {ability!r} hastens every creature the weather "
                                              f"touches (movement_speed {paces[ability]})")

    # ---- character ----
    def check_character(self):
        c = self.character
        where = "character.json"
        if not any("player_tag" in t.get("options", []) for t in c.get("tags", [])):
            self.fail(where, "no tag carries player_tag")
        for t in c.get("tags", []):
            for o in t.get("options", []):
                if o not in TAG_OPTIONS:
                    self.fail(where, f"tag {t.get('id')}: unknown option {o!r}")
        ids = [p.get("id") for p in c.get("production_actions", [])]
        if len(ids) != len(set(ids)):
            self.fail(where, "a production action id repeats")
        for p in c.get("production_actions", []):
            if p.get("sound") and not os.path.exists(os.path.join(ROOT, "data", p["sound"].removeprefix("data/"))):
                self.fail(where, f"production action {p['id']}: sound file {p['sound']!r} missing")
            if p.get("animation"):
                self.ref(where, p["animation"], self.animations, "animation")
        for r in c.get("base_recipes", []):
            self.ref(where, r, self.entities, "base recipe")
        for b in c.get("base_items", []):
            self.ref(where, b.get("index"), self.entities, "base item")
            self.check_kit_entry(f"{where} base_items", b.get("index"), b.get("amount"))
        # A new character must be able to eat before it has found anything.
        if not any("food" in self.defs.get(b.get("index"), {}) for b in c.get("base_items", [])):
            self.fail(where, "the base items hold no food")
        for a in c.get("base_abilities", []):
            self.ref(where, a, self.abilities, "base ability")
        for rid, r in self.races.items():
            w = f"{where} race {rid}"
            for key in ("name", "description", "playable", "ages", "base_entities", "names"):
                if key not in r:
                    self.fail(w, f"missing {key!r}")
            ages = r.get("ages", {})
            for key in ("child", "adult", "elder"):
                if key not in ages:
                    self.fail(w, f"ages without {key!r}")
            if all(isinstance(ages.get(k), int) for k in ("child", "adult", "elder")) and not (
                    ages["child"] < ages["adult"] < ages["elder"]):
                self.fail(w, "ages must grow: child < adult < elder")
            for key in ("recruit", "leader", "child", "adult"):
                base = r.get("base_entities", {}).get(key)
                self.ref(w, base, self.entities, "base entity")
                # The history keeps people only with these: without them a person is never born, wed or buried.
                missing = [c for c in PERSON_COMPONENTS if c not in self.defs.get(base, {}).get("components", [])]
                if base in self.defs and missing:
                    self.fail(w, f"base entity {key} {base!r} lacks {', '.join(missing)}")
            for i in r.get("items", []):
                self.ref(w, i.get("id"), self.entities, "item")
                self.check_kit_entry(w, i.get("id"), i.get("amount"))
            for i in r.get("recipes", []):
                self.ref(w, i, self.entities, "recipe")
            if r.get("playable", True):
                self.check_first_buildings(w, c.get("base_recipes", []) + r.get("recipes", []))
            for p in r.get("passives", []):
                self.ref(w, p, self.passives, "passive")
            for t in r.get("tags", []):
                self.ref(w, t, self.tags, "tag")
            for kind, name in r.get("names", {}).items():
                full = self.path(name)
                if ".." in name.split("/") or os.path.isabs(name) or not os.path.isfile(full):
                    self.fail(w, f"name file {name!r} missing")
                elif kind in ("settlements", "states", "surnames"):
                    doc = self.load(name)
                    if doc is not None and not (doc.get("prefixes") and "suffixes" in doc):
                        self.fail(name, "needs prefixes and suffixes")
            s = r.get("settlement", {})
            for key in ("stairs_up", "stairs_down", "building_sign"):
                if s.get(key):
                    self.ref(w, s[key], self.entities, key)
            if s.get("center_id") and not any(m["type"] == s["center_id"] for m in self.maps.values()):
                self.fail(w, f"no building map of centre type {s['center_id']!r}")
            # Placing a centre registers a building of its type.
            if s.get("center_id"):
                self.ref(w, s["center_id"], self.buildings, "centre building")

    def check_kit_entry(self, where, item, amount):
        """A new character's item reaches its pack as the kit names it: an item, as many as named."""
        d = self.defs.get(item)
        if d is None:
            return
        if "item" not in d:
            self.fail(where, f"start kit names {item!r}, which is no item: no character ever carries it")
        elif not (isinstance(amount, int) and amount >= 1):
            self.fail(where, f"start kit gives {item!r} an amount of {amount!r}")
        elif amount > 1 and "stackable" not in d.get("components", []):
            self.fail(where, f"start kit names {amount} of {item!r}, which does not stack: one is given")

    # A people's home must let its people drink: its centre map places a source of a drinkable liquid.
    def check_home_water(self):
        drinkable = {i for i, d in self.defs.items()
                     if isinstance(d.get("liquid_source"), dict) and d["liquid_source"].get("limit", 0) != 0
                     and d["liquid_source"].get("type") in DRINKABLE_LIQUIDS}
        for rid, race in self.races.items():
            centre = race.get("settlement", {}).get("center_id")
            maps = [m for m in self.maps.values() if centre and m["type"] == centre]
            for m in maps:
                if not m["names"] & drinkable:
                    self.fail(m["file"], f"the centre of race {rid} places no water its people can drink")

    # A map's free floor that the world's making would wall up, with the wells and doors beside it.
    def check_map_pockets(self):
        procedural = [m for _, m in self.load_folder("procedural_maps")]
        for where, text in pocket_problems(self.maps, self.defs, procedural):
            self.fail(where, text)

    # Tool qualities, resting places, work speeds and healing, each read on the rules' own scale.
    def check_scales(self):
        problems = [p for origin, d in self.entity_files for p in entity_scale_problems(origin, d)]
        problems += production_problems(self.character.get("production_actions", []))
        problems += race_healing_problems(self.races)
        for where, text in problems:
            self.fail(where, text)

    # ---- buildings ----
    # The history turns workers into their building's occupation: a person the simulators can find.
    def check_occupation(self, origin, occupation):
        definition = self.defs.get(occupation)
        if definition is None:
            return
        missing = [c for c in OCCUPATION_COMPONENTS if c not in definition.get("components", [])]
        if missing:
            self.fail(origin, f"occupation {occupation!r} is no person: it lacks {', '.join(missing)}")

    def check_buildings(self):
        groups = {g.get("id") for g in (self.load("building_groups.json") or [])}
        resource_types = {d.get("resource", {}).get("type") for _, d in self.entity_files
                          if isinstance(d.get("resource"), dict)}
        for origin, b in self.building_files:
            for key in ("id", "name", "image", "workers", "occupation"):
                if key not in b:
                    self.fail(origin, f"missing {key!r}")
            self.ref(origin, b.get("occupation"), self.entities, "occupation")
            self.check_occupation(origin, b.get("occupation"))
            if b.get("race") and b["race"] != "player":
                self.ref(origin, b["race"], self.races, "race")
            if b.get("group"):
                self.ref(origin, b["group"], groups, "building group")
            for p in b.get("produces", []):
                for e in p.get("entities", []):
                    self.ref(origin, e.get("id"), self.entities, "product")
                if isinstance(p.get("takes"), list):
                    for t in p["takes"]:
                        if t.get("id"):
                            self.ref(origin, t["id"], self.entities, "input")
                        kind = t.get("type", -1)
                        if isinstance(kind, int) and kind > 0 and kind not in resource_types:
                            self.fail(origin, f"input resource type {kind} is no definition's type: nothing feeds it")
            for r in b.get("required_entities", []):
                for e in r.get("entities", []):
                    self.ref(origin, e, self.entities, "required entity")
            self.check_gathered_together(origin, b)
            self.check_offered_for_areas(origin, b)
            if not any(m["type"] == b.get("id") for m in self.maps.values()):
                self.fail(origin, "no building map of this type")
        for map_id, m in self.maps.items():
            if 0 not in m["levels"]:
                self.fail(m["file"], "no level 0")
            for n in m["names"]:
                self.ref(m["file"], n, self.entities, "entity")
        names = self.load("building_names.json") or {}
        for rule in names.get("building_names", []):
            if not rule.get("formats"):
                self.fail("building_names.json", f"{rule.get('id')}: formats must not be empty")

    def check_offered_for_areas(self, origin, b):
        """The building menu offers a type for an area only up to a limit: its own "max", or what a region
        holds of the resources that a requirement without a component names. With neither, a player's
        settlement can never lay one out."""
        limit = b.get("max", -1)
        if not b.get("allow_player") or (isinstance(limit, int) and not isinstance(limit, bool) and limit >= 1):
            return
        nature = self.load("natural_resources.json", required=False) or {}
        land = set().union(*(nature_offered(t) for t in nature.values()), set())
        land |= {n.get("entity") for s in self.locations.get("settlements", []) for n in s.get("natural_resources", [])}
        if any(r.get("entities") and not r.get("component") and set(r["entities"]) <= land
               for r in b.get("required_entities", [])):
            return
        self.fail(origin, "offered to the player, but with no limit of its own (\"max\" below 1) and no requirement "
                          "that a region's resources answer, the building menu never lists it")

    def check_gathered_together(self, origin, b):
        """A production without inputs gathers from nature only where the region holds every one of its
        products, so products that no biome (with its river and the people's own land) holds together are
        never made: the building's families stay idle with nothing to sell."""
        nature = self.load("natural_resources.json", required=False) or {}
        offered = nature_offered
        river = offered(nature.get("river"))
        own = {n.get("entity") for s in self.locations.get("settlements", [])
               if str(s.get("culture")) == str(b.get("race")) for n in s.get("natural_resources", [])}
        regions = [offered(t) | river | own for biome, t in nature.items() if biome != "river"] or [river | own]
        for p in b.get("produces", []):
            if p.get("takes"):
                continue
            products = {e.get("id") for e in p.get("entities", [])}
            if products and not any(products <= region for region in regions):
                self.fail(origin, f"products {sorted(products)} are gathered together, which no region holds: "
                                  "give each its own production entry")

    # ---- world ----
    def check_random_resource(self, origin, rr):
        for key in ("spawn_rolls", "spawn_chance", "entity", "min_distance", "max_distance", "spawn_at",
                    "spawn_multiply"):
            if key not in rr:
                self.fail(origin, f"random_resource has no {key}")
        for key in ("spawn_chance", "spawn_multiply"):
            v = rr.get(key, 0)
            if not isinstance(v, (int, float)) or isinstance(v, bool) or v < 0 or v > 100:
                self.fail(origin, f"random_resource {key} must be a percentage from 0 to 100")
            elif 0 < v < 1:
                self.fail(origin, f"random_resource {key} {v} reads as a fraction; it is a percentage")
        lo, hi = rr.get("min_distance"), rr.get("max_distance")
        if isinstance(lo, int) and isinstance(hi, int) and lo > hi:
            self.fail(origin, "random_resource min_distance is above max_distance")

    def check_world(self):
        maps = self.load_folder("procedural_maps")
        ids = [(o, m.get("id")) for o, m in maps]
        self.unique("procedural_maps", ids, "procedural map")
        covered = set()
        for origin, m in maps:
            if not isinstance(m.get("id"), int) or m["id"] < 1:
                self.fail(origin, "id must be a number of 1 or more")
            covered.add(m.get("biome"))
            for key in ("background", "underground_background", "underground_wall", "river", "road", "bridge",
                        "hill_wall", "hill_slope_up", "hill_slope_down"):
                self.ref(origin, m.get(key), self.entities, key)
            for key in ("hill_size", "hill_amount", "slope_amount"):
                r = m.get(key)
                if not (isinstance(r, list) and len(r) == 2 and all(isinstance(v, int) for v in r)):
                    self.fail(origin, f"{key} must be [min, max]")
                elif not 0 <= r[0] <= r[1] <= LEVEL_TILES:
                    self.fail(origin, f"{key} must hold 0 <= min <= max <= {LEVEL_TILES}")
            for e in m.get("entities", []):
                self.ref(origin, e.get("index"), self.entities, "entity")
                density = e.get("density")
                # A count of scatter tries: a fraction reads as 0 and scatters nothing.
                if not isinstance(density, int) or isinstance(density, bool) or not 0 <= density <= LEVEL_TILES:
                    self.fail(origin, f"density of {e.get('index')} must be a whole count from 0 to {LEVEL_TILES}")
        for name, bid in BIOMES.items():
            if bid not in covered:
                self.fail("procedural_maps", f"no map for biome {name}")
        self.check_settlement_wildlife(maps)
        self.check_home_hunters(maps)
        self.check_settlement_room()
        for problem in first_craft_problems(self.character, self.defs, self.locations, [m for _, m in maps],
                                            tool_types_of, BIOMES):
            self.fail("character.json", problem)
        for problem in first_load_problems(self.character, self.defs, self.skills_doc, [m for _, m in maps], tool_types_of):
            self.fail("character.json", problem)
        buildings = [b for _, b in self.building_files]
        nature = self.load("natural_resources.json", required=False) or {}
        for problem in first_building_problems(
                self.character, self.defs, self.locations, [m for _, m in maps], tool_types_of, BIOMES,
                lambda s, biome: home_stock(s, buildings, self.maps, self.defs, nature, biome)):
            self.fail("character.json", problem)
        res = self.load("natural_resources.json") or {}
        if "river" not in res:
            self.fail("natural_resources.json", "no river table")
        for biome, groups in res.items():
            if biome != "river" and biome not in BIOMES:
                self.fail("natural_resources.json", f"unknown biome {biome!r}")
            food = False
            for group in groups.values():
                for e in group.get("entities") or []:
                    self.ref("natural_resources.json", e.get("id"), self.entities, "resource")
                    for x in e.get("extra_ids", []):
                        self.ref("natural_resources.json", x, self.entities, "resource")
                    food = food or "food" in self.defs.get(e.get("id"), {})
            if not food:
                self.fail("natural_resources.json", f"{biome}: no food")
        for biome in BIOMES:
            if biome not in res:
                self.fail("natural_resources.json", f"no table for {biome}")
        tiles = self.load("world_tiles.json") or {}
        for biome in BIOMES:
            if biome not in tiles:
                self.fail("world_tiles.json", f"no tiles for {biome}")
        roads = {"".join(sorted(r.get("directions", ""))) for r in tiles.get("roads", [])}
        for n in range(1, 16):
            combo = "".join(sorted(l for bit, l in zip((1, 2, 4, 8), "nesw") if n & bit))
            if combo not in roads:
                self.fail("world_tiles.json", f"no road tile for {combo!r}")
        regions = self.load("region_names.json") or {}
        for biome in BIOMES:
            if biome not in regions:
                self.fail("region_names.json", f"no names for {biome}")
        self.load("worldgen.json")
        companies = self.load("npc/companies/companies.json") or {}
        for key in ("companies", "battles", "wars"):
            if key not in companies:
                self.fail("npc/companies/companies.json", f"no {key!r}")
        if "0" not in companies.get("battles", {}):
            self.fail("npc/companies/companies.json", "battles need the fallback key \"0\"")

    # ---- locations ----
    def fights_back(self, entity):
        """A creature that stands its ground: a mind that is neither cowardly (0) nor only cowardly alone (1)."""
        mind = self.defs.get(entity, {}).get("artificial_intelligence")
        if not isinstance(mind, dict) or "health" not in self.defs.get(entity, {}):
            return False
        behaviours = mind.get("behaviors", [])
        return 0 not in behaviours and behaviours != [1]

    def check_settlement_wildlife(self, maps):
        """A player starts in a level-1 settlement; its surroundings must hold something to fight."""
        settlements = (self.load("locations.json") or {}).get("settlements", [])
        starting = {b for s in settlements if s.get("level") == 1 for b in s.get("biomes") or []}
        for name in sorted(starting):
            bid = BIOMES.get(name)
            biome_maps = [(o, m) for o, m in maps if m.get("biome") == bid]
            if bid is None or not biome_maps:
                continue
            if not any(self.fights_back(e.get("index")) and e.get("density", 0) > 0
                       for _, m in biome_maps for e in m.get("entities", [])):
                self.fail(biome_maps[0][0], f"{name}: no creature that fights back lives where a settlement may start")

    def player_tag(self):
        return next((t.get("id") for t in sorted(self.character.get("tags", []), key=lambda t: str(t.get("id")))
                     if "player_tag" in t.get("options", [])), None)

    def check_home_hunters(self, maps):
        """A new character starts at its people's home with its first gear, at level 1: a creature the home's
        land scatters that hunts it must be one it can stand against, no stronger than a boar (level 3). And a
        wild creature that hunts one people's folk hunts every player alike, whatever its people."""
        player = self.player_tag()
        peoples = {t for r in self.races.values() for t in r.get("tags", [])}
        for origin, d in self.entity_files:
            mind = d.get("artificial_intelligence")
            if not isinstance(mind, dict) or peoples.intersection(d.get("tags", [])):
                continue
            hunted = sorted(peoples.intersection(mind.get("enemies", [])))
            if hunted and player not in mind.get("enemies", []):
                self.fail(origin, f"hunts {', '.join(hunted)} but not the player ({player})")
        settlements = (self.load("locations.json") or {}).get("settlements", [])
        for culture, race in sorted(self.races.items(), key=lambda r: str(r[0])):
            prey = set(race.get("tags", [])) | {player}
            homes = {b for s in settlements if s.get("culture") == culture and s.get("level") == 1
                     for b in s.get("biomes") or []}
            for name in sorted(homes):
                for origin, m in maps:
                    if m.get("biome") != BIOMES.get(name):
                        continue
                    for e in m.get("entities", []):
                        d = self.defs.get(e.get("index"), {})
                        mind = d.get("artificial_intelligence")
                        if e.get("density", 0) <= 0 or not isinstance(mind, dict):
                            continue
                        level = (d.get("experience_gainer") or {}).get("level", 1)
                        if prey.intersection(mind.get("enemies", [])) and level > HOME_HUNTER_LEVEL:
                            self.fail(origin, f"{name}: {e.get('index')} (level {level}) hunts a new "
                                              f"{race.get('name')} at its home; at most level {HOME_HUNTER_LEVEL}")

    def check_settlement_room(self):
        """A culture's home must be laid out wherever it settles. Every biome has a map with ground and a hill
        wall (checked with the maps); the room the game makes for a centre or area map when none is free (a hill
        raised for a people inside hills, clutter cleared for others) lies in the middle two thirds of a level."""
        room = 2 * 192 // 3 - 3
        types = set()
        for s in (self.load("locations.json") or {}).get("settlements", []):
            plan = self.races.get(s.get("culture"), {}).get("settlement", {})
            if s.get("biomes"):
                types.update(t for t in (plan.get("center_id") or "Village_Center_0", plan.get("area_background_id"))
                             if t)
        for key, bm in sorted(self.maps.items()):
            if bm["type"] not in types and key not in types:
                continue
            columns = max((len(cells.split("*")) for cells in bm["levels"].values()), default=0)
            rows = max((len(c.split("&")) for cells in bm["levels"].values() for c in cells.split("*")), default=0)
            if columns > room or rows > room:
                self.fail(bm["file"], f"{columns} x {rows} cells: a settlement's centre or area map fits {room} x "
                                      f"{room} at most")

    def check_ritual_resource(self, culture, race, settlements):
        """A race brought forth by a ritual needs a building of its culture that makes the ritual's resource."""
        ritual = {t.get("id") for t in self.character.get("tags", []) if "ritual_birth" in t.get("options", [])}
        if not ritual.intersection(race.get("tags", [])):
            return
        cost = race.get("settlement", {}).get("birth_cost", {})
        if cost.get("amount", 0) <= 0:
            return
        wanted = cost.get("resource_type")
        used = {b for s in settlements if s.get("culture") == culture for b in s.get("buildings", [])}
        for _, b in self.building_files:
            if b.get("id") not in used:
                continue
            for p in b.get("produces", []):
                for e in p.get("entities", []):
                    if self.defs.get(e.get("id"), {}).get("resource", {}).get("type") == wanted:
                        return
        self.fail("locations.json", f"ritual culture {culture!r}: no building of its settlements makes resource "
                                    f"type {wanted!r}, which its births cost")

    # A culture's settlements rise one level at a time: a level missing in between stops them there, and
    # a level without a picture leaves the world map showing the last one.
    def check_level_pictures(self, culture, levels, settlements, lowest):
        where = "locations.json"
        risen = sorted(level for level in levels if isinstance(level, int) and level >= 1)
        if risen and risen != list(range(1, risen[-1] + 1)):
            self.fail(where, f"culture {culture!r}: its levels {risen} do not run from 1 without a gap")
        for level in sorted({lowest} | set(risen)):
            pictured = [s for s in settlements if s.get("culture") == culture and s.get("level") == level and
                        isinstance(s.get("image"), int) and s["image"] >= 0]
            if not pictured:
                self.fail(where, f"culture {culture!r} has no world picture for level {level}")

    # They also fall to a ruin (level 0), and founding a colony needs building wood (resource type 11),
    # from the culture's lands or its buildings.
    def check_settlement_levels(self, culture, levels, settlements):
        where = "locations.json"
        self.check_level_pictures(culture, levels, settlements, 0)
        biomes_resources = self.load("natural_resources.json", required=False) or {}
        ours = [s for s in settlements if s.get("culture") == culture]
        yielded = {n.get("entity") for s in ours for n in s.get("natural_resources", [])}
        for biome in {b for s in ours for b in s.get("biomes", [])}:
            for group in biomes_resources.get(biome, {}).values():
                for e in group.get("entities", []):
                    yielded.add(e.get("id"))
                    yielded.update(e.get("extra_ids") or [])
        for _, b in self.building_files:
            if b.get("race") == culture:
                yielded.update(e.get("id") for p in b.get("produces", []) for e in p.get("entities", []))
        if not any(self.defs.get(e, {}).get("resource", {}).get("type") == FOUNDING_RESOURCE_TYPE for e in yielded):
            self.fail(where, f"culture {culture!r}: nothing of its lands or buildings is of resource type "
                             f"{FOUNDING_RESOURCE_TYPE}, which founding a settlement needs")

    # The player founds at level 1 for its cost and upgrades a level at a time; the world map and the
    # settlement tab show each level's picture.
    def check_player_culture(self, levels, settlements):
        where = "locations.json"
        if 1 not in levels:
            self.fail(where, "the player culture needs a level-1 settlement")
            return
        first = next(s for s in settlements if s.get("culture") == "player" and s.get("level") == 1)
        cost = first.get("cost")
        if not isinstance(cost, int) or isinstance(cost, bool) or cost < 0:
            self.fail(where, f"the player culture's level-1 settlement needs a cost in gold, not {cost!r}")
        self.check_level_pictures("player", levels, settlements, 1)

    # Families of a new settlement eat what their food buildings gather, and a gathering entry works only
    # where the region holds every one of its products: the biome's natural resources or the
    # settlement definition's own certain ones.
    def check_founding_food(self, culture, settlements):
        first = next((s for s in settlements if s.get("culture") == culture and s.get("level") == 1), None)
        if first is None:
            return
        biomes_resources = self.load("natural_resources.json", required=False) or {}
        # The definition's own resources are drawn by chance: only the certain ones are always there.
        own = {n.get("entity") for n in first.get("natural_resources", []) if n.get("chance", 0) >= 1}
        food_buildings = [d for _, d in self.building_files if d.get("race") == culture and d.get("type") == "food"]
        for biome in first.get("biomes", []):
            held = set(own)
            for group in biomes_resources.get(biome, {}).values():
                for e in group.get("entities", []):
                    held.add(e.get("id"))
                    held.update(e.get("extra_ids") or [])
            def gathers_here(b):
                return any(not p.get("takes") and p.get("entities") and
                           all(e.get("id") in held for e in p["entities"]) for p in b.get("produces", []))

            if not any(gathers_here(b) for b in food_buildings):
                self.fail("locations.json", f"culture {culture!r} has no food building that gathers in {biome!r} "
                          "only what its land holds")
                continue
            # The first families eat from the first food buildings alone: one whose catch the land may lack
            # (fish without a river) holds its workers to no purpose while the settlement starves.
            for b in dict.fromkeys(first.get("buildings", [])):
                building = next((d for d in food_buildings if d.get("id") == b), None)
                if building is not None and not gathers_here(building):
                    self.fail("locations.json", f"culture {culture!r} starts with food building {b!r} that "
                              f"gathers in {biome!r} what its land may lack")

    def check_locations(self):
        where = "locations.json"
        loc = self.locations
        cultures = {c.get("id") for c in loc.get("cultures", [])}
        levels = {}
        settlements = loc.get("settlements", [])
        for s in settlements:
            cult = s.get("culture")
            self.ref(where, cult, cultures, "culture")
            if "{}" not in s.get("full_name", ""):
                self.fail(where, f"{cult} level {s.get('level')}: full_name needs one {{}}")
            levels.setdefault(cult, set()).add(s.get("level"))
            for b in s.get("buildings", []):
                self.ref(where, b, self.buildings, "building")
                bdef = next((d for _, d in self.building_files if d.get("id") == b), {})
                if bdef and bdef.get("race") != cult:
                    self.fail(where, f"building {b!r} belongs to race {bdef.get('race')!r}, not {cult!r}")
            for n in s.get("natural_resources", []):
                self.ref(where, n.get("entity"), self.entities, "natural resource")
            for bio in s.get("biomes", []):
                self.ref(where, bio, BIOMES, "biome")
        self.check_player_culture(levels.get("player", set()), settlements)
        for cult, lv in levels.items():
            if cult == "player":
                continue
            self.check_settlement_levels(cult, lv, settlements)
            if 0 not in lv:
                continue
            if cult not in self.races:
                self.fail(where, f"founding culture {cult!r} has no race")
            if not {1, 2}.issubset(lv):
                self.fail(where, f"founding culture {cult!r} needs levels 1 and 2")
            race = self.races.get(cult, {})
            if race.get("settlement", {}).get("start_spawn_rate", 0) <= 0:
                self.fail("character.json", f"founding race {cult!r} needs a start_spawn_rate above 0")
            self.check_ritual_resource(cult, race, settlements)
            self.check_founding_food(cult, settlements)
        specials = loc.get("special", [])
        self.unique(where, [(where, s.get("id")) for s in specials], "special location")
        difficulties = set()
        for s in specials:
            w = f"{where} {s.get('id')}"
            difficulties.add(s.get("difficulty"))
            for b in s.get("biomes", []):
                self.ref(w, b, BIOMES, "biome")
            params = s.get("algorithm", {}).get("parameters", {})
            for key in ("entry_level_entrance", "stairs_down", "stairs_up", "road_index"):
                if params.get(key):
                    self.ref(w, params[key], self.entities, key)
            if params.get("building_on_entrance") and not any(m["type"] == params["building_on_entrance"]
                                                              for m in self.maps.values()):
                self.fail(w, f"no building map of type {params['building_on_entrance']!r}")
            size = params.get("size", 1)
            if "size" in params and not (isinstance(size, int) and 2 <= size <= 10):
                self.fail(w, f"size {size!r} is not a size class from 2 to 10")
            scenarios = s.get("scenarios", [])
            if params.get("z_levels", 0) != 0 and scenarios and "z_level" not in scenarios[0]:
                self.fail(w, "z_levels without a z_level on its first scenario: give 0, or z_level per scenario")
            if s.get("algorithm", {}).get("id") == "dungeon" and not s.get("scenarios"):
                self.fail(w, "a dungeon needs a scenario")
            for sc in s.get("scenarios", []):
                for sp in sc.get("spawns", []):
                    for e in sp.get("entities", []) + sp.get("spawn_on", []):
                        self.ref(w, e, self.entities, "entity")
                for bm in sc.get("building_maps", []) + [sc.get("area_background", {"ids": []})]:
                    for i in bm.get("ids", []):
                        self.ref(w, i, self.maps, "building map")
                for i in sc.get("center_map", []):
                    self.ref(w, i, self.maps, "building map")
                for r in sc.get("rewards", []):
                    self.ref(w, r.get("entity"), self.entities, "reward")
                for key, e in sc.get("environment", {}).items():
                    if isinstance(e, str):
                        self.ref(w, e, self.entities, key)
        images = loc.get("unknown_special_images", [])
        if difficulties and len(images) < max(d for d in difficulties if isinstance(d, int)):
            self.fail(where, "unknown_special_images needs one picture per difficulty")
        seaports = (self.load("worldgen.json") or {}).get("seaports", {})
        for biome, sid in seaports.items():
            self.ref("worldgen.json", sid, {s.get("id") for s in specials}, "seaport location")

    def check_building_recipe(self, origin, craft):
        """What the building menu offers: at most ten resource slots, each of a known kind."""
        slots = len(craft.get("resources", [])) + len(craft.get("resource_types", []))
        if slots > 10:
            self.fail(origin, f"a building recipe shows ten resource slots at most, not {slots}")
        types = {e.get("id") for e in self.messages.get("resource_types", [])}
        for r in craft.get("resource_types", []):
            if r.get("id") not in types:
                self.fail(origin, f"building recipe asks for unknown resource type {r.get('id')!r}")
        if "biomes" in craft and not isinstance(craft["biomes"], list):
            self.fail(origin, "a building recipe's 'biomes' must be a list")

    def check_first_buildings(self, where, recipes):
        """A new character's building menu lists the buildings it knows: with none it is an empty grid,
        and without a storage chest among them the stash of a settlement it founds is never reached.
        A building that works only beside a workplace needs that workplace among them too."""
        structures = [self.defs[r] for r in recipes if "craftable" in self.defs.get(r, {}).get("components", [])
                      and "item" not in self.defs[r]]
        if not structures:
            self.fail(where, "a new character knows no building to place")
            return
        if not any(s.get("container", {}).get("type") == 3 for s in structures):
            self.fail(where, "a new character knows no storage chest (container type 3) to reach a stash with")
        served = set()
        for d in self.defs.values():
            if "item" in d or d in structures:
                served |= tool_types_of(d)
        for s in structures:
            for tool in s.get("craftable", {}).get("tools", []):
                if tool not in served:
                    self.fail(where, f"first building {s.get('id')!r} needs tool type {tool}, which no item "
                                     "and no building the character knows serves as")

    # ---- crafters of the settlements ----
    def recipe_ingredients_priced(self, origin, recipe):
        """Whatever the stock may pay a recipe with must have a value, or no settlement takes orders for it."""
        craft = self.defs.get(recipe, {}).get("craftable", {})
        for r in craft.get("resources", []):
            if "value" not in self.defs.get(r.get("id"), {}):
                self.fail(origin, f"recipe {recipe!r}: ingredient {r.get('id')!r} has no value")
        for r in craft.get("resource_types", []):
            of_type = [i for i, d in self.defs.items() if d.get("resource", {}).get("type") == r.get("id")]
            if not of_type:
                self.fail(origin, f"recipe {recipe!r}: no resource is of type {r.get('id')!r}")
            for i in of_type:
                if "value" not in self.defs[i]:
                    self.fail(origin, f"recipe {recipe!r}: resource {i!r} of type {r.get('id')} has no value")

    def check_crafters(self):
        """Each founding culture's families and soldiers need a crafter of theirs who can make what they order."""
        settlements = self.locations.get("settlements", [])
        founding = {s.get("culture") for s in settlements if s.get("level") == 0 and s.get("culture") != "player"}
        rewards = {m.get("id"): [r["recipe"] for r in m.get("rewards", []) if "recipe" in r]
                   for _, m in self.milestone_files}
        for culture in sorted(c for c in founding if c is not None):
            used = {b for s in settlements if s.get("culture") == culture for b in s.get("buildings", [])}
            occupations = sorted({d.get("occupation") for _, d in self.building_files if d.get("id") in used} - {None})
            found = False
            for occupation in occupations:
                person = self.defs.get(occupation, {})
                if "crafter" not in person.get("components", []):
                    continue
                recipes = [r for ms in person.get("skills", {}).get("milestones", []) for r in rewards.get(ms, [])]
                types = {self.defs.get(r, {}).get("item", {}).get("type") for r in recipes}
                if types & FAMILY_ITEM_TYPES and types & COMPANY_ITEM_TYPES:
                    found = True
                    origin = next((o for o, d in self.entity_files if d.get("id") == occupation), occupation)
                    for r in recipes:
                        if self.defs.get(r, {}).get("item", {}).get("type") in FAMILY_ITEM_TYPES | COMPANY_ITEM_TYPES:
                            self.recipe_ingredients_priced(origin, r)
            if not found:
                self.fail("locations.json", f"founding culture {culture!r}: no crafter working in its buildings learns "
                                            "a recipe its families order and one its soldiers order")
            # A player orders at the crafter's workplace: some recipe must have its tools at hand there.
            takes_orders = lambda b: self.makes_at_work(self.defs.get(b.get("occupation"), {}), b.get("id"), rewards)
            if not any(takes_orders(d) for _, d in self.building_files if d.get("id") in used):
                self.fail("locations.json", f"founding culture {culture!r}: no crafter working in its buildings has "
                                            "the tools of a recipe it learns at its workplace: nobody there takes "
                                            "orders")
            else:
                # ... and every home, at each level and in each home biome, must keep one of them at work.
                for where, text in order_taker_problems(
                        [s for s in settlements if s.get("culture") == culture], [b for _, b in self.building_files],
                        self.defs, self.load("natural_resources.json", required=False) or {}, takes_orders):
                    self.fail(where, text)
            # An order is asked in a talk: the greeting its crafters get must lead to it.
            for occupation in sorted({d.get("occupation") for _, d in self.building_files
                                      if d.get("id") in used and self.makes_at_work(
                                          self.defs.get(d.get("occupation"), {}), d.get("id"), rewards)}):
                if not self.greeting_offers_order(occupation):
                    self.fail("conversations.json", f"founding culture {culture!r}: {occupation!r} takes orders, "
                                                    "but no greeting it is offered leads to an order")

    def greeting_offers_order(self, occupation):
        """Whether a begin_conversation offered to the occupation lists an order step offered to it too."""
        conv = (self.load("conversations.json") or {}).get("conversations", [])
        by_id = {c.get("id"): c for c in conv}
        offered = lambda c: not c.get("entities") or occupation in c.get("entities")
        return any(c.get("type") == "begin_conversation" and offered(c) and
                   any(by_id.get(o, {}).get("type") == "order" and offered(by_id[o]) for o in c.get("options", []))
                   for c in conv)

    def makes_at_work(self, person, building, rewards):
        """Whether a crafter working at the building learns a recipe whose tools are at hand there: placed
        by one of the building's maps or always carried."""
        if "crafter" not in person.get("components", []):
            return False
        carried = set()
        for held in (person.get("equipment") or {}).values():
            for item in held if isinstance(held, list) else []:
                if isinstance(item, dict) and item.get("chance", 1) >= 1:
                    carried |= tool_types_of(self.defs.get(item.get("id"), {}))
        recipes = [r for ms in person.get("skills", {}).get("milestones", []) for r in rewards.get(ms, [])]
        for m in (m for m in self.maps.values() if m["type"] == building):
            at_hand = carried.union(*(tool_types_of(self.defs.get(n, {})) for n in m["names"]))
            if any(set(self.defs.get(r, {}).get("craftable", {}).get("tools", [])) <= at_hand for r in recipes):
                return True
        return False

    # ---- skills, milestones, passives ----
    def check_trade_and_armies(self):
        """Founding races send caravans the world map can draw and raise named armies. (Their recruits and
        leaders carry equipment and skills as every person must.)"""
        settlements = self.locations.get("settlements", [])
        founding = {s.get("culture") for s in settlements if s.get("level") == 0 and s.get("culture") != "player"}
        # The markers are cells of the world map sheet; any other cell there is ground, a road or a river.
        caravans = range(WORLD_CARAVANS_FIRST, WORLD_CARAVANS_FIRST + len(WORLD_CARAVANS))
        for cult in sorted(c for c in founding if c in self.races):
            race = self.races[cult]
            w = f"character.json race {cult}"
            image = race.get("settlement", {}).get("caravan_image")
            if not isinstance(image, int) or isinstance(image, bool) or image not in caravans:
                self.fail(w, f"caravan_image {image!r} names no caravan picture of sheet \"world_tiles\" "
                             f"(cells {caravans.start}-{caravans.stop - 1})")
            for good in race.get("trade_restrictions", []):
                self.ref(w, good, self.entities, "trade restriction")
        names = self.load("npc/companies/companies.json") or {}
        words = names.get("companies", {})
        for key in ("prefixes", "suffixes"):
            if not words.get(key):
                self.fail("npc/companies/companies.json", f"companies need {key}")
        # Every state names its wars by its race; a battle away from any town falls back to key "0".
        wars = names.get("wars", {})
        for cult in sorted(c for c in founding if c in self.races):
            for key in ("beginning", "prefixes", "suffixes"):
                if not (wars.get(cult) or {}).get(key):
                    self.fail("npc/companies/companies.json", f"wars of race {cult} need {key}")
        for key in ("prefixes", "suffixes"):
            if not (names.get("battles", {}).get("0") or {}).get(key):
                self.fail("npc/companies/companies.json", f"battles \"0\" need {key}")
        # Soldiers strike with what they hold: a weapon without damage entries deals next to nothing.
        for cult in sorted(c for c in founding if c in self.races):
            for role in ("recruit", "leader"):
                base = self.races[cult].get("base_entities", {}).get(role)
                hands = self.defs.get(base, {}).get("equipment", {})
                for hand in ("right_hand", "left_hand"):
                    for held in hands.get(hand, []) if isinstance(hands, dict) else []:
                        item = self.defs.get(held.get("id"), {})
                        if "weapon" not in item.get("components", []):
                            continue
                        damage = (item.get("weapon") or {}).get("damage")
                        if not damage or not all(isinstance(d, dict) and isinstance(d.get("dmg_min"), int)
                                                 and isinstance(d.get("dmg_max"), int)
                                                 and d["dmg_min"] <= d["dmg_max"] for d in damage):
                            self.fail(f"character.json race {cult}",
                                      f"{role} {base!r} holds weapon {held.get('id')!r} without damage entries "
                                      "(dmg_min <= dmg_max)")
        self.check_buildings_payable(founding)

    def check_buildings_payable(self, founding):
        """A family raises its farm or camp, and an army its barracks, from its settlement's stock, and a
        stock holds only what buildings make and land grows: a material nothing yields leaves every new
        family without work or goods, and every army at its first five soldiers."""
        # The player's own workshops fill no settlement's stock.
        yielded = {e.get("id") for _, b in self.building_files if b.get("race") != "player"
                   for p in b.get("produces", []) for e in p.get("entities", [])}
        for group in (self.load("natural_resources.json", required=False) or {}).values():
            for part in group.values() if isinstance(group, dict) else []:
                for e in part.get("entities", []) if isinstance(part, dict) else []:
                    yielded.add(e.get("id"))
                    yielded.update(e.get("extra_ids") or [])
        for s in self.locations.get("settlements", []):
            yielded.update(n.get("entity") for n in s.get("natural_resources", []))
        types = {self.defs.get(e, {}).get("resource", {}).get("type") for e in yielded}
        for _, b in self.building_files:
            if b.get("race") not in founding:
                continue
            lacking = {}
            for m in (m for m in self.maps.values() if m["type"] == b.get("id")):
                lacking[m["file"]] = map_lacks(m["names"], self.defs, yielded, types)
            if lacking and all(lacking.values()):
                first = sorted(lacking)[0]
                self.fail(first, f"{b.get('type')} building {b.get('id')!r} costs what no building makes and no "
                          f"land grows: {', '.join(sorted(lacking[first]))}")
        for where, text in raisable_problems(self.locations, [b for _, b in self.building_files], self.maps,
                                             self.defs, self.load("natural_resources.json", required=False) or {}):
            self.fail(where, text)

    def check_skills(self):
        for s in self.skills_doc:
            for src in s.get("exp_sources", []):
                if src.get("id") not in EXP_SOURCES:
                    self.fail("skills.json", f"{s.get('id')}: unknown experience source {src.get('id')!r}")
                if src.get("production_action"):
                    self.ref("skills.json", src["production_action"], self.production_actions, "production action")
            for g in s.get("starting_gear", []):
                for part in ("first", "second"):
                    if part in g:
                        self.ref("skills.json", g[part].get("id"), self.entities, "starting gear")
                        self.check_kit_entry(f"skills.json {s.get('id')}", g[part].get("id"), g[part].get("amount"))
        for origin, m in self.milestone_files:
            self.ref(origin, m.get("skill_id"), self.skills, "skill")
            for need in m.get("requirements", {}).get("milestones", []):
                self.ref(origin, need, self.milestones, "milestone")
            if "rewards" not in m:
                self.fail(origin, "no rewards")
            for r in m.get("rewards", []):
                for key, table in (("passive", self.passives), ("production_action", self.production_actions),
                                   ("ability", self.abilities), ("recipe", self.entities), ("amplifier", self.amps)):
                    if key in r:
                        self.ref(origin, r[key], table, key)
            with open(self.path(origin), encoding="utf-8") as f:
                if f.read() != json.dumps(m, indent="\t", sort_keys=True, ensure_ascii=False):
                    self.fail(origin, "not in the form the loader writes back (tabs, sorted keys, no final newline)")
        texts = (self.load("messages.json", required=False) or {}).get("passive_effects", [])
        described = {e.get("id") for e in texts if isinstance(e, dict) and isinstance(e.get("description"), str)}
        for p in self.passives_doc:
            for e in p.get("effects", []):
                if e.get("effect") not in PASSIVE_EFFECTS:
                    self.fail("passives.json", f"{p.get('id')}: unknown effect {e.get('effect')!r}")
                elif PASSIVE_EFFECT_TYPES[e["effect"]] not in described:
                    self.fail("passives.json", f"{p.get('id')}: effect {e['effect']!r} has no passive_effects text "
                                               f"(type {PASSIVE_EFFECT_TYPES[e['effect']]}) for its card")
            for t in p.get("restrict_tags", []):
                self.ref("passives.json", t, self.tags, "tag")

    # ---- dialogues, conversations, events, weather ----
    def check_talk(self):
        conv = (self.load("conversations.json") or {}).get("conversations", [])
        ids = {c.get("id") for c in conv}
        if not any(c.get("type") == "begin_conversation" for c in conv):
            self.fail("conversations.json", "no begin_conversation record")
        for c in conv:
            w = f"conversations.json {c.get('id')}"
            if c.get("type") not in CONVERSATION_TYPES:
                self.fail(w, f"unknown type {c.get('type')!r}")
            for o in c.get("options", []):
                self.ref(w, o, ids, "option")
            if c.get("type") != "exit" and c.get("options") and not any(
                    next((x for x in conv if x.get("id") == o), {}).get("type") == "exit" for o in c["options"]):
                self.fail(w, "offers no way out")
            for e in c.get("entities", []):
                self.ref(w, e, self.entities, "entity")
            for t in c.get("time", []):
                self.ref(w, t, DAY_PARTS, "day part")
            if c.get("type") in SHOWN_ANSWER_TYPES:
                answers = [c.get("answer_positive", "")]
                if c.get("type") == "migrate":
                    answers.append(c.get("answer_negative", ""))
                for answer in answers:
                    if not isinstance(answer, str) or not answer.strip():
                        self.fail(w, "says nothing when it is chosen")
                    elif answer.rstrip().endswith(("...", "\u2026")):
                        self.fail(w, f"its answer trails off instead of saying something: {answer!r}")
        by_id = {c.get("id"): c for c in conv}
        for c in conv:
            rows = [by_id[o] for o in c.get("options", []) if o in by_id]
            for i, a in enumerate(rows):
                for b in rows[i + 1:]:
                    if a.get("text") == b.get("text") and conversation_partners_meet(a, b):
                        self.fail(f"conversations.json {c.get('id')}",
                                  f"can show {a.get('id')} and {b.get('id')} to one partner as the same row")
        events = self.load("events.json") or {}
        for e in events.get("events", []):
            if e.get("sound") and not os.path.exists(os.path.join(ROOT, "data", e["sound"].removeprefix("data/"))):
                self.fail("events.json", f"event {e.get('id')}: sound file {e['sound']!r} missing")
            if e.get("animation"):
                self.ref("events.json", e["animation"], self.animations, "animation")
            for s in e.get("spawns", []):
                self.ref("events.json", str(s.get("entity")), self.entities, "entity")
        for wx in self.weather_doc:
            w = f"weather.json {wx.get('id')}"
            if wx.get("animation"):
                self.ref(w, wx["animation"], self.animations, "animation")
            for a in wx.get("ability", []):
                self.ref(w, a, self.abilities, "ability")
            for b in wx.get("biomes", []):
                self.ref(w, b, BIOMES, "biome")
        for d in self.dialogues_doc:
            if "trigger" not in d or "chance" not in d:
                self.fail("dialogues.json", f"{d.get('id')}: needs trigger and chance")

    # ---- portraits ----
    def check_portraits(self):
        parts = self.load("portraits/portrait_parts.json") or {}
        restr = self.load("portraits/restrictions.json") or {}
        layers = [l for l in parts.get("meta", {}).get("layers", []) if "opacity" in l]
        size = parts.get("meta", {}).get("size", {})
        if len(layers) > (size.get("w", 0) // 52) * (size.get("h", 0) // 52):
            self.fail("portraits/portrait_parts.json", "more parts than cells")
        types = {PORTRAIT_GROUPS.get(l.get("group"), 32) for l in layers}
        for t in (2, 3, 5, 7, 10, 11, 14, 22, 25, 26, 27, 28, 29):
            if t not in types:
                self.fail("portraits/portrait_parts.json", f"no part of type {t}")
        for l in layers:
            if l.get("name") not in restr.get("restrictions", {}):
                self.fail("portraits/restrictions.json", f"part {l.get('name')!r} not listed")
            for r in restr.get("restrictions", {}).get(l.get("name"), []):
                for e in r.get("entities", []):
                    self.ref("portraits/restrictions.json", e, self.entities, "entity")
                for race in r.get("races", []):
                    self.ref("portraits/restrictions.json", race, self.races, "race")
        with open(self.path("portraits/restrictions.json"), encoding="utf-8") as f:
            if f.read() != json.dumps(restr, indent=4, sort_keys=True, ensure_ascii=False) + "\n":
                self.fail("portraits/restrictions.json", "not in the form the loader writes back")
        named = restr.get("restrictions") or {}
        found = creature_look_problems(self.entity_files, [l.get("name") for l in layers], named)
        found += people_colour_problems(self.character.get("races", []), self.entity_files,
                                        [(l.get("name"), PORTRAIT_GROUPS.get(l.get("group"), 32)) for l in layers],
                                        named, restr.get("colors") or {})
        for where, text in found:
            self.fail(where, text)

    # ---- pictures: every cell the data names must exist in its sheet ----
    def check_sheet_cells(self):
        assets = self.load("assets.json", required=False)
        if assets is None:
            return
        sizes = sheet_sizes(assets)

        def cell(where, sheet, index):
            if sheet in sizes and isinstance(index, int) and not 0 <= index < sizes[sheet]:
                self.fail(where, f"cell {index} is outside sheet {sheet!r} ({sizes[sheet]} cells)")

        for origin, d in self.entity_files:
            for f in d.get("glyph", {}).get("frames", []) + d.get("openable", {}).get("glyph", {}).get("frames", []):
                cell(origin, "glyph32", f.get("index"))
            if "item" in d:
                cell(origin, "items", d["item"].get("image", 73))
        for origin, a in self.ability_files:
            cell(origin, "abilities", a.get("image", 0))
        for origin, a in self.anim_files:
            for p in a.get("particles", []):
                cell(origin, "particles32", p.get("tile_id", -1) if p.get("tile_id", -1) >= 0 else 0)
        for where, doc, sheet in (("skills.json", self.skills_doc, "skills"), ("passives.json", self.passives_doc, "passive_skills"),
                                  ("ability_amplifiers.json", self.amps_doc, "amplifiers"),
                                  ("ability_stackers.json", self.stackers_doc, "stackers")):
            for d in doc:
                if d.get("image", -1) >= 0:
                    cell(where, sheet, d["image"])
        for origin, b in self.building_files:
            if b.get("image", -1) >= 0:
                cell(origin, "buildings", b["image"])
        for g in self.load("building_groups.json", required=False) or []:
            cell("building_groups.json", "building_groups", g.get("icon", 0))
        for p in self.character.get("production_actions", []):
            cell("character.json", "actions", p.get("image", 0))
        for s in self.locations.get("settlements", []) + self.locations.get("special", []):
            if s.get("image", -1) >= 0:
                cell("locations.json", "world_tiles_locations", s["image"])
        for i in self.locations.get("unknown_special_images", []):
            cell("locations.json", "world_tiles_locations", i)
        # The cells the game screen's panels draw by number.
        for sheet, cells in HUD_SHEET_CELLS.items():
            for i in cells:
                cell("code", sheet, i)
        # The fixed cells of the knowledge book, the item screens, the settlement tab and the world map: a
        # sheet without them is as wrong as one too small.
        for screen, table in DRAWN_SHEET_CELLS:
            for sheet, cells in table.items():
                if sheet not in sizes:
                    self.fail("assets.json", f"{screen} cells of the tile sheet {sheet!r}, which is missing")
                    continue
                for i in cells:
                    cell("code", sheet, i)
        shown = {e.get("id") for e in self.messages.get("action_type", []) if e.get("name")}
        for t in PROGRESS_ACTION_TYPES:
            if t not in shown:
                self.fail("messages.json", f"action_type {t} needs a name: the progress bar shows it")
        explained = {e.get("id") for e in self.messages.get("input_state", []) if e.get("name") and e.get("description")}
        for state in ICON_INPUT_STATES:
            if state not in explained:
                self.fail("messages.json", f"input_state {state} needs a name and a description: an action icon shows them")
        described = {e.get("id") for e in self.messages.get("action_type", []) if e.get("name") and e.get("description")}
        for t in RING_ACTION_TYPES:
            if t not in described:
                self.fail("messages.json", f"action_type {t} needs a name and a description: the action ring shows them")
        for t in ITEM_MENU_ACTION_TYPES:
            if t not in described:
                self.fail("messages.json", f"action_type {t} needs a name and a description: the item action menu shows them")

    def check_editor_assets(self):
        """The pictures, sheets and sound the entity editor's panels draw and play, by the names the
        program gives their ids."""
        assets = self.load("assets.json", required=False)
        if assets is None:
            return
        graphics = assets.get("graphics", {})
        textures = {t.get("name") for t in graphics.get("textures", [])}
        sheets = set(sheet_sizes(assets))
        for name in EDITOR_IMAGES:
            if name not in textures:
                self.fail("assets.json", f"the entity editor needs the picture {name!r}")
        for name in EDITOR_SHEETS:
            if name not in sheets:
                self.fail("assets.json", f"the entity editor needs the tile sheet {name!r}")
        if not assets.get("sounds", {}).get("ui", {}).get(EDITOR_GRAB_SOUND):
            self.fail("assets.json", f"the entity editor needs the sound {EDITOR_GRAB_SOUND!r}")
        for name in ENDING_IMAGES:
            if name not in textures:
                self.fail("assets.json", f"the credits and the ending need the picture {name!r}")

    def check_fixed_inks(self):
        """Names the program writes in a fixed colour read on the faces of the sheets beneath them."""
        assets = self.load("assets.json", required=False)
        if assets is not None:
            for where, problem in fixed_ink_problems(self.mod, assets):
                self.fail(where, problem)

    # ---- messages ----
    def check_messages(self):
        msg = self.messages
        where = "messages.json"
        names = [c.get("name") for c in msg.get("component_type", [])]
        if len(names) != COMPONENT_TYPES + 1:
            self.fail(where, f"component_type needs {COMPONENT_TYPES + 1} entries, has {len(names)}")
        if len(set(names)) != len(names) or any(not n or ";" in n or "\n" in n for n in names):
            self.fail(where, "component_type names must be distinct, non-empty and without ';' or line breaks")
        # The entity editor shows the descriptions as the picker rows' tooltips.
        for cid, entry in enumerate(msg.get("component_type", [])[1:], start=1):
            if not isinstance(entry.get("description"), str) or not entry["description"].strip():
                self.fail(where, f"component_type {cid} needs a description: the entity editor's picker shows it")
        if len(msg.get("main", [])) < 700:
            self.fail(where, "main needs ids 0 to 699")
        for i, e in enumerate(msg.get("main", [])):
            if len(e.get("color", [])) != 4 or not isinstance(e.get("format"), str):
                self.fail(where, f"main {i}: needs a four-part colour and a format")
            if re.search(r"\{[^}:]", e.get("format", "")):
                self.fail(where, f"main {i}: placeholders are {{}} or {{:spec}}, never named or numbered")
        for problem in main_message_problems(msg.get("main", [])) + centred_message_problems(msg.get("main", [])):
            self.fail(where, problem)
        biomes = {b.get("id") for b in msg.get("biomes", [])}
        for bid in BIOMES.values():
            if bid not in biomes:
                self.fail(where, f"no biome name for {bid}")
        for section, need in (("genders", {1, 2}), ("npc_ages", {0, 1, 2, 3}), ("ability_amplifier_type", {1, 2, 3}),
                              ("death_causes", {0, 1, 2, 3, 4, 5}),
                              ("history_events", {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12}),
                              ("container_types", {0, 1, 2, 3}), ("difficulties", {0, 1, 2})):
            have = {e.get("id") for e in msg.get(section, [])}
            if not need.issubset(have):
                self.fail(where, f"{section} lacks {sorted(need - have)}")
        for e in msg.get("history_events", []):
            for problem in history_template_problems(e.get("format", "")):
                self.fail(where, f"history_events {e.get('id')}: {problem}")
        difficulties = {s.get("difficulty") for s in self.locations.get("special", [])}
        have = {e.get("id") for e in msg.get("location_difficulties", [])}
        if not difficulties.issubset(have):
            self.fail(where, f"location_difficulties lacks {sorted(difficulties - have)}")
        for section, count in (("crimes", 8), ("item_type", 25), ("weapon_type", 12), ("damage_type", 10),
                               ("liquid", 9), ("rarity", 5), ("day_part", 12), ("skill_levels", 5),
                               ("ability_target", 19), ("hit_location", 7)):
            if len(msg.get(section, [])) < count:
                self.fail(where, f"{section} needs {count} entries")
        effects = {e.get("id") for e in msg.get("ability", [])}
        if not set(range(1, 106)).issubset(effects):
            self.fail(where, "ability needs entries 1 to 105")
        for problem in ability_outcome_problems(msg.get("ability", [])):
            self.fail(where, problem)
        alarm = next((e for e in msg.get("ability", []) if e.get("id") == 18), {})
        if alarm.get("fail", "").count("{}") != 1:
            self.fail(where, "the alarm text (ability 18, fail) needs one {}")
        self.check_card_texts()

    def check_card_texts(self):
        """The texts the cards of things and creatures name: component captions, container kinds, what a
        creature is doing, and a colour for every rarity."""
        msg = self.messages
        where = "messages.json"
        names = msg.get("component_type", [])
        for cid in CARD_COMPONENT_TYPES:
            entry = names[cid] if cid < len(names) and isinstance(names[cid], dict) else {}
            if not isinstance(entry.get("name"), str) or not entry["name"].strip():
                self.fail(where, f"component_type {cid} needs a name: the cards show it as a caption")
        kinds = {e.get("id"): e.get("name") for e in msg.get("container_types", []) if isinstance(e, dict)}
        for origin, d in self.entity_files:
            container = d.get("container")
            if isinstance(container, dict) and not kinds.get(container.get("type")):
                self.fail(origin, f"container type {container.get('type')} has no container_types name")
        descriptions = msg.get("action_plan_description", {})
        if not isinstance(descriptions, dict):
            descriptions = {}
        for name in queued_action_names():
            if not isinstance(descriptions.get(name), str):
                self.fail(where, f"action_plan_description lacks {name!r}, an action the game queues")
        assets = self.load("assets.json", required=False) or {}
        rarities = assets.get("colors", {}).get("item_rarity", [])
        if not isinstance(rarities, list) or len(rarities) < RARITY_COUNT:
            self.fail("assets.json", f"colors.item_rarity needs a colour for each of the {RARITY_COUNT} rarities")
        for origin, d in self.entity_files:
            quality = d.get("resource", {}).get("quality", 0) if isinstance(d.get("resource"), dict) else 0
            if isinstance(quality, int) and isinstance(rarities, list) and not 0 <= quality < len(rarities):
                self.fail(origin, f"resource quality {quality} has no colors.item_rarity colour for its card's title")

    def check_tutorial(self):
        if not self.tutorial:
            return
        try:
            with open(self.tutorial, encoding="utf-8") as f:
                doc = json.load(f)
        except (OSError, ValueError) as e:
            self.fail("tutorial.json", str(e))
            return
        for key in TUTORIAL_SUBJECTS:
            if not (isinstance(doc.get(key), dict) and doc[key].get("title") and doc[key].get("description")):
                self.fail("tutorial.json", f"subject {key!r} needs a title and a description")
        defaults = default_key_names()
        if not defaults:
            # A table the reader no longer understands would otherwise pass as every key missing from it.
            self.fail(DEFAULT_KEYS_SOURCE, "no binding of the default key table could be read")
        production = {a.get("id"): a.get("key", "") for a in self.character.get("production_actions", [])
                      if isinstance(a, dict)}
        for subject, ids in TUTORIAL_KEYS.items():
            text = doc.get(subject, {}).get("description", "") if isinstance(doc.get(subject), dict) else ""
            for i in ids if defaults else []:
                if i not in defaults:
                    self.fail("tutorial.json", f"{subject}: key action {i} has no default key")
                elif not names_key(text, *defaults[i]):
                    self.fail("tutorial.json", f"{subject}: does not name {defaults[i][0]!r}, the key of action {i}")
        for subject, actions in TUTORIAL_PRODUCTION_KEYS.items():
            text = doc.get(subject, {}).get("description", "") if isinstance(doc.get(subject), dict) else ""
            for action in actions:
                if not names_key(text, production.get(action, ""), False):
                    self.fail("tutorial.json", f"{subject}: does not name the key of {action}")

    def check_fixed_ids(self):
        for i in FIXED_ENTITIES:
            self.ref("code", i, self.entities, "entity")
            if "position_2d" in self.defs.get(i, {}).get("components", []):
                self.fail("code", f"{i} must be a ground definition")
        for i in FIXED_ANIMATIONS:
            self.ref("code", i, self.animations, "animation")
        for i in FIXED_ABILITIES:
            self.ref("code", i, self.abilities, "ability")
        for i in FIXED_PRODUCTION_ACTIONS:
            self.ref("code", i, self.production_actions, "production action")
        self.ref("code", "Village_Center_0", self.maps, "building map")
        if "Village_Center_0" in self.maps:
            self.ref("code", self.maps["Village_Center_0"]["type"], self.buildings, "centre building")
        self.ref("code", "0", self.races, "race")
        self.ref("code", "2", self.tags, "tag")
        liquids = {d["liquid_source"]["type"] for d in self.defs.values()
                   if d.get("liquid_source", {}).get("base_liquid_cover")}
        for t in range(1, 9):
            if t not in liquids:
                self.fail("code", f"no pool definition for liquid {t}")


# Tile sheet cells the HUD draws, by sheet name.
HUD_SHEET_CELLS = {
    "actions": [2, 9, 12, 14, 15, 18, 19, 20, 21, 22, 24, 25, 26, 27, 28, 29, 30, 34, 36, 37, 48, 49, 51, 52, 53, 55,
                56, 59, 60, 61, 62, 63, 65, 66, 67, 68, 74, 75, 78, 79, 82],
    "action_round_frames": range(4),
    "amplifier_slots": range(6),
    "portrait_animated_border": range(5),
    # The in-game menu and its world map.
    "sundial": range(12),
    "settlement_base_resource_icons": [0, 1, 2, 5, 6, 15],
    "menu_tabs": range(3),
    "menu_tabs_icons": range(7),
    "unknown_resource": range(15),
    "sailing": range(2),
    # The minimap's markers run through ten cells.
    "minimap_target": range(10),
    # The death screen's and the pick-up box's buttons.
    "menu_buttons": range(4),
    # The minimap's points button: lit, pressed and its four-step glow.
    "exit_menu_buttons": range(9),
    # The building menu: catalogue and slot frames, search box, slot arrows, category frames.
    "building_selection_border": range(3),
    "building_search_border": range(3),
    "select_arrow": range(4, 8),
    "building_groups_border": range(3),
    # The settlement tab: building frames (normal, hovered, selected) and the person slots.
    "buildings_borders": range(3),
    "buttons": [10, 11, 12, 16, 19],
}
# Tile sheet cells the knowledge book draws: search, markers and the gold coin; frames and buttons; its
# page tabs.
KNOWLEDGE_SHEET_CELLS = {
    "settlement_base_resource_icons": [2, 3, 5, 6, 9, 10, 11, 12, 15],
    "buttons": [0, 1, 2, 10, 11, 12, 17],
    "buttons2": [0, 1, 2],
}
# The placeholders a history sentence may hold; anything else after "::" would show as written.
HISTORY_PLACEHOLDERS = ("name", "settlement_target", "settlement", "state", "death_cause", "death_by",
                        "related_entity", "related_family", "family", "company", "building_name", "age")


def nature_offered(table):
    """The entities one biome's table of natural resources may put in a region."""
    ids = set()
    for group in (table or {}).values():
        for e in (group or {}).get("entities", []) if isinstance(group, dict) else []:
            ids.add(e.get("id"))
            ids.update(e.get("extra_ids", []))
    return ids


def default_key_names():
    """Key action id -> (default key name, shift) as the program's default key table gives them."""
    try:
        with open(os.path.join(ROOT, DEFAULT_KEYS_SOURCE), encoding="utf-8") as f:
            source = f.read()
    except OSError:
        return {}
    # A row: {id, "label", "key name", code[, true]}, the code a character literal or an SDL key name.
    row = r'\{(\d+), "(?:[^"\\]|\\.)*", "((?:[^"\\]|\\.)+)", (?:\'(?:[^\'\\]|\\.)\'|\w+)(, true)?\}'
    found = {}
    for m in re.finditer(row, source):
        found[int(m.group(1))] = (m.group(2), bool(m.group(3)))
    return found


def names_key(text, name, shift):
    """Whether a tutorial text names the key as players read it: a letter in capitals ("Shift and R" for a
    shifted one), a keypad key by its digit, any other key by its name."""
    if not name:
        return False
    if name.startswith("Keypad "):
        digit = name.split()[1]
        pattern = rf"keypad {digit}\b" if digit == "0" else rf"(?<![\w-]){digit}\b"
        return re.search(pattern, text, re.IGNORECASE) is not None
    if len(name) == 1 and name.isalpha():
        letter = name.upper()
        if shift:
            return f"Shift and {letter}" in text
        return re.search(rf"(?<![\w-]){letter}(?![\w-])", text) is not None
    return name in text


def conversation_partners_meet(a, b):
    """Whether one partner at one hour could be offered both steps: each condition list either admits
    everyone or the two share an entry."""
    for key in ("entities", "time"):
        x, y = set(a.get(key, [])), set(b.get(key, []))
        if x and y and not x & y:
            return False
    return True


def history_template_problems(text):
    """Placeholders of a history template that the sentences do not fill."""
    problems = []
    for m in re.finditer(r"::([A-Za-z_]+)", text):
        if m.group(1) not in HISTORY_PLACEHOLDERS:
            problems.append(f"::{m.group(1)} is not one of the twelve placeholders")
    return problems
# Tile sheet cells the settlement tab draws by number, by sheet name (the sheet's id in the program).
SETTLEMENT_TAB_SHEET_CELLS = {
    "buttons_plus_minus": range(12, 16),  # 2: the caravan's send button
    "settlement_base_resource_icons": [0, 1, 2, 7],  # 25: adults, company, gold, food
    "buttons": [10, 11, 12, 16, 17, 19],  # 30: slots, the upgrade button
    "question_tooltip": range(2),  # 65: the panels' help
    "repeat_trade": range(3),  # 68: the caravans' repeat box
}
# Tile sheet cells the item screens draw by number, by sheet name (the sheet's id in the program).
ITEM_SCREEN_SHEET_CELLS = {
    "buttons_plus_minus": range(16),  # 2: close, minus, plus and confirm buttons
    "gold_exchange": range(2),  # 4
    "resistance_eq_icons": range(4),  # 8
    "eq_slots": range(20),  # 12: the empty slots' pictures
    "item_type_icons": range(8),  # 22: recipe categories
    "settlement_base_resource_icons": [2, 3, 4, 16],  # 25: coin, magnifier, missing mark, experience
    "buttons": [0, 1, 2, 4, 10, 11, 12, 17, 18, 19],  # 30
    "buttons2": [0, 1, 4, 6, 10, 11],  # 31
    "weapon_swap_buttons": range(6),  # 36
    "resource_types": range(13),  # 37: one per resource type, 0 magic, 12 spare
    "horizontal_arrows": range(6),  # 40
    "exit_menu_buttons": range(2),  # 54
    "statistics": range(6),  # 55
    "amplifier_backgrounds": range(3),  # 62
}
# The input states the row of action icons explains when hovered (the menu's tabs by their own states).
ICON_INPUT_STATES = (3, 4, 5, 6, 11, 13, 14, 15, 18, 29, 30)
# The actions the action ring offers, each shown with its action_type name and description.
RING_ACTION_TYPES = (3, 4, 5, 6, 7, 9, 10, 13, 15, 17, 20, 22, 23, 25, 26, 29, 30, 31, 32, 33, 35, 36, 37, 40, 41,
                     42, 43, 44, 45, 46, 47, 48, 49)
# The item actions the equipment screen's action menu names, 24 being the split.
ITEM_MENU_ACTION_TYPES = (1, 2, 11, 12, 14, 18, 20, 21, 22, 23, 24, 25, 27)
# The long actions the progress bar titles with their action_type name.
PROGRESS_ACTION_TYPES = (5, 6, 16, 17, 32, 33)


# The world map tab: the route's segments, the small buttons' frames (normal, hover, pressed, disabled and
# the disabled settlement button), the founding window's button, the small buttons' icons, the travel button.
WORLD_MAP_SHEET_CELLS = {
    "map_travel_path": range(9),  # 26
    "buttons": [10, 11, 12, 14, 18],  # 30
    "buttons2": [0, 1, 4],  # 31
    "map_button_icons": range(5),  # 32
    "button_enter": range(3),  # 33
}
DRAWN_SHEET_CELLS = (("the knowledge book draws", KNOWLEDGE_SHEET_CELLS),
                     ("the settlement tab draws", SETTLEMENT_TAB_SHEET_CELLS),
                     ("the item screens draw", ITEM_SCREEN_SHEET_CELLS), ("the world map draws", WORLD_MAP_SHEET_CELLS))


def sheet_sizes(assets):
    """Number of cells of each tile sheet named in an asset file, by sheet name."""
    sizes = {}
    sheets = assets.get("graphics", {}).get("tilesheets", [])
    for sheet in sheets.values() if isinstance(sheets, dict) else sheets:
        tiles = sheet.get("tiles", [0, 0])
        if isinstance(sheet.get("name"), str) and len(tiles) == 2:
            sizes[sheet["name"]] = tiles[0] * tiles[1]
    return sizes


def required_mods(mod):
    """The "mods_required" of the mod's "mod.json"; none when it cannot be read."""
    try:
        with open(os.path.join(mod, "mod.json"), encoding="utf-8") as f:
            required = json.load(f).get("mods_required", [])
    except (OSError, ValueError, AttributeError):
        return []
    return [r for r in required if isinstance(r, str)] if isinstance(required, list) else []


def main():
    mod = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "data", "mods", "core_2")
    tutorial = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "data", "tutorial.json")
    problems = Checker(mod, tutorial).run()
    for p in problems:
        print(p)
    print(f"{len(problems)} problem(s)" if problems else "core mod is consistent")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
