#!/usr/bin/env python3
"""Tests of the core mod checker's message check. Run: python3 tools/check_core_mod_test.py"""
import json
import os
import re
import shutil
import struct
import sys
import tempfile
import unittest
import zlib
from unittest import mock

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import check_core_mod  # noqa: E402
from core_animations import animation_loops, animation_problems  # noqa: E402
from core_messages import (CENTRED_MAIN, MAIN_ARGUMENTS, ability_outcome_problems, centred_message_problems,  # noqa: E402
                           main_message_problems, replacement_fields)


def plain_main():
    """A "main" section whose every text is fine: no placeholders at all."""
    return [{"color": [200, 200, 200, 255], "format": f"text {i}"} for i in range(max(MAIN_ARGUMENTS) + 1)]


class ReplacementFields(unittest.TestCase):
    def test_counts_the_values_a_format_consumes(self):
        cases = [
            ("no fields", 0), ("{}", 1), ("{} hits {} for {:.1f}", 3), ("{{literal}}", 0), ("{{{}}}", 1),
            ("{:>{}}", 2),  # a width given as a field takes a value of its own
            ("{:{}.{}f}", 3), ("unpaired {", None), ("stray } brace", None),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                self.assertEqual(replacement_fields(text), expected)


class HistoryTemplates(unittest.TestCase):
    def test_only_the_twelve_placeholders_pass(self):
        cases = [
            ("::name was born in ::settlement to the ::family family.", []),
            ("A caravan left ::settlement for ::settlement_target.", []),
            ("::name ::death_cause::death_by at ::age.", []),
            ("::name met ::someone.", ["::someone is not one of the twelve placeholders"]),
            ("Plain words: no placeholder.", []),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                self.assertEqual(check_core_mod.history_template_problems(text), expected)


class MainMessages(unittest.TestCase):
    def test_a_text_with_more_placeholders_than_values_is_named(self):
        self.assertEqual(MAIN_ARGUMENTS[100], 0)
        self.assertEqual(MAIN_ARGUMENTS[362], 2)
        main = plain_main()
        main[100]["format"] = "Unknown {}"
        main[362]["format"] = "You gained {} level(s) in {} at {}!"
        main[299]["format"] = "{} pays for rest with {} food."  # as many as it gets: fine
        problems = main_message_problems(main)
        self.assertEqual(len(problems), 2, problems)
        self.assertIn("main 100", problems[0])
        self.assertIn("has 1 placeholder(s), but the game passes 0", problems[0])
        self.assertIn("main 362", problems[1])

    def test_every_listed_id_needs_a_text(self):
        main = plain_main()[:650]
        main[362] = {"color": [1, 2, 3, 4], "format": "  "}
        problems = main_message_problems(main)
        self.assertIn("main 362: no text", problems)
        self.assertIn("main 699: no text", problems)
        self.assertNotIn("main 11: no text", problems, "an id the game never shows may stay empty")


class CentredMessages(unittest.TestCase):
    def test_a_tab_title_drawn_from_its_middle_must_be_centred(self):
        cases = [({}, True), ({"align": "left"}, True), ({"align": "right"}, True), ({"align": "middle"}, False)]
        for mid in (194, 221):
            for extra, refused in cases:
                with self.subTest(mid=mid, extra=extra):
                    main = plain_main()
                    for other in CENTRED_MAIN:
                        main[other]["align"] = "middle"
                    main[mid].pop("align")
                    main[mid].update(extra)
                    problems = centred_message_problems(main)
                    self.assertEqual(len(problems), 1 if refused else 0, problems)
                    if refused:
                        self.assertTrue(problems[0].startswith(f"main {mid}:"), problems[0])


class AbilityOutcomes(unittest.TestCase):
    def test_a_text_may_ask_for_no_more_values_than_its_handler_passes(self):
        entries = [
            {"id": 10, "success": "{} deals {} {} damage with {} to {}.", "fail": "{} takes {} {} from {} {}."},
            {"id": 1, "success": "{} glows.", "fail": "{} stays dark."},
            {"id": 29, "success": "{} hides.", "fail": "{} is {} seen."},
            {"id": 6, "success": "A fixed sentence.", "fail": "{{}} is literal"},
        ]
        problems = ability_outcome_problems(entries)
        self.assertEqual(len(problems), 3, problems)
        self.assertTrue(problems[0].startswith("ability 10 fail:"), problems[0])
        self.assertTrue(problems[1].startswith("ability 1 fail:"), problems[1])
        self.assertTrue(problems[2].startswith("ability 29 fail:"), problems[2])


class CoreModChecker(unittest.TestCase):
    """The whole tool on a copy of the core mod's data with one message broken."""

    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.mod = os.path.join(self.folder, "core_2")
        core = os.path.join(check_core_mod.ROOT, "data", "mods", "core_2")
        shutil.copytree(core, self.mod, ignore=shutil.ignore_patterns("assets"))
        shutil.copy(os.path.join(core, "assets.json"), self.mod)

    def tearDown(self):
        shutil.rmtree(self.folder)

    def problems(self):
        return check_core_mod.Checker(self.mod, None).run()

    def test_the_core_mod_passes_until_a_message_asks_for_more_values_than_it_gets(self):
        self.assertEqual(self.problems(), [])
        path = os.path.join(self.mod, "messages.json")
        with open(path, encoding="utf-8") as f:
            messages = json.load(f)
        messages["main"][88]["format"] = "{} is too far away to reach {}."
        with open(path, "w", encoding="utf-8") as f:
            json.dump(messages, f)
        problems = self.problems()
        self.assertEqual(len(problems), 1, problems)
        self.assertTrue(problems[0].startswith("messages.json: main 88:"), problems[0])

    def test_a_message_may_not_end_in_a_bare_value_after_its_sentence(self):
        cases = [
            ("You are too hungry or thirsty to explore. {}", True),
            ("Explore the region for resources!  {:d} ", True),
            ("Searching takes {} minutes.", False),
            ("Unspent attribute points: {}", False),
        ]
        for text, refused in cases:
            with self.subTest(text=text):
                self.rewrite("messages.json", lambda m: m["main"][101].update(format=text))
                problems = self.problems()
                self.assertEqual(len(problems), 1 if refused else 0, problems)
                if refused:
                    self.assertTrue(problems[0].startswith("messages.json: main 101:"), problems[0])

    def rewrite(self, relative, change):
        path = os.path.join(self.mod, relative)
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        change(data)
        with open(path, "w", encoding="utf-8") as f:
            json.dump(data, f)

    def test_a_pace_that_hastens_what_it_says_slows_and_a_hastening_weather_are_refused(self):
        def pace(value):
            def change(a):
                a["effects"]["movement_speed"] = value
            return change

        self.rewrite(os.path.join("abilities", "89.json"), pace(-0.05))
        self.rewrite(os.path.join("abilities", "12.json"), pace(0.5))
        self.rewrite(os.path.join("abilities", "core_2_Soaked.json"), pace(-0.05))
        problems = self.problems()
        self.assertEqual(len(problems), 3, problems)
        self.assertIn("abilities/12.json: movement_speed 0.5 adds minutes to each step", problems[0])
        self.assertIn("abilities/89.json: movement_speed -0.05 takes minutes off each step", problems[1])
        self.assertIn("weather.json: core_2_Rain: 'core_2_Soaked' hastens", problems[2])

    def test_a_resource_gives_what_a_player_can_work_and_carry_off(self):
        def chop_as_repair(c):
            next(a for a in c["production_actions"] if a["id"] == "core_2_Chop")["durability"] = 1

        def sheep_used_up(d):
            d["producer"]["delay_on_use"] = 0

        def no_pick(d):
            d.pop("miner")
            d["components"].remove("miner")

        def flax_never_seeds(d):
            d["producer"]["products"]["core_2_Gather"][1]["percent_chance"] = 0
            d["producer"]["products"]["core_2_Gather"][0]["id"] = "core_2_Bedroll"

        self.rewrite("character.json", chop_as_repair)
        self.rewrite(os.path.join("entities", "Sheep.json"), sheep_used_up)
        self.rewrite(os.path.join("entities", "Pickaxe.json"), no_pick)
        self.rewrite(os.path.join("entities", "Shovel.json"), no_pick)
        self.rewrite(os.path.join("entities", "Wild_Flax.json"), flax_never_seeds)
        problems = self.problems()
        expected = [
            ("Oak_Tree.json: product group 'core_2_Chop' names a repair action", "never used up and no tool wears"),
            ("Sheep.json: product group 'core_2_Shear': a creature without", "destroyed by its first 'Shear'"),
            ("Iron_Seam.json: product group 'core_2_Mine': no item or placeable thing serves as tool type 9", "Mine"),
            ("Wild_Flax.json: product 'core_2_Bedroll' of 'core_2_Gather' is no item", "never reaches the pack"),
            ("Wild_Flax.json: product 'core_2_Flax_Seeds' of 'core_2_Gather' can never be made", "chance 0"),
        ]
        for start, end in expected:
            self.assertTrue(any(start in p and end in p for p in problems), (start, problems))
        # Gathering by hand needs no tool: the seams' loss of the pick names only the mining.
        self.assertFalse(any("Lichen_Stone.json" in p and "core_2_Gather" in p for p in problems), problems)

    def test_a_start_kit_names_items_a_character_can_carry_in_counts_it_gets(self):
        def bedroll_and_swords(skills):
            survival = next(s for s in skills if s["id"] == "core_2_Survival")
            survival["starting_gear"][1]["first"] = {"amount": 1, "id": "core_2_Bedroll"}
            blades = next(s for s in skills if s["id"] == "core_2_Blades")
            blades["starting_gear"][0]["first"]["amount"] = 2

        def campfire_for_tarn(c):
            next(r for r in c["races"] if r["id"] == "1")["items"].append({"id": "core_2_Campfire", "amount": 1})
            next(b for b in c["base_items"] if b["index"] == "core_2_Torch")["amount"] = 0

        self.rewrite("skills.json", bedroll_and_swords)
        self.rewrite("character.json", campfire_for_tarn)
        problems = self.problems()
        for text in ("skills.json core_2_Survival: start kit names 'core_2_Bedroll', which is no item",
                     "skills.json core_2_Blades: start kit names 2 of 'core_2_Short_Sword', which does not stack",
                     "character.json race 1: start kit names 'core_2_Campfire', which is no item",
                     "character.json base_items: start kit gives 'core_2_Torch' an amount of 0"):
            self.assertTrue(any(text in p for p in problems), (text, problems))
        self.assertEqual(len(problems), 4, problems)

    def test_a_people_whose_new_characters_can_make_none_of_their_recipes_is_named(self):
        def no_branches(d):
            d["producer"]["products"]["core_2_Gather"] = [
                p for p in d["producer"]["products"]["core_2_Gather"] if p["id"] != "core_2_Dry_Branch"]

        def grask_know_only_a_bench(c):
            next(r for r in c["races"] if r["id"] == "3")["recipes"] = ["core_2_Workbench"]

        # The Grask live in swamp and tundra: without the branches of their dead trees and willows nothing
        # they know can be made; the bench they know is a building, not a recipe they craft.
        self.rewrite(os.path.join("entities", "Dead_Tree.json"), no_branches)
        self.rewrite(os.path.join("entities", "Marsh_Willow.json"), no_branches)
        self.rewrite("character.json", grask_know_only_a_bench)
        problems = self.problems()
        self.assertEqual(len(problems), 1, problems)
        self.assertIn("character.json: race 3: a new Grask can make none of the recipes it knows", problems[0])
        self.assertIn("(swamp, tundra): core_2_Torch lacks resource type 11", problems[0])
        self.assertNotIn("core_2_Workbench", problems[0])

        def torch_needs_a_bench(d):
            d["craftable"]["tools"] = [14]

        # With branches back, a tool the kit lacks stops the one recipe left to each people.
        shutil.copy(os.path.join(check_core_mod.ROOT, "data", "mods", "core_2", "entities", "Dead_Tree.json"),
                    os.path.join(self.mod, "entities"))
        for name in ("Knotted_Club", "Walking_Staff", "Torch"):
            self.rewrite(os.path.join("entities", f"{name}.json"), torch_needs_a_bench)
        problems = self.problems()
        self.assertEqual(len(problems), 4, problems)
        self.assertIn("race 3: a new Grask", problems[3])
        self.assertIn("core_2_Torch lacks tool type 14", problems[3])

    def test_fractions_where_counts_and_percentages_belong_are_refused(self):
        def fraction_density(m):
            m["entities"][0]["density"] = 0.01

        def fraction_chance(d):
            d["random_resource"]["spawn_chance"] = 0.5

        def reversed_hills(m):
            m["hill_size"] = [8, 3]

        self.rewrite(os.path.join("procedural_maps", "07_08_Grasslands.json"), fraction_density)
        self.rewrite(os.path.join("procedural_maps", "08_09_Forest.json"), reversed_hills)
        self.rewrite(os.path.join("entities", "Mushroom_Ring.json"), fraction_chance)
        problems = self.problems()
        self.assertEqual(len(problems), 3, problems)
        self.assertIn("entities/Mushroom_Ring.json: random_resource spawn_chance 0.5 reads as a fraction", problems[0])
        self.assertIn("07_08_Grasslands.json: density of core_2_Oak_Tree must be a whole count", problems[1])
        self.assertIn("08_09_Forest.json: hill_size must hold 0 <= min <= max", problems[2])

    def test_tools_beds_work_speeds_and_healing_off_the_rules_scales_are_refused(self):
        def axe_of_one(d):
            d["woodcutter"]["quality"] = 1

        def bedroll_below_the_ground(d):
            d["resting_place"] = 1

        def boar_ticking_each_minute(d):
            d["statistics"]["health_regen_tick"] = 60.0

        def gathering_by_no_attribute_and_slow_healing(c):
            gather = next(p for p in c["production_actions"] if p["id"] == "core_2_Gather")
            gather["time_statistic_scale"] = 5
            c["races"][0]["statistics"]["health_regen_tick"] = 60.0

        self.rewrite(os.path.join("entities", "Hand_Axe.json"), axe_of_one)
        self.rewrite(os.path.join("entities", "Bedroll.json"), bedroll_below_the_ground)
        self.rewrite(os.path.join("entities", "Wild_Boar.json"), boar_ticking_each_minute)
        self.rewrite("character.json", gathering_by_no_attribute_and_slow_healing)
        problems = self.problems()
        self.assertEqual(len(problems), 5, problems)
        self.assertIn("Bedroll.json: resting_place 1 is a percent of the bare ground's 100", problems[0])
        self.assertIn("Hand_Axe.json: woodcutter quality 1 is a percent of a plain tool's 100", problems[1])
        self.assertIn("Wild_Boar.json: statistics health_regen_tick 60.0 is the share of the tick", problems[2])
        self.assertIn("production action core_2_Gather: time_statistic_multiplier 1.0 beside time_statistic_scale 5",
                      problems[3])
        self.assertIn("character.json race 0: a new character heals 29 health a day", problems[4])

    def test_wear_that_adds_more_than_a_weapon_deals_or_adds_to_what_strikes_no_blow_is_refused(self):
        def worn_by(per_lost):
            def change(d):
                d["durability"]["damage_per_lost_durability"] = per_lost
            return change

        # A worn start club once made a Backstab read "for 136 - 142 damage": 66 of wear on its 2 - 5.
        self.rewrite(os.path.join("entities", "Knotted_Club.json"), worn_by(1))
        self.rewrite(os.path.join("entities", "Leather_Cap.json"), worn_by(20))
        # Two points at the end, less than the dagger's 5.
        self.rewrite(os.path.join("entities", "Iron_Dagger.json"), worn_by(50))
        problems = self.problems()
        self.assertEqual(len(problems), 2, problems)
        self.assertIn("Knotted_Club.json: damage_per_lost_durability 1 adds up to 100 damage as the weapon wears, "
                      "more than the 5 it deals new", problems[0])
        self.assertIn("Leather_Cap.json: damage_per_lost_durability 20 adds up to 5 damage as it wears, but it "
                      "strikes no blow", problems[1])

    def test_a_peoples_centre_without_water_to_drink_is_refused(self):
        path = os.path.join(self.mod, "building_maps", "Grask_Center_0.smap")
        with open(path, encoding="utf-8") as f:
            text = f.read()
        with open(path, "w", encoding="utf-8") as f:
            f.write(text.replace("core_2_Mud,core_2_Well", "core_2_Mud"))
        self.assertEqual(self.problems(),
                         ["building_maps/Grask_Center_0.smap: the centre of race 3 places no water its people can drink"])

    def test_a_shut_in_pocket_of_plain_ground_in_a_map_is_refused(self):
        def column(*cells):
            return "&".join(f"{floor},core_2_{c}" if c else floor for c in cells)

        path = os.path.join(self.mod, "building_maps", "Tarn_Center_0.smap")
        walled = "building_maps/Tarn_Center_0.smap: level 0: the bare core_2_Rock_Floor at (1, 0), (1, 1), (1, 2), " \
                 "(1, 3) is shut in and is walled up where it is a region's plain ground"
        cases = [
            # four free cells between a well's row and a wall, the map's edge shutting the ends
            ("core_2_Rock_Floor", ("Well", "Stone_Wall", "Stone_Wall", "Stone_Wall", "Stone_Wall"),
             ("", "", "", "", "Stone_Wall"), [walled]),
            ("core_2_Rock_Floor", ("Well", "Stone_Wall", "Stone_Wall", "Stone_Wall", "Stone_Wall"),
             ("", "", "", "", ""), []),  # five are left open
            ("core_2_Rock_Floor", ("Well", "Stone_Wall", "Iron_Door", "Stone_Wall", "Stone_Wall"),
             ("", "", "", "", "Stone_Wall"), []),  # a door leads on
            ("core_2_Flagstone_Floor", ("Well", "Stone_Wall", "Stone_Wall", "Stone_Wall", "Stone_Wall"),
             ("", "", "", "", "Stone_Wall"), []),  # no region's plain ground
        ]
        for floor, first, second, expected in cases:
            with self.subTest(floor=floor, first=first, second=second):
                wall = ("Stone_Wall",) * 5
                cells = "*".join((column(*first), column(*second), column(*wall)))
                with open(path, "w", encoding="utf-8") as f:
                    f.write(f"Tarn_Center_0|Tarn Hall|core_2_Tarn_Center|64|64|0|0|2|4|1|0|{cells}\n")
                self.assertEqual(self.problems(), expected)

    def test_an_item_or_weapon_type_without_a_name_is_refused(self):
        def unnamed_weapon_type(d):
            d["weapon"]["type"] = 12

        def unnamed_item_type(m):
            m["item_type"][13] = ""

        self.rewrite(os.path.join("entities", "Ash_Spear.json"), unnamed_weapon_type)
        self.rewrite("messages.json", unnamed_item_type)
        problems = self.problems()
        self.assertTrue(any("Ash_Spear.json: weapon type 12 has no name in weapon_type" in p for p in problems),
                        problems)
        self.assertTrue(any("Ash_Spear.json: item type 13 has no name in item_type" in p for p in problems), problems)
        self.assertFalse(any("Arrows.json" in p for p in problems), problems)

    def test_a_light_that_goes_out_at_a_fixed_world_minute_is_refused(self):
        cases = [
            ("Campfire.json", 240.0, "entities/Campfire.json: light_source finish 240.0 puts the light out"),
            ("Wall_Torch.json", 0, "entities/Wall_Torch.json: light_source finish 0 puts the light out"),
            ("Torch.json", 120, "entities/Torch.json: light_source finish 120 puts the light out"),
            ("Brazier.json", None, None),
        ]
        for name, finish, expected in cases:
            with self.subTest(name=name, finish=finish):
                def change(d):
                    if finish is None:
                        d["light_source"].pop("finish")
                    else:
                        d["light_source"]["finish"] = finish

                self.rewrite(os.path.join("entities", name), change)
                problems = self.problems()
                if expected is None:
                    self.assertEqual(problems, [])
                else:
                    self.assertEqual(len(problems), 1, problems)
                    self.assertTrue(problems[0].startswith(expected), problems)
                self.rewrite(os.path.join("entities", name), lambda d: d["light_source"].update(finish=-1))

    def test_texts_the_cards_of_things_name_are_required(self):
        def card_texts_missing(m):
            m["component_type"][47]["name"] = " "
            m["container_types"] = [e for e in m["container_types"] if e["id"] != 3]
            del m["action_plan_description"]["Taming"]

        def four_rarities(a):
            a["colors"]["item_rarity"] = a["colors"]["item_rarity"][:4]

        self.rewrite("messages.json", card_texts_missing)
        self.rewrite("assets.json", four_rarities)
        problems = self.problems()
        expected = ["messages.json: component_type 47 needs a name", "container type 3 has no container_types name",
                    "messages.json: action_plan_description lacks 'Taming'",
                    "assets.json: colors.item_rarity needs a colour for each of the 5 rarities"]
        for text in expected:
            self.assertTrue(any(text in p for p in problems), (text, problems))
        self.assertFalse(any("container type 2" in p for p in problems), problems)

    def test_the_cells_and_action_names_the_hud_draws_are_required(self):
        def short_sheets(a):
            for sheet in a["graphics"]["tilesheets"]:
                if sheet.get("name") in ("amplifier_slots", "portrait_animated_border"):
                    sheet["tiles"] = [3, 1]

        def unnamed_sleep(m):
            m["action_type"] = [e for e in m["action_type"] if e["id"] != 32]

        self.rewrite("assets.json", short_sheets)
        self.rewrite("messages.json", unnamed_sleep)
        problems = self.problems()
        expected = ["cell 5 is outside sheet 'amplifier_slots'", "cell 4 is outside sheet 'portrait_animated_border'",
                    "action_type 32 needs a name"]
        for text in expected:
            self.assertTrue(any(text in p for p in problems), (text, problems))

    def test_building_recipes_fit_the_building_menu_and_its_pictures_exist(self):
        def crowded_campfire(d):
            d["craftable"]["resources"] = [{"id": "core_2_Firewood", "amount": 1}] * 9
            d["craftable"]["resource_types"] = [{"id": 2, "amount": 1}, {"id": 99, "amount": 1}]

        def short_sheets(a):
            for sheet in a["graphics"]["tilesheets"]:
                if sheet.get("name") == "select_arrow":
                    sheet["tiles"] = [3, 2]
                if sheet.get("name") == "building_groups":
                    sheet["tiles"] = [2, 2]

        self.rewrite(os.path.join("entities", "Campfire.json"), crowded_campfire)
        self.rewrite("assets.json", short_sheets)
        problems = self.problems()
        expected = ["entities/Campfire.json: a building recipe shows ten resource slots at most, not 11",
                    "entities/Campfire.json: building recipe asks for unknown resource type 99",
                    "code: cell 6 is outside sheet 'select_arrow' (6 cells)",
                    "building_groups.json: cell 7 is outside sheet 'building_groups' (4 cells)"]
        for text in expected:
            self.assertIn(text, problems)

    def test_a_new_character_knows_a_storage_chest_and_the_workplaces_its_buildings_need(self):
        # Hearthfolk know their loaf alone; Tarn the chest without the workbench it is made at; Vireni
        # both; Grask a campfire and a workbench but no chest.
        base = ["core_2_Torch", "core_2_Storage_Chest"]

        def first_buildings(c):
            c["base_recipes"] = []
            for r in c["races"]:
                r["recipes"] = {"0": ["core_2_Barley_Loaf"], "1": base, "2": base + ["core_2_Workbench"],
                                "3": ["core_2_Campfire", "core_2_Workbench"]}[r["id"]]

        self.rewrite("character.json", first_buildings)
        problems = self.problems()
        expected = ["character.json race 0: a new character knows no building to place",
                    "character.json race 1: first building 'core_2_Storage_Chest' needs tool type 14, which no item "
                    "and no building the character knows serves as",
                    "character.json race 3: a new character knows no storage chest (container type 3) to reach "
                    "a stash with"]
        self.assertEqual(sorted(p for p in problems if p.startswith("character.json race")), expected)

    def test_a_new_characters_chest_and_its_workbench_are_paid_from_home(self):
        # A metal bar that many homes never make, and a workbench of gems no home sells.
        def iron_bound(d):
            d["craftable"]["resource_types"] = [{"id": 11, "amount": 2}, {"id": 4, "amount": 1}]

        def jewelled(d):
            d["craftable"]["resource_types"] = [{"id": 8, "amount": 3}]

        self.rewrite(os.path.join("entities", "Storage_Chest.json"), iron_bound)
        problems = [p for p in self.problems() if "cannot pay its first building" in p]
        chest = ("character.json: race 2: a new Vireni of a Hamlet in 'swamp' cannot pay its first building "
                 "'core_2_Storage_Chest' from what its home sells or its land yields by hand: resource type 4")
        self.assertIn(chest, problems)
        self.assertTrue(any("race 3: a new Grask of a Den in 'tundra'" in p for p in problems), problems)
        self.assertFalse(any("race 1:" in p for p in problems), problems)
        self.assertFalse(any("core_2_Campfire" in p or "core_2_Bedroll" in p for p in problems), problems)
        self.rewrite(os.path.join("entities", "Storage_Chest.json"),
                     lambda d: d["craftable"].update(resource_types=[{"id": 11, "amount": 4}]))
        self.rewrite(os.path.join("entities", "Workbench.json"), jewelled)
        problems = [p for p in self.problems() if "cannot pay its first building" in p]
        self.assertTrue(any("race 1: a new Tarn of a Hamlet in 'low_mountain' cannot pay its first building "
                            "'core_2_Workbench'" in p for p in problems), problems)

    def test_a_new_characters_campfire_is_paid_from_home(self):
        # Firewood is split with an axe no start kit holds, and a forest home gives no stone by hand.
        def of_firewood_and_stone(d):
            d["craftable"]["resources"] = [{"id": "core_2_Firewood", "amount": 2}]
            d["craftable"]["resource_types"] = [{"id": 2, "amount": 2}]

        self.rewrite(os.path.join("entities", "Campfire.json"), of_firewood_and_stone)
        problems = [p for p in self.problems() if "cannot pay its first building 'core_2_Campfire'" in p]
        self.assertIn("character.json: race 2: a new Vireni of a Hamlet in 'forest' cannot pay its first building "
                      "'core_2_Campfire' from what its home sells or its land yields by hand: core_2_Firewood, "
                      "resource type 2", problems)
        self.assertIn("character.json: race 1: a new Tarn of a Hamlet in 'mountain' cannot pay its first building "
                      "'core_2_Campfire' from what its home sells or its land yields by hand: core_2_Firewood",
                      problems)

    def test_a_founder_carries_its_chest_materials_beside_the_heaviest_start_kit(self):
        # A whole branch of a pound, as the wood was first, and a Grask's heaviest kit leaves no room for four.
        self.rewrite(os.path.join("entities", "Dry_Branch.json"), lambda d: d.update(weight=1.0))
        problems = [p for p in self.problems() if "cannot carry" in p]
        self.assertIn("character.json: race 3: a new Grask with the heaviest start (core_2_Crafting, core_2_Gathering, "
                      "core_2_Athletics) carries 17.4 of its 20 and cannot carry the materials of "
                      "'core_2_Storage_Chest' (4.0) beside it", problems)
        self.assertFalse(any("race 1:" in p for p in problems), problems)
        # Only gear a skill can bring counts: a disabled skill's anvil weighs nothing on a new character.
        self.rewrite(os.path.join("entities", "Dry_Branch.json"), lambda d: d.update(weight=0.5))

        def anvil(skills):
            skills[0]["starting_gear"] = [{"first": {"id": "core_2_Pickaxe", "amount": 9}}]
            skills[0]["disabled"] = True

        self.rewrite("skills.json", anvil)
        self.assertFalse([p for p in self.problems() if "cannot carry" in p])

    def test_the_cells_and_action_names_the_item_screens_draw_are_required(self):
        def item_screen_sheets(a):
            sheets = a["graphics"]["tilesheets"]
            for sheet in sheets:
                if sheet.get("name") == "eq_slots":
                    sheet["tiles"] = [4, 4]
            a["graphics"]["tilesheets"] = [s for s in sheets if s.get("name") != "weapon_swap_buttons"]

        def unnamed_split(m):
            m["action_type"] = [e for e in m["action_type"] if e["id"] != 24]

        self.rewrite("assets.json", item_screen_sheets)
        self.rewrite("messages.json", unnamed_split)
        problems = self.problems()
        expected = ["cell 16 is outside sheet 'eq_slots'", "cell 19 is outside sheet 'eq_slots'",
                    "tile sheet 'weapon_swap_buttons', which is missing", "action_type 24 needs a name"]
        for text in expected:
            self.assertTrue(any(text in p for p in problems), (text, problems))
        self.assertFalse(any("cell 15 is outside sheet 'eq_slots'" in p for p in problems), problems)

    def test_the_settlement_tab_needs_its_help_icon_repeat_box_and_food_icon(self):
        def settlement_tab_sheets(a):
            sheets = a["graphics"]["tilesheets"]
            for sheet in sheets:
                if sheet.get("name") == "settlement_base_resource_icons":
                    sheet["tiles"] = [7, 1]
            a["graphics"]["tilesheets"] = [s for s in sheets if s.get("name") != "repeat_trade"]

        self.rewrite("assets.json", settlement_tab_sheets)
        problems = self.problems()
        for text in ("cell 7 is outside sheet 'settlement_base_resource_icons'",
                     "settlement tab draws cells of the tile sheet 'repeat_trade', which is missing"):
            self.assertTrue(any(text in p for p in problems), (text, problems))

    def test_an_item_recipe_past_the_crafting_slots_and_an_empty_category_text_are_named(self):
        def six_ingredients(d):
            d["craftable"]["resource_types"] = [{"id": 11, "amount": 6}]

        def crowded_bench(d):
            d["craftable"]["resource_types"] = [{"id": 11, "amount": 9}]
            d["craftable"]["magic_slots"] = 7

        def no_shield_text(m):
            m["main"][329]["format"] = " "

        self.rewrite(os.path.join("entities", "Knotted_Club.json"), six_ingredients)
        self.rewrite(os.path.join("entities", "Bench.json"), crowded_bench)
        self.rewrite("messages.json", no_shield_text)
        problems = self.problems()
        self.assertTrue(any("Knotted_Club.json: craftable item needs 6 ingredients" in p for p in problems), problems)
        # Buildings are never listed in the tab: they may ask for more.
        self.assertFalse(any("Bench.json" in p for p in problems), problems)
        self.assertTrue(any("main 329: no text" in p for p in problems), problems)

    def test_a_passive_effect_without_its_text_and_a_quality_past_the_rarity_colours_are_named(self):
        def no_learning_text(m):
            m["passive_effects"] = [e for e in m["passive_effects"] if e["id"] != 21]

        def legendary_bar(d):
            d["resource"]["quality"] = 6

        self.rewrite("messages.json", no_learning_text)
        self.rewrite(os.path.join("entities", "Copper_Bar.json"), legendary_bar)
        problems = self.problems()
        self.assertTrue(any("'lower_exp_needed' has no passive_effects text (type 21)" in p for p in problems),
                        problems)
        self.assertTrue(any("Copper_Bar.json: resource quality 6 has no colors.item_rarity colour" in p
                            for p in problems), problems)
        self.assertFalse(any("Ashwood_Log.json" in p for p in problems), problems)

    def test_a_starting_biome_without_a_fighter_and_base_items_without_food_are_named(self):
        def only_fleeing_game(m):
            m["entities"] = [e for e in m["entities"] if e["index"] != "core_2_Wild_Boar"]

        def wolves_alone(m):
            m["entities"] = [{"index": "core_2_Grey_Wolf", "density": 40}, {"index": "core_2_Wild_Boar", "density": 0}]

        def no_food(c):
            c["base_items"] = [b for b in c["base_items"] if b["index"] != "core_2_Hard_Biscuit"]

        self.rewrite(os.path.join("procedural_maps", "07_08_Grasslands.json"), only_fleeing_game)
        self.rewrite(os.path.join("procedural_maps", "10_12_Hills.json"), wolves_alone)
        self.rewrite("character.json", no_food)
        problems = self.problems()
        self.assertEqual(len(problems), 3, problems)
        self.assertIn("character.json: the base items hold no food", problems[0])
        self.assertIn("07_08_Grasslands.json: grasslands: no creature that fights back", problems[1])
        self.assertIn("10_12_Hills.json: low_mountain: no creature that fights back", problems[2])

    def test_a_strong_hunter_at_a_home_and_a_hunter_that_spares_the_player_are_named(self):
        def bear_hunts_people(d):
            d["artificial_intelligence"]["enemies"] = ["core_2_Folk", "core_2_Wanderer"]

        def boar_spares_the_player(d):
            d["artificial_intelligence"]["enemies"] = ["core_2_Folk"]

        def bears_on_the_peak(m):
            m["entities"].append({"index": "core_2_Brown_Bear", "density": 10})

        self.rewrite(os.path.join("entities", "Brown_Bear.json"), bear_hunts_people)
        self.rewrite(os.path.join("entities", "Wild_Boar.json"), boar_spares_the_player)
        self.rewrite(os.path.join("procedural_maps", "13_15_Peak.json"), bears_on_the_peak)
        problems = self.problems()
        self.assertEqual(len(problems), 6, problems)
        self.assertIn("Wild_Boar.json: hunts core_2_Folk but not the player (core_2_Wanderer)", problems[0])
        # Through the player's own tag it hunts a Grask too; no people settles on a peak, where it may hunt.
        self.assertIn("15_17_Tundra.json: tundra: core_2_Brown_Bear (level 5) hunts a new Grask at its home",
                      problems[-1])
        self.assertEqual(sum("14_16_Boreal_Forest.json: boreal_forest: core_2_Brown_Bear (level 5) hunts a new "
                             "Vireni" in p for p in problems), 1, problems)
        self.assertFalse(any("Peak" in p for p in problems), problems)

    def test_the_history_needs_growing_ages_whole_people_and_the_ritual_resource(self):
        def shuffled_ages(c):
            next(r for r in c["races"] if r["id"] == "1")["ages"] = {"child": 20, "adult": 120, "elder": 70}

        def no_persona(d):
            d["components"].remove("persona")

        def no_bone_pit(loc):
            for s in loc["settlements"]:
                if s["culture"] == "3":
                    s["buildings"] = [b for b in s["buildings"] if b != "core_2_Grask_Bone_Pit"]

        self.rewrite("character.json", shuffled_ages)
        self.rewrite(os.path.join("entities", "Vireni_Child.json"), no_persona)
        self.rewrite("locations.json", no_bone_pit)
        problems = self.problems()
        self.assertEqual(len(problems), 5, problems)
        self.assertIn("character.json race 1: ages must grow: child < adult < elder", problems[0])
        self.assertIn("character.json race 2: base entity child 'core_2_Vireni_Child' lacks persona", problems[1])
        self.assertIn("locations.json: ritual culture '3': no building of its settlements makes resource type 9",
                      problems[2])
        # The bone pit's pickers are also the Grask's only crafters: none for the families' orders, and
        # none for a player's.
        self.assertIn("locations.json: founding culture '3': no crafter", problems[3])
        self.assertIn("nobody there takes orders", problems[4])

    def test_the_crafters_of_a_culture_make_what_its_people_order_from_priced_ingredients(self):
        def no_clothing(m):
            m["rewards"] = [r for r in m["rewards"] if r.get("recipe") != "core_2_Fur_Boots"]

        def unpriced(d):
            del d["value"]
            d["components"].remove("value")

        def no_nutrition(d):
            d["food"]["nutrition"] = 0

        self.rewrite(os.path.join("milestones", "craft", "Crafting_Apprentice.json"), no_clothing)
        self.rewrite(os.path.join("entities", "Horn.json"), unpriced)
        self.rewrite(os.path.join("entities", "Acorns.json"), no_nutrition)
        problems = [p for p in self.problems() if "not in the form the loader writes back" not in p]
        self.assertEqual(len(problems), 6, problems)
        self.assertIn("entities/Acorns.json: food nutrition 0 is not a whole number of at least 1", problems[0])
        for culture, problem in zip("012", problems[1:4]):
            self.assertIn(f"founding culture {culture!r}: no crafter", problem)
        # The Grask carvers take any bones, horn among them.
        self.assertIn("entities/Grask_Bonepicker.json: recipe 'core_2_Bone_Amulet': resource 'core_2_Horn' of type 9 "
                      "has no value", problems[4])
        self.assertIn("recipe 'core_2_Bone_Cleaver': resource 'core_2_Horn'", problems[5])

    def test_caravans_need_a_marker_cell_and_known_goods_and_armies_names_and_skilled_recruits(self):
        def off_the_sheet(c):
            tarn = next(r for r in c["races"] if r["id"] == "1")
            tarn["settlement"]["caravan_image"] = 999
            tarn["trade_restrictions"] = ["core_2_Moonsilver"]

        def nameless(companies):
            companies["companies"]["suffixes"] = []

        self.rewrite("character.json", off_the_sheet)
        self.rewrite(os.path.join("entities", "Tarn_Militia.json"), lambda d: d["components"].remove("skills"))
        self.rewrite(os.path.join("npc", "companies", "companies.json"), nameless)
        problems = self.problems()
        self.assertEqual(len(problems), 4, problems)
        self.assertIn("entities/Tarn_Militia.json: a person needs", problems[0])
        self.assertIn("race 1: caravan_image 999 names no caravan picture of sheet", problems[1])
        self.assertIn("race 1: unknown trade restriction 'core_2_Moonsilver'", problems[2])
        self.assertIn("npc/companies/companies.json: companies need suffixes", problems[3])


    def test_a_caravan_image_must_name_a_caravan_cell_of_the_world_map_sheet(self):
        # Grass, the cells beside the caravans, a number written as text, a portrait's number.
        for image in (40, 103, 108, "104", 2):
            with self.subTest(image=image):
                def drawn_as(c):
                    next(r for r in c["races"] if r["id"] == "1")["settlement"]["caravan_image"] = image

                self.rewrite("character.json", drawn_as)
                problems = self.problems()
                self.assertEqual(len(problems), 1, problems)
                self.assertIn(f"race 1: caravan_image {image!r} names no caravan picture of sheet \"world_tiles\" "
                              "(cells 104-107)", problems[0])

    def test_an_ability_that_shapes_a_hit_it_never_deals_is_refused(self):
        def weapon_factor_only(a):
            del a["effects"]["damage"]

        def skill_factor_on_a_heal(a):
            a["effects"]["skill_level_damage"] = 0.5

        def magic_factor_beside_damage(a):
            a["effects"]["magic_power_damage"] = 1.0

        self.rewrite(os.path.join("abilities", "core_2_Power_Strike.json"), weapon_factor_only)
        self.rewrite(os.path.join("abilities", "core_2_Mend.json"), skill_factor_on_a_heal)
        self.rewrite(os.path.join("abilities", "core_2_Firebolt.json"), magic_factor_beside_damage)
        problems = [p for p in self.problems() if "not in the form the loader writes back" not in p]
        self.assertEqual(problems, [
            'abilities/core_2_Mend.json: skill_level_damage without "damage": the ability deals no damage',
            'abilities/core_2_Power_Strike.json: damage_weapon without "damage": the ability deals no damage',
        ])

    def test_an_ability_that_does_nothing_or_whose_card_keeps_a_placeholder_is_refused(self):
        def only_an_area(a):
            a["effects"] = {"aoe_range": 2}

        def unfilled(a):
            a["description"] = "Holds a foe for ::immobilize turns, ::duration in all."

        self.rewrite(os.path.join("abilities", "core_2_Kick_Sand.json"), only_an_area)
        self.rewrite(os.path.join("abilities", "core_2_Web_Snare.json"), unfilled)
        problems = [p for p in self.problems() if "not in the form the loader writes back" not in p]
        self.assertEqual(problems, [
            "abilities/core_2_Kick_Sand.json: aoe_range alone: the game acts on none of them, so a use takes no "
            "hold, spends nothing and says nothing",
            "abilities/core_2_Kick_Sand.json: the description's \"::sight\" is never filled in: the card shows it "
            "as typed",
            "abilities/core_2_Web_Snare.json: the description's \"::immobilize\" is never filled in: the card "
            "shows it as typed",
        ])

    def test_wars_and_battles_need_names_and_soldiers_weapons_need_damage(self):
        def nameless(companies):
            companies["wars"]["1"]["beginning"] = []
            del companies["wars"]["2"]
            companies["battles"]["0"]["suffixes"] = []

        def harmless(mace):
            mace["weapon"]["damage"] = []

        self.rewrite(os.path.join("npc", "companies", "companies.json"), nameless)
        self.rewrite(os.path.join("entities", "Flanged_Mace.json"), harmless)
        problems = [p for p in self.problems() if "not in the form the loader writes back" not in p]
        self.assertEqual(problems, [
            "npc/companies/companies.json: wars of race 1 need beginning",
            "npc/companies/companies.json: wars of race 2 need beginning",
            "npc/companies/companies.json: wars of race 2 need prefixes",
            "npc/companies/companies.json: wars of race 2 need suffixes",
            'npc/companies/companies.json: battles "0" need suffixes',
            "character.json race 1: recruit 'core_2_Tarn_Militia' holds weapon 'core_2_Flanged_Mace' without damage "
            "entries (dmg_min <= dmg_max)",
        ])

    def test_an_army_building_needs_materials_that_settlements_can_hold(self):
        def torch_in_bracket(d):
            d["craftable"]["resource_types"] = []
            d["craftable"]["resources"] = [{"amount": 1, "id": "core_2_Torch"}]

        def boards_of_planks(d):
            d["craftable"]["resource_types"] = []
            d["craftable"]["resources"] = [{"amount": 1, "id": "core_2_Plank"}]

        self.rewrite(os.path.join("entities", "Wall_Torch.json"), torch_in_bracket)
        self.rewrite(os.path.join("entities", "Plank_Floor.json"), boards_of_planks)
        def saws_no_planks(b):
            b["produces"] = [e for e in b["produces"] if all(p["id"] != "core_2_Plank" for p in e["entities"])]

        for people in ("Hearthfolk", "Tarn", "Vireni"):
            os.remove(os.path.join(self.mod, "buildings", f"{people}_Joinery.json"))
            self.rewrite(os.path.join("buildings", f"{people}_Smithy.json"), saws_no_planks)
        problems = [p for p in self.problems() if "military building" in p]
        # Without the peoples' joineries and their smithies' saws only the player's workshop makes planks;
        # the war pit has neither torch nor boards.
        self.assertEqual(problems, [
            "building_maps/Hearthfolk_Barracks_0.smap: military building 'core_2_Hearthfolk_Barracks' costs what "
            "no building makes and no land grows: core_2_Plank, core_2_Torch",
            "building_maps/Tarn_Barracks_0.smap: military building 'core_2_Tarn_Barracks' costs what no building "
            "makes and no land grows: core_2_Torch",
            "building_maps/Vireni_Barracks_0.smap: military building 'core_2_Vireni_Barracks' costs what no "
            "building makes and no land grows: core_2_Torch",
        ])

    def test_every_building_of_a_people_needs_materials_that_settlements_can_hold(self):
        def no_wild_seeds(loc):
            for s in loc["settlements"]:
                s["natural_resources"] = [r for r in s.get("natural_resources", [])
                                          if not r["entity"].endswith("_Seeds")]

        def bedroll_of_cloth(d):
            d["craftable"]["resource_types"] = [{"amount": 1, "id": 5}]

        # A farm's fields are sown and a camp's bedroll is sewn from what a settlement's stock holds; no
        # building weaves cloth and no land grows seed, so a family would never raise either.
        self.rewrite("locations.json", no_wild_seeds)
        self.rewrite(os.path.join("entities", "Bedroll.json"), bedroll_of_cloth)
        problems = self.problems()
        self.assertIn("building_maps/Hearthfolk_Farm_0.smap: food building 'core_2_Hearthfolk_Farm' costs what no "
                      "building makes and no land grows: core_2_Barley_Seeds, core_2_Turnip_Seeds", problems)
        self.assertIn("building_maps/Tarn_Fishery_0.smap: food building 'core_2_Tarn_Fishery' costs what "
                      "no building makes and no land grows: resource type 5", problems)
        self.assertFalse([p for p in problems if "Barracks" in p], problems)

    def test_a_level_whose_land_and_buildings_pay_for_none_of_its_peoples_buildings_is_refused(self):
        # Bars come only from a smithy, which a hamlet cannot raise without bars: with no smithy to start
        # with and an iron door on its timber camp and its joinery, a Tarn hamlet raises nothing in any of
        # its home lands, while a Tarn village starts with its smithy and builds on.
        def no_smithy(loc):
            for s in loc["settlements"]:
                if s["culture"] == "1" and s["level"] == 1:
                    s["buildings"].remove("core_2_Tarn_Smithy")

        self.rewrite("locations.json", no_smithy)
        for timbered in ("Tarn_Lumber_Camp_0.smap", "Tarn_Joinery_0.smap"):
            path = os.path.join(self.mod, "building_maps", timbered)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            with open(path, "w", encoding="utf-8") as f:
                f.write(text.replace("core_2_Wooden_Door", "core_2_Iron_Door"))
        lacking = {"low_mountain": "15, resource type 4", "mountain": "15, resource type 4",
                   "high_mountain": "15, resource type 30, resource type 4",
                   "tundra": "15, resource type 30, resource type 4", "desert": "15, resource type 30, resource type 4"}
        self.assertEqual([p for p in self.problems() if "can raise none" in p], [
            "locations.json: a Hamlet (level 1) of culture '1' can raise none of its people's buildings: its land "
            f"and buildings give no resource type {lacks} in {biome!r}" for biome, lacks in lacking.items()])

    def test_a_people_of_many_families_needs_an_uncapped_building_that_works_from_the_stock(self):
        # A grown Vireni town holds more families than its land holds farms and camps, a Grask warren's one
        # family more grown children: without their joinery and tannery only capped buildings are left,
        # and the rest have no work and nothing to sell. A joinery whose cloth no land gives does not count.
        os.remove(os.path.join(self.mod, "buildings", "Vireni_Joinery.json"))
        os.remove(os.path.join(self.mod, "buildings", "Grask_Tannery.json"))

        def joinery_of_cloth(b):
            b["produces"][0]["takes"] = [{"id": "", "type": 5, "amount": 1}]

        self.rewrite(os.path.join("buildings", "Hearthfolk_Joinery.json"), joinery_of_cloth)
        refused = sorted({p.split(" can raise only")[0] for p in self.problems() if "can raise only" in p})
        levels = {"0": ("Hamlet", "Village", "Town"), "2": ("Hamlet", "Village", "Town"), "3": ("Den", "Warren")}
        self.assertEqual(refused, sorted(
            f"locations.json: a {name} (level {level}) of culture '{culture}'"
            for culture, names in levels.items() for level, name in enumerate(names, 1)))

    def test_a_people_whose_crafters_lack_their_recipes_tools_at_work_takes_no_orders(self):
        # A Grask bonepicker's hide and bone work needs a cutter; the warren's bone pit and tannery hold a
        # tanning rack. Without the racks nobody of the warren can make anything for a player's order,
        # unless the bonepicker always carries a cutter of its own: one it carries now and then is not there
        # every time.
        def carries(chance):
            def change(d):
                d["equipment"]["right_hand"] = [{"id": "core_2_Skinning_Knife", "chance": chance}]
            return change

        refused = ["locations.json: founding culture '3': no crafter working in its buildings has the tools of a "
                   "recipe it learns at its workplace: nobody there takes orders"]
        cases = [(None, refused), (carries(1.0), []), (carries(0.5), refused)]
        for change, expected in cases:
            with self.subTest(expected=expected, carried=change is not None):
                self.tearDown()
                self.setUp()
                for name in ("Grask_Bone_Pit_0.smap", "Grask_Tannery_0.smap"):
                    path = os.path.join(self.mod, "building_maps", name)
                    with open(path, encoding="utf-8") as f:
                        text = f.read()
                    with open(path, "w", encoding="utf-8") as f:
                        f.write(text.replace(",core_2_Tanning_Rack", ""))
                if change:
                    self.rewrite(os.path.join("entities", "Grask_Bonepicker.json"), change)
                self.assertEqual([p for p in self.problems() if "takes orders" in p], expected)

    def test_every_home_starts_with_a_workplace_whose_crafters_take_orders_and_never_stand_idle(self):
        # A smithy once made bars of ore and knives of bars only: ore reaches a home's stock only through
        # people without work and bars only from a smithy, so its smiths, making nothing, were sent to the
        # farms, and a hamlet, which raises no smithy without bars, started with none.
        def smithy_of_ore_and_bars(b):
            b["produces"] = [e for e in b["produces"] if isinstance(e.get("takes"), str) or
                             any(t.get("id") == "core_2_Iron_Ore" for t in e.get("takes", []))]

        def hamlet_without_smithy(loc):
            for s in loc["settlements"]:
                if s["culture"] == "2" and s["level"] == 1:
                    s["buildings"].remove("core_2_Vireni_Smithy")

        idle = "its order-taking core_2_Tarn_Smithy makes nothing from what its starting buildings give"
        cases = [
            ("Tarn smithy of ore and bars", os.path.join("buildings", "Tarn_Smithy.json"), smithy_of_ore_and_bars,
             {(level, "1", idle) for level in ("Hamlet (level 1)", "Village (level 2)", "Town (level 3)")}),
            ("Vireni hamlet without a smithy", "locations.json", hamlet_without_smithy,
             {("Hamlet (level 1)", "2", "none of its starting buildings takes orders")}),
        ]
        self.assertEqual([p for p in self.problems() if "takes orders for certain" in p], [])
        for name, rel, change, expected in cases:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                self.rewrite(rel, change)
                problems = [p for p in self.problems() if "takes orders for certain" in p]
                lines = re.findall(r"locations.json: a (.*) of culture '(\d)' in '(\w+)' keeps nobody who takes "
                                   r"orders for certain: (.*)", "\n".join(problems))
                self.assertEqual(len(lines), len(problems), problems)
                self.assertEqual({(where, culture, why) for where, culture, _, why in lines}, expected)
                # Each of the people's home lands is named.
                self.assertEqual(len(lines), 5 * len(expected), problems)

    def test_a_crafter_who_takes_orders_is_greeted_with_a_way_to_order(self):
        # The warren's greeting once left the order out: its bonepickers could make what a player asked for,
        # and no talk with them led there.
        def without_order(c):
            for record in c["conversations"]:
                if record["id"] == "core_2_Greet_Warren":
                    record["options"].remove("core_2_Ask_Order")

        self.assertEqual([p for p in self.problems() if "leads to an order" in p], [])
        self.rewrite("conversations.json", without_order)
        self.assertEqual([p for p in self.problems() if "leads to an order" in p],
                         ["conversations.json: founding culture '3': 'core_2_Grask_Bonepicker' takes orders, but no "
                          "greeting it is offered leads to an order"])

    def test_buildings_need_land_that_feeds_them_people_to_work_them_and_inputs_that_exist(self):
        def farm_of_turnips(b):
            b["produces"] = [{"entities": [{"id": "core_2_Turnip", "daily": 2.0},
                                           {"id": "core_2_Barley_Sheaf", "daily": 2.0}]}]

        def occupation_without_persona(d):
            d["components"].remove("persona")

        def market_of_an_unknown_type(b):
            b["produces"][0]["takes"] = [{"id": "", "type": 77, "amount": 2}]

        self.rewrite(os.path.join("buildings", "Tarn_Farm.json"), farm_of_turnips)
        self.rewrite(os.path.join("entities", "Vireni_Fisher.json"), occupation_without_persona)
        self.rewrite(os.path.join("buildings", "Hearthfolk_Market.json"), market_of_an_unknown_type)
        problems = self.problems()
        self.assertIn("buildings/Hearthfolk_Market.json: input resource type 77 is no definition's type: "
                      "nothing feeds it", problems)
        self.assertIn("buildings/Vireni_Fishery.json: occupation 'core_2_Vireni_Fisher' is no person: "
                      "it lacks persona", problems)
        # Turnips and barley grow on no Tarn land; only the low mountains' game leaves the lodge its hides.
        unfed = sorted(p for p in problems if "no food building" in p)
        self.assertEqual(unfed, sorted(f"locations.json: culture '1' has no food building that gathers in {b!r} "
                                       "only what its land holds"
                                       for b in ("high_mountain", "mountain", "tundra", "desert")))
        # Where the lodge feeds them, the farm the first families start with still grows nothing.
        self.assertIn("locations.json: culture '1' starts with food building 'core_2_Tarn_Farm' that gathers in "
                      "'low_mountain' what its land may lack", problems)
        self.assertEqual(len(problems), 7, problems)

    def test_a_building_gathers_together_only_what_one_region_holds(self):
        def oak_and_pine_at_once(b):
            b["produces"] = [{"entities": [{"id": "core_2_Oak_Log", "daily": 4.0},
                                           {"id": "core_2_Pine_Log", "daily": 2.0}]}]

        def hides_with_the_catch(b):
            b["produces"] = [{"entities": [{"id": "core_2_Raw_Venison", "daily": 4.0},
                                           {"id": "core_2_Raw_Hide", "daily": 2.0}]}]

        def smithy_of_both(b):
            b["produces"][0]["entities"] = [{"id": "core_2_Oak_Log", "daily": 1.0},
                                            {"id": "core_2_Pine_Log", "daily": 1.0}]

        # Oak grows in the lowlands and pine in the mountains and deserts: no region holds both, so such
        # a camp never cuts a log. A deer's hide comes with it; what a building makes from inputs is
        # not gathered and may be anything.
        self.rewrite(os.path.join("buildings", "Vireni_Lumber_Camp.json"), oak_and_pine_at_once)
        self.rewrite(os.path.join("buildings", "Vireni_Lodge.json"), hides_with_the_catch)
        self.rewrite(os.path.join("buildings", "Hearthfolk_Smithy.json"), smithy_of_both)
        # (Without logs the Vireni smithies saw no planks either: the order-taker check's to name.)
        self.assertEqual([p for p in self.problems() if "takes orders for certain" not in p], [
            "buildings/Vireni_Lumber_Camp.json: products ['core_2_Oak_Log', 'core_2_Pine_Log'] are gathered "
            "together, which no region holds: give each its own production entry",
        ])

    def test_a_building_offered_to_the_player_needs_a_limit_the_building_menu_can_count_to(self):
        # The homesteads once had no limit ("max" -1): the building menu offers a type for an area only
        # up to its limit, so a new hamlet could lay out none. A requirement of a thing the land holds
        # gives the limit instead; one that also asks for a kind of thing (a component) does not.
        def uncapped(requirements):
            def change(b):
                b["max"] = -1
                b["required_entities"] = requirements
            return change

        refused = ["buildings/Homestead.json: offered to the player, but with no limit of its own (\"max\" below 1) "
                   "and no requirement that a region's resources answer, the building menu never lists it"]
        fish = {"entities": ["core_2_Silverfin"], "count": 1}
        cases = [([], refused), ([fish], []), ([dict(fish, component="tool")], refused),
                 ([{"entities": ["core_2_Workbench"], "count": 1}], refused)]
        for requirements, expected in cases:
            with self.subTest(requirements=requirements):
                self.tearDown()
                self.setUp()
                self.rewrite(os.path.join("buildings", "Homestead.json"), uncapped(requirements))
                self.assertEqual([p for p in self.problems() if "never lists it" in p], expected)

    def test_a_resource_a_settlement_draws_by_chance_feeds_no_food_building(self):
        def lichen_by_chance(loc):
            for s in loc["settlements"]:
                for r in s.get("natural_resources", []):
                    if s["culture"] == "1" and r["entity"] == "core_2_Frost_Lichen":
                        r["chance"] = 0.5

        self.rewrite("locations.json", lichen_by_chance)
        # Only the desert's own food is neither lichen nor what the lodge needs; in the other lands the
        # lodge feeds them, but the farm the first families start with may find no lichen.
        problems = self.problems()
        self.assertIn("locations.json: culture '1' has no food building that gathers in 'desert' only what its "
                      "land holds", problems)
        self.assertIn("locations.json: culture '1' starts with food building 'core_2_Tarn_Farm' that gathers in "
                      "'low_mountain' what its land may lack", problems)

    def test_a_first_settlement_starts_with_no_food_building_whose_catch_its_land_may_lack(self):
        def fishery_in_the_mountains(loc):
            for s in loc["settlements"]:
                if s["culture"] == "1" and s["level"] == 1:
                    s["buildings"] = ["core_2_Tarn_Farm", "core_2_Tarn_Fishery", "core_2_Tarn_Lumber_Camp",
                                      "core_2_Tarn_Smithy"]

        self.rewrite("locations.json", fishery_in_the_mountains)
        problems = self.problems()
        # River fish are in none of the Tarn lands: one line per land.
        self.assertEqual(len(problems), 5, problems)
        self.assertEqual(problems[0], "locations.json: culture '1' starts with food building 'core_2_Tarn_Fishery' "
                                      "that gathers in 'low_mountain' what its land may lack")

    def test_a_culture_rises_level_by_level_with_a_picture_each_and_wood_to_found_with(self):
        def broken_levels(loc):
            for s in loc["settlements"]:
                if s["culture"] == "1" and s["level"] == 3:
                    s["level"] = 4
                if s["culture"] == "2" and s["level"] == 0:
                    s["image"] = -1
                if s["culture"] == "3":
                    s["biomes"] = []
                    s["natural_resources"] = []

        self.rewrite("locations.json", broken_levels)
        problems = self.problems()
        self.assertIn("locations.json: culture '1': its levels [1, 2, 4] do not run from 1 without a gap", problems)
        self.assertIn("locations.json: culture '2' has no world picture for level 0", problems)
        self.assertIn("locations.json: culture '3': nothing of its lands or buildings is of resource type 11, "
                      "which founding a settlement needs", problems)

    def test_the_world_map_needs_its_cells_and_the_player_a_price_and_a_picture_per_level(self):
        def world_map_sheets(a):
            sheets = a["graphics"]["tilesheets"]
            for sheet in sheets:
                if sheet.get("name") == "map_travel_path":
                    sheet["tiles"] = [8, 1]
            a["graphics"]["tilesheets"] = [s for s in sheets if s.get("name") != "button_enter"]

        cases = [
            ("no cost", lambda s: s.pop("cost") if s["level"] == 1 else None,
             "the player culture's level-1 settlement needs a cost in gold, not None"),
            ("a cost in words", lambda s: s.update(cost="300") if s["level"] == 1 else None,
             "the player culture's level-1 settlement needs a cost in gold, not '300'"),
            ("an unpictured upgrade", lambda s: s.update(image=-1) if s["level"] == 2 else None,
             "culture 'player' has no world picture for level 2"),
            ("a skipped level", lambda s: s.update(level=4) if s["level"] == 3 else None,
             "culture 'player': its levels [1, 2, 4] do not run from 1 without a gap"),
            ("no level 1", lambda s: s.update(level=5) if s["level"] == 1 else None,
             "the player culture needs a level-1 settlement"),
        ]
        core = os.path.join(check_core_mod.ROOT, "data", "mods", "core_2", "locations.json")
        for name, change, expected in cases:
            with self.subTest(name):
                shutil.copy(core, os.path.join(self.mod, "locations.json"))

                def player_settlements(loc):
                    for s in loc["settlements"]:
                        if s["culture"] == "player":
                            change(s)

                self.rewrite("locations.json", player_settlements)
                problems = self.problems()
                self.assertIn(f"locations.json: {expected}", problems)
                self.assertEqual([p for p in problems if "player" in p], [f"locations.json: {expected}"])
        shutil.copy(core, os.path.join(self.mod, "locations.json"))
        self.rewrite("assets.json", world_map_sheets)
        problems = self.problems()
        for text in ("code: cell 8 is outside sheet 'map_travel_path' (8 cells)",
                     "the world map draws cells of the tile sheet 'button_enter', which is missing"):
            self.assertTrue(any(text in p for p in problems), (text, problems))

    def test_a_conversation_row_that_says_nothing_or_shows_twice_is_refused(self):
        def break_rows(d):
            by = {c["id"]: c for c in d["conversations"]}
            by["core_2_Rumour_Farmer"]["answer_positive"] = "Well, since you ask..."
            by["core_2_Ask_Directions"]["answer_positive"] = ""
            by["core_2_Rumour_Smith"]["entities"] = []

        self.rewrite("conversations.json", break_rows)
        problems = self.problems()
        self.assertIn("conversations.json core_2_Rumour_Farmer: its answer trails off instead of saying something: "
                      "'Well, since you ask...'", problems)
        self.assertIn("conversations.json core_2_Ask_Directions: says nothing when it is chosen", problems)
        self.assertIn("conversations.json core_2_Greet_Day: can show core_2_Rumour_Hunter and core_2_Rumour_Smith "
                      "to one partner as the same row", problems)
        self.assertFalse([p for p in problems if "core_2_Rumour_Hunter and core_2_Rumour_Fisher" in p])

    def test_a_tutorial_page_that_leaves_out_a_key_it_teaches_is_refused(self):
        with open(os.path.join(check_core_mod.ROOT, "data", "tutorial.json"), encoding="utf-8") as f:
            tutorial = json.load(f)
        tutorial["inventory"]["description"] = "Everything you carry is in your pack, opened with I. Press E to eat."
        tutorial["fatigue"]["description"] = "Sleep with R."
        path = os.path.join(self.folder, "tutorial.json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(tutorial, f)
        problems = check_core_mod.Checker(self.mod, path).run()
        self.assertEqual(problems, [
            "tutorial.json: inventory: does not name 'n', the key of action 35",
            "tutorial.json: inventory: does not name 'f', the key of action 36",
            "tutorial.json: inventory: does not name 'd', the key of action 32",
            "tutorial.json: fatigue: does not name 'R', the key of action 20",
        ])

    def test_a_default_key_table_the_checker_cannot_read_is_refused(self):
        # The table's rows as an older spelling wrote them: nothing the reader knows.
        source = os.path.join(self.folder, "DefaultKeyBindings.cpp")
        with open(source, "w", encoding="utf-8") as f:
            f.write('{10, key("Open Inventory", "i", \'i\')},\n')
        with mock.patch.object(check_core_mod, "DEFAULT_KEYS_SOURCE", source):
            tutorial = os.path.join(check_core_mod.ROOT, "data", "tutorial.json")
            problems = check_core_mod.Checker(self.mod, tutorial).run()
        self.assertIn(f"{source}: no binding of the default key table could be read", problems)
        self.assertFalse([p for p in problems if "has no default key" in p], problems)

    def test_a_centre_map_too_large_for_any_home_is_refused(self):
        side = 130
        cells = "*".join("&".join(["core_2_Rock_Floor"] * side) for _ in range(side))
        cells = cells.replace("core_2_Rock_Floor", "core_2_Rock_Floor,core_2_Well", 1)
        with open(os.path.join(self.mod, "building_maps", "Tarn_Center_0.smap"), "w", encoding="utf-8") as f:
            f.write(f"Tarn_Center_0|Tarn Hall|core_2_Tarn_Center|64|64|0|0|{side - 1}|{side - 1}|1|0|{cells}\n")
        problems = self.problems()
        self.assertEqual(len(problems), 1, problems)
        self.assertIn("building_maps/Tarn_Center_0.smap: 130 x 130 cells: a settlement's centre", problems[0])

class CreatureLooks(unittest.TestCase):
    """A creature is drawn as its definition says: of no people by its own glyph, of a people in the colour
    its description names."""

    def problems_after(self, relative, change):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        mod = os.path.join(folder, "core_2")
        core = os.path.join(check_core_mod.ROOT, "data", "mods", "core_2")
        shutil.copytree(core, mod, ignore=shutil.ignore_patterns("assets"))
        shutil.copy(os.path.join(core, "assets.json"), mod)
        path = os.path.join(mod, relative)
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        change(data)
        with open(path, "w", encoding="utf-8") as f:
            # In the loader's own form, so that only the change is judged.
            f.write(json.dumps(data, indent=4, sort_keys=True, ensure_ascii=False) + "\n")
        return check_core_mod.Checker(mod, None).run()

    def test_a_creature_is_drawn_with_its_glyph_and_a_people_in_its_described_colour(self):
        restrictions = os.path.join("portraits", "restrictions.json")
        bear = os.path.join("entities", "Brown_Bear.json")
        mudfolk = os.path.join("entities", "Grask_Mudfolk.json")

        def restrict(part, entries):
            return lambda r: r["restrictions"].__setitem__(part, entries)

        def bear_frames(frames):
            return lambda d: d["glyph"].__setitem__("frames", frames)

        cases = [
            (restrictions, restrict("face_round", [{"colors": "skin", "entities": ["core_2_Brown_Bear"]}]),
             "portraits/restrictions.json: part 'face_round' is listed for core_2_Brown_Bear"),
            (restrictions, restrict("background_dusk", []),
             "portraits/restrictions.json: part 'background_dusk' fits creatures of no people"),
            (restrictions, restrict("eyes_round", [{"colors": "eyes", "ages": ["adult"]}]),
             "portraits/restrictions.json: part 'eyes_round' fits creatures of no people"),
            # Creatures of no people have no sex: a part for one sex never fits them.
            (restrictions, restrict("brows_heavy", [{"colors": "hair", "sex": 1}]), None),
            (bear, bear_frames([]), "entities/Brown_Bear.json: a creature of no people is drawn by its glyph"),
            (bear, bear_frames([{"color": [130, 90, 60], "delay": 0, "index": "B"}]),
             "entities/Brown_Bear.json: glyph frame 0 names no cell"),
            (bear, bear_frames([{"color": [130, 90], "delay": 0, "index": 66}]),
             "entities/Brown_Bear.json: glyph frame 0 needs a colour"),
            # A bear in the brown of bridges and plank floors is not seen on them.
            (bear, bear_frames([{"color": [130, 90, 60], "delay": 0, "index": 66}]),
             "entities/Brown_Bear.json: glyph frame 0 is coloured [130, 90, 60], too near the ground "
             "core_2_Timber_Bridge"),
            (restrictions, lambda r: r["colors"].__setitem__("grask_skin", [[150, 140, 120], [241, 204, 170]]),
             "portraits/restrictions.json: race 3 (Grask) is described as grey, but part 'body_broad' gives it the "
             "skin colour [241, 204, 170]"),
            (mudfolk, lambda d: d["glyph"]["frames"][0].__setitem__("color", [170, 200, 90]),
             "entities/Grask_Mudfolk.json: race 3 (Grask) is described as grey, but its glyph is coloured"),
        ]
        for relative, change, expected in cases:
            with self.subTest(expected=expected):
                problems = self.problems_after(relative, change)
                if expected is None:
                    self.assertEqual(problems, [])
                else:
                    self.assertTrue(problems, expected)
                    self.assertTrue(all(p.startswith(expected.split(":")[0]) for p in problems), problems)
                    self.assertTrue(any(p.startswith(expected) for p in problems), (expected, problems))


SOUND = {"id": "hit", "volume": 60}


class AnimationChecks(unittest.TestCase):
    def test_each_fault_is_named_by_its_key(self):
        cases = [
            ({}, "sound: missing"),
            ({"sound": {"id": "hit"}}, "sound.volume: missing"),
            ({"sound": SOUND, "camera_shake": {"duration": 1}}, "camera_shake.power: missing"),
            ({"sound": SOUND, "particles": [{"flags": 0}, {"life": 3}]}, "particles[1].flags: missing"),
            ({"sound": SOUND, "particles": [{"flags": 0, "color": [[1, 2, 3]]}]}, "particles[0].color[0]:"),
            ({"sound": SOUND, "particles": [{"flags": 0, "tile_effect": {"height": 1, "alpha": 2, "transition_time": 3}}]},
             "particles[0].tile_effect: needs"),
            ({"sound": SOUND, "random_delay": [9, 1]}, "random_delay: the least delay"),
            ({"sound": SOUND, "blocking": "yes"}, "blocking: expected true or false"),
            ({"sound": SOUND, "animation": "x", "repeat": 5000}, "repeat: more than"),
        ]
        for definition, start in cases:
            with self.subTest(start=start):
                problems = animation_problems(definition)
                self.assertEqual(len(problems), 1, problems)
                self.assertTrue(problems[0].startswith(start), problems[0])
        self.assertEqual(animation_problems({"sound": SOUND, "particles": [{"flags": 2049, "life": 1.5}]}), [])

    def test_only_the_ids_on_a_loop_are_refused(self):
        definitions = {"a": {"animation": "b"}, "b": {"animation": "a"}, "lead": {"animation": "a"},
                       "self": {"animation": "self"}, "end": {"animation": "missing"}}
        self.assertEqual(animation_loops(definitions),
                         [("a", "a -> b -> a"), ("b", "b -> a -> b"), ("self", "self -> self")])


class AddedMods(unittest.TestCase):
    def test_a_mod_that_requires_the_core_mod_needs_only_what_its_maps_place(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        mod = os.path.join(folder, "scratch")
        os.makedirs(os.path.join(mod, "building_maps"))
        with open(os.path.join(mod, "mod.json"), "w", encoding="utf-8") as f:
            json.dump({"name": "scratch", "version": "1", "author": "us", "mods_required": ["core_2"]}, f)
        cases = [("core_2_Palisade", []), ("core_2_Palisade,no_such_wall", ["no_such_wall"])]
        for cell, unknown in cases:
            with self.subTest(cell=cell):
                with open(os.path.join(mod, "building_maps", "Yard_t.smap"), "w", encoding="utf-8") as f:
                    f.write(f"Yard|Yard|t|64|64|0|0|0|0|1|0|{cell}|0|0")
                problems = check_core_mod.Checker(mod, "").run()
                self.assertEqual(len(problems), len(unknown), problems)
                for name in unknown:
                    self.assertIn(repr(name), problems[0])


def write_png(path, width, height, pixel):
    """An RGBA picture whose every pixel is pixel(x, y)."""
    rows = b"".join(b"\0" + bytes(c for x in range(width) for c in pixel(x, y)) for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


class FixedInks(unittest.TestCase):
    """The open game-menu tab's name is written in (83, 79, 93) over cell 2 of "menu_tabs", the world map's
    travel button label over cells 0 and 1 of "button_enter"."""

    def test_a_face_the_title_ink_does_not_read_on_is_refused(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        core = os.path.join(check_core_mod.ROOT, "data", "mods", "core_2")
        mod = os.path.join(folder, "core_2")
        shutil.copytree(core, mod, ignore=shutil.ignore_patterns("assets"))
        sheet = os.path.join(mod, "assets", "gfx", "sheets", "menu_tabs.png")
        os.makedirs(os.path.dirname(sheet))
        cases = [("the slate face the tab had", (76, 75, 84, 255), True),
                 ("a face as dark as the ink", (83, 79, 93, 255), True),
                 ("a parchment face", (218, 207, 179, 255), False)]
        button = os.path.join(mod, "assets", "gfx", "sheets", "button_enter.png")
        for name in ("menu_tabs.png", "button_enter.png"):
            shutil.copy(os.path.join(core, "assets", "gfx", "sheets", name), os.path.dirname(sheet))
        self.assertEqual(check_core_mod.Checker(mod, None).run(), [], "the core mod's own faces")
        for what, face, refused in cases:
            with self.subTest(face=what):
                write_png(sheet, 144, 24, lambda x, y: face if x >= 96 else (34, 33, 41, 255))
                problems = check_core_mod.Checker(mod, None).run()
                self.assertEqual(len(problems), 1 if refused else 0, problems)
                if refused:
                    self.assertTrue(problems[0].startswith("assets/gfx/sheets/menu_tabs.png: cell 2"), problems[0])
        shutil.copy(os.path.join(core, "assets", "gfx", "sheets", "menu_tabs.png"), os.path.dirname(sheet))
        # The green face the travel button had: its label and its hovered label are both refused.
        write_png(button, 144, 16, lambda x, y: (70, 120, 70, 255) if x < 96 else (40, 70, 40, 255))
        problems = check_core_mod.Checker(mod, None).run()
        self.assertEqual([p.split(":")[1] for p in problems], [" cell 0 is (70, 120, 70)", " cell 1 is (70, 120, 70)"],
                         problems)


if __name__ == "__main__":
    unittest.main()
