"""Numbers of a mod that the rules read on a scale of their own, against values written on another one.

- A tool's quality is a percent of a plain tool (100): work goes at quality / 100 of its speed, and a
  recipe's time shrinks with its tools' mean quality over 100. A quality of 1 makes a hand axe fell a tree
  a hundred times slower than bare hands pick a plant.
- A resting place's value is a percent of the bare ground (100): below it a bed rests its sleeper worse
  than the floor beside it.
- A production action's speed adds an attribute times "time_statistic_multiplier"; "time_statistic_scale"
  names the attribute (0 strength, 1 dexterity, 2 endurance, 3 intelligence, 4 willpower). Any other scale
  reads no attribute, so a multiplier beside it does nothing.
- A creature's "statistics" "health_regen_tick" is the share of the tick it takes off (0 to below 1): 60
  cuts the interval to the one-minute floor. A race's "health_regen_tick" is minutes between ticks.
- A new character of a race regains its whole health (50 + 5 per endurance point) within a day of ticks.
- A durability's "damage_per_lost_durability" d is the percent of durability lost for each point of damage
  wear adds to a weapon's blows: 1 adds a point a percent, 100 by the time it breaks. Wear may add no more
  than the weapon deals new, and adds nothing to a thing that strikes no blow (its card would say it does).
"""

TOOL_KIND_KEYS = ("anvil", "cutter", "fisher", "hammer", "miner", "smelter", "tailor_tool", "tailor_workplace",
                  "woodcutter", "workbench")
# Below half a plain tool's speed a quality reads as written on another scale.
LEAST_TOOL_QUALITY = 50
BARE_GROUND = 100
ATTRIBUTE_SCALES = range(5)
# A new character's attributes before its race and skills, and the rules' tick without a race's own.
BASE_ATTRIBUTE = 10
PLAIN_TICK_MINUTES = 10.0
MINUTES_PER_DAY = 1440


def number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool)


def tool_qualities(definition):
    """(key, quality) of every tool kind the definition gives."""
    found = [(key, definition[key].get("quality")) for key in TOOL_KIND_KEYS if isinstance(definition.get(key), dict)]
    for entry in definition.get("tool", []) if isinstance(definition.get("tool"), list) else []:
        if isinstance(entry, dict):
            found.append((f"tool {entry.get('id')}", entry.get("quality")))
    return found


def entity_scale_problems(origin, definition):
    problems = []
    for key, quality in tool_qualities(definition):
        if number(quality) and quality < LEAST_TOOL_QUALITY:
            problems.append((origin, f"{key} quality {quality} is a percent of a plain tool's 100; below "
                                     f"{LEAST_TOOL_QUALITY} the tool works slower than half as fast as bare hands"))
    place = definition.get("resting_place")
    if number(place) and place < BARE_GROUND:
        problems.append((origin, f"resting_place {place} is a percent of the bare ground's {BARE_GROUND}: "
                                 f"its sleepers would rest worse than on the floor"))
    durability = definition.get("durability")
    per_lost = durability.get("damage_per_lost_durability") if isinstance(durability, dict) else None
    if number(per_lost) and per_lost > 0:
        added = int(100 // per_lost)
        weapon = definition.get("weapon")
        if not isinstance(weapon, dict):
            problems.append((origin, f"damage_per_lost_durability {per_lost} adds up to {added} damage as it wears, "
                                     f"but it strikes no blow"))
        else:
            new_most = sum(d.get("dmg_max", 0) for d in weapon.get("damage", [])
                           if isinstance(d, dict) and number(d.get("dmg_max", 0)))
            if added > new_most:
                problems.append((origin, f"damage_per_lost_durability {per_lost} adds up to {added} damage as the "
                                         f"weapon wears, more than the {new_most} it deals new"))
    statistics = definition.get("statistics")
    tick = statistics.get("health_regen_tick") if isinstance(statistics, dict) else None
    if number(tick) and not 0 <= tick < 1:
        problems.append((origin, f"statistics health_regen_tick {tick} is the share of the tick taken off, "
                                 f"from 0 to below 1"))
    return problems


def production_problems(actions):
    problems = []
    for action in actions:
        multiplier = action.get("time_statistic_multiplier", 0)
        scale = action.get("time_statistic_scale", 5)
        if number(multiplier) and multiplier > 0 and scale not in ATTRIBUTE_SCALES:
            problems.append(("character.json", f"production action {action.get('id')}: time_statistic_multiplier "
                                               f"{multiplier} beside time_statistic_scale {scale}, which names "
                                               f"no attribute (0 to 4)"))
    return problems


def race_healing_problems(races):
    problems = []
    for race_id, race in races.items():
        statistics = race.get("statistics", {}) if isinstance(race.get("statistics"), dict) else {}
        values = {k: statistics.get(k, 0) for k in ("willpower", "endurance", "health_regen", "health_regen_tick")}
        if not all(number(v) for v in values.values()):
            continue
        tick = values["health_regen_tick"] if values["health_regen_tick"] > 0 else PLAIN_TICK_MINUTES
        per_tick = (BASE_ATTRIBUTE + values["willpower"]) / 10 + max(values["health_regen"], 0)
        health = 50 + 5 * (BASE_ATTRIBUTE + values["endurance"])
        healed = MINUTES_PER_DAY / tick * per_tick
        if healed < health:
            problems.append((f"character.json race {race_id}",
                             f"a new character heals {healed:.0f} health a day (a tick of {per_tick:g} every "
                             f"{tick:g} minutes), short of its {health}"))
    return problems
