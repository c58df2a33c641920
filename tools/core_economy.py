"""What a people's settlements can raise. A family gets its farm or camp from the settlement's stock, and a
young settlement's stock holds only what its own land gives and what its own buildings make: a material
that only a higher level's buildings make, or that none of its people's buildings or lands give at all,
leaves every settlement of that level unable to raise any building, and its new families without work.
The wild land of a home biome counts as the settlement's land there: each home biome is judged alone."""


def _takes_met(entry, have, types):
    takes = entry.get("takes")
    if not isinstance(takes, list):
        return takes is None
    return all((t.get("id") and t.get("id") in have) or (not t.get("id") and t.get("type") in types) for t in takes)


def _products(building, have, types):
    out = set()
    for entry in building.get("produces", []):
        if _takes_met(entry, have, types):
            out.update(e.get("id") for e in entry.get("entities", []))
    return out


def map_lacks(names, defs, have, types):
    """What of a building map's cost is out of reach: entity ids, and "resource type N"."""
    missing = set()
    for name in names:
        craft = defs.get(name, {}).get("craftable") or {}
        missing.update(r.get("id") for r in craft.get("resources", []) if r.get("id") not in have)
        missing.update(f"resource type {t.get('id')}" for t in craft.get("resource_types", [])
                       if t.get("id") not in types)
    return missing


def _wild(biome_resources, biome):
    out = set()
    for group in (biome_resources.get(biome) or {}).values():
        for e in group.get("entities", []) if isinstance(group, dict) else []:
            out.add(e.get("id"))
            out.update(e.get("extra_ids") or [])
    return out


def raisable_problems(locations, buildings, maps, defs, biome_resources):
    """(where, text) for each level and home biome of a founding people where its settlements can pay for
    none of its people's working buildings from what their land and buildings give, or none that works
    from the stock (see `_stock_workers`)."""
    problems = []
    for s in locations.get("settlements", []):
        for biome in s.get("biomes") or [None]:
            problem = _unraisable(s, buildings, maps, defs, _wild(biome_resources, biome) if biome else set())
            if problem:
                problems.append(("locations.json", problem + (f" in {biome!r}" if biome else "")))
    return problems


def _stock_workers(b, have, types):
    """A land holds only so many farms and camps: once they are taken, a settlement's further families (or
    a lone family's grown children) find work and goods to sell only in a building without a cap that
    makes something from the stock."""
    entries = b.get("produces", [])
    return (b.get("max", -1) == -1 and entries and all(e.get("takes") is not None for e in entries)
            and any(_takes_met(e, have, types) for e in entries))


def _types_of(defs, ids):
    return {defs.get(i, {}).get("resource", {}).get("type") for i in ids}


def _grown_stock(s, buildings, own, maps_of, defs, wild):
    """What a settlement's stock comes to hold, and the buildings it raises on the way: its land first,
    then whatever its buildings make from what the stock already holds."""
    have = {n.get("entity") for n in s.get("natural_resources", [])} | wild
    started = [b for b in buildings if b.get("id") in s.get("buildings", [])]
    raised = set()
    grew = True
    while grew:
        types = _types_of(defs, have)
        before = (len(have), len(raised))
        for b in started:
            have |= _products(b, have, types)
        for b in own:
            if any(not map_lacks(m["names"], defs, have, types) for m in maps_of[b.get("id")]):
                raised.add(b.get("id"))
                have |= _products(b, have, types)
        grew = (len(have), len(raised)) != before
    return have, raised


def home_stock(s, buildings, maps, defs, biome_resources, biome):
    """What a settlement of a founding people comes to sell in one of its home biomes."""
    culture, level = s.get("culture"), s.get("level", 0)
    own = [b for b in buildings if b.get("race") == culture and b.get("tier", 0) <= level and b.get("produces")
           and b.get("type") != "military"]
    maps_of = {b.get("id"): [m for m in maps.values() if m["type"] == b.get("id")] for b in own}
    return _grown_stock(s, buildings, own, maps_of, defs, _wild(biome_resources, biome))[0]


def _unraisable(s, buildings, maps, defs, wild):
    culture, level = s.get("culture"), s.get("level", 0)
    if culture == "player" or level <= 0:
        return None
    own = [b for b in buildings if b.get("race") == culture and b.get("tier", 0) <= level and b.get("produces")
           and b.get("type") != "military"]
    if not own:
        return None
    maps_of = {b.get("id"): [m for m in maps.values() if m["type"] == b.get("id")] for b in own}
    have, raised = _grown_stock(s, buildings, own, maps_of, defs, wild)
    types = _types_of(defs, have)
    if raised and not any(_stock_workers(b, have, types) for b in own
                                            if b.get("id") in raised):
        return (f"a {s.get('name')} (level {level}) of culture {culture!r} can raise only buildings that "
                f"gather from its land or are capped: families past the land's share get no work and have "
                f"nothing to sell")
    if raised:
        return None
    lacking = sorted(set().union(*(map_lacks(m["names"], defs, have, types)
                                   for b in own for m in maps_of[b.get("id")])))
    return (f"a {s.get('name')} (level {level}) of culture {culture!r} can raise none of its people's "
            f"buildings: its land and buildings give no {', '.join(lacking)}")


def _always_held(s, buildings, defs, land):
    """What a settlement's stock holds whatever its luck: what its starting buildings gather from its land,
    and what they make of that. A land's own goods reach the stock only through people without work, and a
    settlement whose people all work holds none of them."""
    started = [b for b in buildings if b.get("id") in s.get("buildings", [])]
    held = set()
    grew = True
    while grew:
        before = len(held)
        for b in started:
            held |= _works_from(b, held, defs, land)
        grew = len(held) != before
    return held


def _works_from(b, held, defs, land):
    """The products of a building's entries that it can make: gathered from the land, or made of what the
    stock holds."""
    types = {defs.get(i, {}).get("resource", {}).get("type") for i in held}
    out = set()
    for entry in b.get("produces", []):
        made = {e.get("id") for e in entry.get("entities", [])}
        if entry.get("takes") is None and made <= land or isinstance(entry.get("takes"), list) and \
                _takes_met(entry, held, types):
            out |= made
    return out


def order_taker_problems(settlements, buildings, defs, biome_resources, takes_orders):
    """(where, text) for each level and home biome of a founding people whose starting buildings hold no
    workplace whose crafters take orders (takes_orders(building)) and that makes something from what such a
    settlement always holds. A crafter whose building makes nothing is sent to other work, so a home whose
    only such workplace waits on goods its home may lack keeps nobody a player can order from."""
    problems = []
    for s in settlements:
        culture = s.get("culture")
        if culture == "player" or s.get("level", 0) <= 0:
            continue
        for biome in s.get("biomes") or [None]:
            land = {n.get("entity") for n in s.get("natural_resources", [])} | (
                _wild(biome_resources, biome) if biome else set())
            held = _always_held(s, buildings, defs, land)
            started = [b for b in buildings if b.get("id") in s.get("buildings", []) and takes_orders(b)]
            if any(_works_from(b, held, defs, land) for b in started):
                continue
            why = (f"its order-taking {', '.join(sorted({b.get('id') for b in started}))} makes nothing from what "
                   "its starting buildings give" if started else "none of its starting buildings takes orders")
            problems.append(("locations.json", f"a {s.get('name')} (level {s.get('level')}) of culture "
                             f"{culture!r} in {biome!r} keeps nobody who takes orders for certain: {why}"))
    return problems
