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


# What a new character of any people can carry: twice a carrying attribute of 10, the least a start gives.
START_CAPACITY = 20.0
SKILLS_TO_CHOOSE = 3


def _weight(defs, item):
    w = defs.get(item, {}).get("weight", 0)
    return float(w) if isinstance(w, (int, float)) else 0.0


def _skill_gear_weight(defs, skill):
    """The heaviest gear a skill can bring: of each group of alternatives, the heaviest."""
    total = 0.0
    for group in skill.get("starting_gear", []):
        total += max((_weight(defs, g.get("id")) * (g.get("amount") or 1) for g in group.values()), default=0.0)
    return total


def _lightest_payment(defs, building, gathered):
    """The least weight that pays a building: each resource type in the lightest item of it that is gathered."""
    craft = defs.get(building, {}).get("craftable", {})
    total = sum(_weight(defs, r.get("id")) * (r.get("amount") or 1) for r in craft.get("resources", []))
    for t in craft.get("resource_types", []):
        weights = [_weight(defs, i) for i in gathered if defs.get(i, {}).get("resource", {}).get("type") == t.get("id")]
        if weights:
            total += min(weights) * (t.get("amount") or 1)
    return total


def first_load_problems(character, defs, skills, maps, tool_types_of):
    """A founder carries its storage chest's materials in with its start kit: the chest is where the rest goes,
    so with the heaviest kit a choice of skills gives and the chest's materials at their lightest gathered
    weight it must stay within what a new character carries, or the first gather after a few pieces says
    the pack is full before the first chest can be paid."""
    gathered = set()
    for m in maps:
        for e in m.get("entities", []):
            for products in (defs.get(e.get("index"), {}).get("producer", {}).get("products") or {}).values():
                gathered.update(p.get("id") for p in products if p.get("percent_chance", 100) > 0)
    gear = sorted(((_skill_gear_weight(defs, s), s.get("id")) for s in skills if not s.get("disabled")),
                  reverse=True)[:SKILLS_TO_CHOOSE]
    problems = []
    for race in character.get("races", []):
        if not race.get("playable"):
            continue
        known = character.get("base_recipes", []) + race.get("recipes", [])
        chests = [r for r in known if "item" not in defs.get(r, {})
                  and defs.get(r, {}).get("container", {}).get("type") == 3]
        if not chests:
            continue  # the first-building check names that gap
        kit = sum(_weight(defs, b.get("index")) * (b.get("amount") or 1) for b in character.get("base_items", []))
        kit += sum(_weight(defs, i.get("id")) * (i.get("amount") or 1) for i in race.get("items", []))
        kit += sum(w for w, _ in gear)
        chest = min(chests, key=lambda c: _lightest_payment(defs, c, gathered))
        # The workplace it is made at goes up first and is set down before the chest's wood is gathered.
        tools = set(defs[chest].get("craftable", {}).get("tools", []))
        workplaces = [r for r in known if "item" not in defs.get(r, {}) and r != chest
                      and tools & tool_types_of(defs.get(r, {}))]
        need = max(_lightest_payment(defs, b, gathered) for b in [chest] + workplaces)
        if kit + need > START_CAPACITY + 1e-6:
            problems.append(f"race {race.get('id')}: a new {race.get('name')} with the heaviest start "
                            f"({', '.join(i for _, i in gear)}) carries {kit:.1f} of its {START_CAPACITY:.0f} and "
                            f"cannot carry the materials of {chest!r} ({need:.1f}) beside it")
    return problems
