"""What an ability does and what its card says. An ability aimed somewhere must hold an effect the game acts on:
some effect kinds only shape another's hit or area and do nothing alone. Its description may hold only the
"::" placeholders the card fills: the ability's own figures, and the placeholder of each effect kind it holds
that has one (a kind without one fills nothing, so "::immobilize" would stay on the card as typed)."""

import re

# Kinds the game reads only beside another effect: a use holding nothing else takes no hold. (Those that
# shape a "damage" entry have a refusal of their own in the checker.)
INERT_EFFECTS = {"disadvantage", "pierce", "aoe_range", "aoe_shape", "aoe_break", "damage_type", "bleed_per_damage"}

# The card's own figures, and the named effects' texts.
ALWAYS_FILLED = {"duration", "range", "min_range", "damage"}
FILLED_BY_NAMED = {"summon": "summon", "summon_on_move": "summon", "aura": "aura", "stacker": "stacker"}
# Effect kinds that bring a placeholder of their own name.
PLACEHOLDER_EFFECTS = {
    "light_source", "bleed_per_damage", "heal", "movement_speed", "damage_type", "damage_bonus", "resistance",
    "aoe_range", "break_armor", "knockback", "rollback", "poison_effect", "chain", "regeneration", "damage_reduce",
    "damage_reduce_percent", "burn", "damage_as_life", "stun", "bleed", "revenge_counter", "strength",
    "endurance", "dexterity", "intelligence", "willpower", "hit_chance", "parry_chance", "stamina",
    "summon_count", "sight", "damage_bonus_percent", "vulnerable", "knockback_damage_percent", "burn_stamina",
    "thorns", "repeat_ability_second_weapon", "attack_speed", "damage_on_missing_stamina",
    "increase_target_cooldown", "clear_cooldowns", "cast_heals", "frostbite"}


def ability_text_problems(ability):
    effects = set(ability.get("effects", {}))
    named = set(ability.get("effects_keys", {}))
    problems = []
    if effects and not named and effects <= INERT_EFFECTS:
        problems.append(f"{', '.join(sorted(effects))} alone: the game acts on none of them, so a use takes no "
                        "hold, spends nothing and says nothing")
    filled = set(ALWAYS_FILLED) | (effects & PLACEHOLDER_EFFECTS)
    filled |= {FILLED_BY_NAMED[k] for k in named if k in FILLED_BY_NAMED}
    for word in sorted(set(re.findall(r"::([a-z_]+)", ability.get("description", "")))):
        if word not in filled:
            problems.append(f"the description's \"::{word}\" is never filled in: the card shows it as typed")
    return problems
