"""What a new character can make. Every playable people must know a recipe that one of its new characters can
carry through from its first hour: each ingredient either in its start kit or worked off something that
grows in one of its people's home biomes, by hand or with a tool the kit holds, and every tool the recipe
asks for in the kit. The start kit is what every new character of the people gets (the base items and its
people's items); the gear a chosen skill brings is left out, as not every character takes it. Entries of
"base_recipes" that are no item (the first buildings) are not crafted."""


def _kit(character, race):
    return [b.get("index") for b in character.get("base_items", [])] + [i.get("id") for i in race.get("items", [])]


def _home_biomes(locations, race_id):
    biomes = set()
    for s in locations.get("settlements", []):
        if str(s.get("culture")) == str(race_id):
            biomes.update(s.get("biomes", []))
    return biomes


def _gathered(defs, character, maps_by_biome, biomes, tools):
    """Definition ids a character with those tools can work off what grows in those biomes."""
    action_tool = {p.get("id"): p.get("required_tool", 0) or 0 for p in character.get("production_actions", [])}
    usable = {a for a, t in action_tool.items() if t <= 0 or t in tools}
    out = set()
    for biome in biomes:
        for entry in maps_by_biome.get(biome, []):
            producer = defs.get(entry, {}).get("producer", {})
            for action, products in (producer.get("products") or {}).items():
                if action in usable:
                    out.update(p.get("id") for p in products if p.get("percent_chance", 100) > 0)
    return out


def _lacks(definition, have, defs, tools):
    """What of the recipe is out of reach; empty when it can be made."""
    craft = definition.get("craftable", {})
    lacking = [r.get("id") for r in craft.get("resources", []) if r.get("id") not in have]
    types = {defs.get(i, {}).get("resource", {}).get("type") for i in have}
    lacking += [f"resource type {t.get('id')}" for t in craft.get("resource_types", []) if t.get("id") not in types]
    lacking += [f"tool type {t}" for t in craft.get("tools", []) if t > 0 and t not in tools]
    return lacking


def first_craft_problems(character, defs, locations, maps, tool_types_of, biome_ids):
    """maps: procedural map documents; biome_ids: biome name -> the number the maps use."""
    maps_by_biome = {}
    for m in maps:
        maps_by_biome.setdefault(m.get("biome"), []).extend(e.get("index") for e in m.get("entities", []))
    problems = []
    for race in character.get("races", []):
        if not race.get("playable"):
            continue
        known = [r for r in character.get("base_recipes", []) + race.get("recipes", []) if "item" in defs.get(r, {})]
        kit = [i for i in _kit(character, race) if i in defs]
        tools = set().union(*(tool_types_of(defs[i]) for i in kit)) if kit else set()
        homes = sorted(_home_biomes(locations, race.get("id")))
        reach = {b: set(kit) | _gathered(defs, character, maps_by_biome, [biome_ids.get(b)], tools) for b in homes}
        if any(not _lacks(defs[r], reach[b], defs, tools) for r in known for b in homes):
            continue
        why = "; ".join(f"{r} lacks {', '.join(_lacks(defs[r], set().union(*reach.values()), defs, tools))}"
                        for r in known) or "it knows no recipe of an item"
        problems.append(f"race {race.get('id')}: a new {race.get('name')} can make none of the recipes it knows "
                        f"from its start kit and what grows at home ({', '.join(homes) or 'no home biome'}): {why}")
    return problems


# Resource types a new character gets from a kill (hides off a carcass): the hunt is not followed here, so a
# first building asking for one is left to the player's bow and knife.
HUNTED_TYPES = {30}


def first_building_problems(character, defs, locations, maps, tool_types_of, biome_ids, stock_of):
    """A new character's first buildings (its storage chest, the workplace it is made at, its campfire and
    walls) must be paid from what its home sells or its land yields by hand, in every home of its people (a
    settlement of each level in each home biome): without the chest nothing the founder carries can be
    stashed, without the rest a new hamlet has no fire and no walls. stock_of(settlement, biome) gives what
    such a settlement comes to sell."""
    maps_by_biome = {}
    for m in maps:
        maps_by_biome.setdefault(m.get("biome"), []).extend(e.get("index") for e in m.get("entities", []))
    problems = []
    for race in character.get("races", []):
        if not race.get("playable"):
            continue
        known = character.get("base_recipes", []) + race.get("recipes", [])
        firsts = [r for r in known if "craftable" in defs.get(r, {}) and "item" not in defs[r]]
        kit = [i for i in _kit(character, race) if i in defs]
        tools = set().union(*(tool_types_of(defs[i]) for i in kit)) if kit else set()
        served = tools.union(*(tool_types_of(defs[f]) for f in firsts))
        needed = [r for r in firsts if not {t.get("id") for t in defs[r]["craftable"].get("resource_types", [])}
                  & HUNTED_TYPES]
        for s in locations.get("settlements", []):
            if str(s.get("culture")) != str(race.get("id")) or s.get("level", 0) <= 0:
                continue
            for biome in s.get("biomes") or []:
                have = (set(kit) | _gathered(defs, character, maps_by_biome, [biome_ids.get(biome)], tools)
                        | stock_of(s, biome))
                # Tools are the first-building check's to judge; here only what is paid.
                made = {r for r in known if "item" in defs.get(r, {}) and not _lacks(defs[r], have, defs, served)}
                for r in needed:
                    lacking = [x for x in _lacks(defs[r], have | made, defs, served) if not x.startswith("tool type")]
                    if lacking:
                        problems.append(f"race {race.get('id')}: a new {race.get('name')} of a {s.get('name')} in "
                                        f"{biome!r} cannot pay its first building {r!r} from what its home sells "
                                        f"or its land yields by hand: {', '.join(lacking)}")
    return problems
