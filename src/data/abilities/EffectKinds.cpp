/*
 * Holds the effect vocabulary as one compile-time table and answers lookups on it by key or by
 * kind. A key from the data files goes through findEffectKey to its row, whose form fields say how
 * the value, secondary value and third value are to be read. Passive values and the smaller effect
 * name set are filters on top of the same rows, so a name is spelled in one place only. A
 * static_assert ties the table to the EffectKind numbering at compile time. Nothing here changes
 * at run time, so the lookups have no call order.
 */
#include "data/abilities/EffectKinds.h"

#include <array>

namespace {

using F = EffectValueForm;
using S = SecondaryForm;
using K = EffectKind;

// The columns are kind, key, form of the value, whether it is a text under "effects_keys", form of
// the secondary value, and whether a third value is read. A row has F::None exactly where the
// fourth column is true, so each key is read in one of the two places and not in both. "summon",
// for example, takes its text under "effects_keys" and a float as secondary value, while "heal"
// takes a pair under "effects". A new row belongs at the place its kind number dictates, and its
// key must be unique because the lookups return the first match.
constexpr std::array<EffectKindInfo, 104> table{{
    {K::LightSource, "light_source", F::Int, false, S::None, false},
    {K::BleedPerDamage, "bleed_per_damage", F::Float, false, S::None, false},
    {K::FullVision, "full_vision", F::Int, false, S::None, false},
    {K::Heal, "heal", F::Pair, false, S::None, false},
    {K::Summon, "summon", F::None, true, S::Float, false},
    {K::Fear, "fear", F::Int, false, S::None, false},
    {K::MovementSpeed, "movement_speed", F::Float, false, S::None, false},
    {K::Sense, "sense", F::None, true, S::None, false},
    {K::DamageWeapon, "damage_weapon", F::Float, false, S::None, false},
    {K::Damage, "damage", F::Pair, false, S::None, false},
    {K::DamageType, "damage_type", F::DamageType, false, S::None, false},
    {K::DamageBonus, "damage_bonus", F::Int, false, S::None, false},
    {K::Resistance, "resistance", F::Int, false, S::DamageType, false},
    {K::Immobilize, "immobilize", F::Int, false, S::None, false},
    {K::AoeRange, "aoe_range", F::Int, false, S::None, false},
    {K::AoeShape, "aoe_shape", F::Number, false, S::None, false},
    {K::AoeBreak, "aoe_break", F::Int, false, S::None, false},
    {K::BreakArmor, "break_armor", F::Int, false, S::None, false},
    {K::SummonOnMove, "summon_on_move", F::None, true, S::None, false},
    {K::Charge, "charge", F::Int, false, S::None, false},
    {K::Disadvantage, "disadvantage", F::Int, false, S::None, false},
    {K::Knockback, "knockback", F::Int, false, S::None, false},
    {K::Lunge, "lunge", F::Int, false, S::None, false},
    {K::Rollback, "rollback", F::Int, false, S::None, false},
    {K::Pierce, "pierce", F::Int, false, S::None, false},
    {K::PoisonEffect, "poison_effect", F::Int, false, S::None, false},
    {K::Chain, "chain", F::Int, false, S::None, false},
    {K::Hide, "hide", F::Int, false, S::None, false},
    {K::Disarm, "disarm", F::Int, false, S::None, false},
    {K::TradePlaces, "trade_places", F::Int, false, S::None, false},
    {K::Regeneration, "regeneration", F::Float, false, S::None, false},
    {K::HitSelf, "hit_self", F::Int, false, S::None, false},
    {K::DamageReduce, "damage_reduce", F::Int, false, S::None, false},
    {K::DamageReducePercent, "damage_reduce_percent", F::Float, false, S::None, false},
    {K::Burn, "burn", F::Int, false, S::None, false},
    {K::DamageAsLife, "damage_as_life", F::Float, false, S::None, false},
    {K::Corrupt, "corrupt", F::Int, false, S::None, false},
    {K::Stun, "stun", F::Float, false, S::None, false},
    {K::PowerUp, "power_up", F::Int, false, S::None, false},
    {K::Challenge, "challenge", F::Int, false, S::None, false},
    {K::Deflection, "deflection", F::Float, false, S::None, false},
    {K::Cage, "cage", F::None, true, S::None, false},
    {K::Neutralize, "neutralize", F::EffectName, false, S::None, false},
    {K::HideHealth, "hide_health", F::Int, false, S::None, false},
    {K::Bleed, "bleed", F::Int, false, S::None, false},
    {K::RevengeCounter, "revenge_counter", F::Int, false, S::None, false},
    {K::Strength, "strength", F::Int, false, S::None, false},
    {K::Endurance, "endurance", F::Int, false, S::None, false},
    {K::Dexterity, "dexterity", F::Int, false, S::None, false},
    {K::Intelligence, "intelligence", F::Int, false, S::None, false},
    {K::Willpower, "willpower", F::Int, false, S::None, false},
    {K::HitChance, "hit_chance", F::Int, false, S::None, false},
    {K::ParryChance, "parry_chance", F::Int, false, S::None, false},
    {K::Stamina, "stamina", F::Int, false, S::None, false},
    {K::Silence, "silence", F::Int, false, S::None, false},
    {K::SummonWeather, "summon_weather", F::None, true, S::None, false},
    {K::SummonCount, "summon_count", F::Int, false, S::None, false},
    {K::Sight, "sight", F::Int, false, S::None, false},
    {K::ConstructItemCost, "construct_item_cost", F::Float, false, S::None, false},
    {K::AllyCommand, "ally_command", F::Int, false, S::None, false},
    {K::ResetCooldownOnKill, "reset_cooldown_on_kill", F::Int, false, S::None, false},
    {K::ConsumeTickDamage, "consume_tick_damage", F::EffectName, false, S::TickKind, true},
    {K::DamageBonusPercent, "damage_bonus_percent", F::Float, false, S::EffectName, false},
    {K::IncreaseEffect, "increase_effect", F::EffectName, false, S::Float, false},
    {K::Vulnerable, "vulnerable", F::Int, false, S::Target, false},
    {K::KnockbackDamagePercent, "knockback_damage_percent", F::Float, false, S::None, false},
    {K::BurnStamina, "burn_stamina", F::Int, false, S::None, false},
    {K::HealthForStamina, "health_for_stamina", F::Float, false, S::None, false},
    {K::Thorns, "thorns", F::Int, false, S::Int, false},
    {K::MagicDeflection, "magic_deflection", F::Int, false, S::Int, false},
    {K::PullTarget, "pull_target", F::Int, false, S::Int, false},
    {K::ResistancePercent, "resistance_percent", F::Float, false, S::DamageType, false},
    {K::RepeatAbilitySecondWeapon, "repeat_ability_second_weapon", F::Float, false, S::Float, false},
    {K::DamageOnMissingHealth, "damage_on_missing_health", F::Float, false, S::None, false},
    {K::AttackSpeed, "attack_speed", F::Float, false, S::None, false},
    {K::DamageOnMissingStamina, "damage_on_missing_stamina", F::Float, false, S::None, false},
    {K::IncreaseTargetCooldown, "increase_target_cooldown", F::Int, false, S::None, false},
    {K::ClearCooldowns, "clear_cooldowns", F::Int, false, S::None, false},
    {K::MagicPowerDamage, "magic_power_damage", F::Float, false, S::None, false},
    {K::WeaponDamageToMagic, "weapon_damage_to_magic", F::Int, false, S::None, false},
    {K::MagicPowerPerEntity, "magic_power_per_entity", F::None, true, S::Int, false},
    {K::AlwaysHit, "always_hit", F::Int, false, S::None, false},
    {K::CriticalHitChance, "critical_hit_chance", F::Float, false, S::None, false},
    {K::AbilityCanCrit, "ability_can_crit", F::Int, false, S::None, false},
    {K::MagicToWeaponDamage, "magic_to_weapon_damage", F::Int, false, S::None, false},
    {K::DistanceDamage, "distance_damage", F::Int, false, S::Int, false},
    {K::SkillLevelDamage, "skill_level_damage", F::Float, false, S::None, false},
    {K::RemoveOnNextAbility, "remove_on_next_ability", F::Int, false, S::None, false},
    {K::MoveToSide, "move_to_side", F::Int, false, S::None, false},
    {K::AbilityDamageMultiplier, "ability_damage_multiplier", F::Float, false, S::None, false},
    {K::IgnoreParty, "ignore_party", F::Int, false, S::None, false},
    {K::CopyToParty, "copy_to_party", F::Int, false, S::None, false},
    {K::ReduceRandomCooldown, "reduce_random_cooldown", F::Int, false, S::None, false},
    {K::DmgOnCooldown, "dmg_on_cooldown", F::Int, false, S::None, false},
    {K::DmgPerCompanion, "dmg_per_companion", F::Float, false, S::None, false},
    {K::DamageFromThorns, "damage_from_thorns", F::Float, false, S::None, false},
    {K::CastHeals, "cast_heals", F::Int, false, S::None, false},
    {K::Aura, "aura", F::None, true, S::None, false},
    {K::Stacker, "stacker", F::None, true, S::Int, false},
    {K::Frostbite, "frostbite", F::Int, false, S::None, false},
    {K::EffectPerStack, "effect_per_stack", F::None, true, S::EffectName, true},
    {K::TurnDamageToStacks, "turn_damage_to_stacks", F::None, true, S::Float, false},
    {K::StackerToDot, "stacker_to_dot", F::None, true, S::EffectName, false},
    {K::StackerCount, "stacker_count", F::Int, false, S::None, false},
}};

// Compares each row with the one before it, so swapped rows and repeated kinds both fail. A
// forgotten row is caught too: the array would fill its last place with a zeroed entry, whose kind
// 0 is not above the kind before it.
constexpr bool kindsAscend()
{
    for (std::size_t i = 1; i < table.size(); ++i) {
        if (static_cast<int>(table[i].kind) <= static_cast<int>(table[i - 1].kind))
            return false;
    }
    // The order alone would not notice a new kind added to the enum after the last row, so the
    // last row must also carry kHighestEffectKind. Adding a kind means changing that constant, the
    // array size, this count and the table together.
    return table.size() == 104 && static_cast<int>(table.back().kind) == kHighestEffectKind;
}
// Evaluated by the compiler, so a table out of step with the enum stops the build instead of
// giving wrong lookups later.
static_assert(kindsAscend(), "one entry per named kind, in kind order");

// Kept as kinds rather than texts, with the names fetched from the table. Each member must have a
// row there, since effectNameSetKind and effectNameSetName dereference the lookup result without a
// null test.
constexpr std::array<EffectKind, 12> nameSet{
    K::Burn,    K::Bleed, K::PoisonEffect, K::Frostbite,    K::Fear,        K::Immobilize,
    K::Corrupt, K::Stun,  K::Summon,       K::SummonOnMove, K::LightSource, K::Hide,
};

} // namespace

// The comparison is exact, including case. The returned pointer leads into the static table, so it
// stays valid for the whole run and the caller must not delete it.
const EffectKindInfo* findEffectKey(std::string_view name)
{
    for (const EffectKindInfo& info : table) {
        if (info.name == name)
            return &info;
    }
    return nullptr;
}

// Searches instead of indexing because the kind numbers have a gap: with 18 left out, kind 19 sits
// at index 17. The pointer has the same lifetime as the one from findEffectKey.
const EffectKindInfo* findEffectKind(EffectKind kind)
{
    for (const EffectKindInfo& info : table) {
        if (info.kind == kind)
            return &info;
    }
    return nullptr;
}

EffectKind effectKindFromName(std::string_view name)
{
    const EffectKindInfo* info = findEffectKey(name);
    // "resistance_percent" is a valid key for findEffectKey but is turned away here, so a caller
    // gets K::None for it just as for an unknown text and cannot tell the two apart.
    if (!info || info->kind == K::ResistancePercent)
        return K::None;
    return info->kind;
}

// Being an effect key is not enough: "burn" gives K::Burn, while "damage" has a row in the table
// and still gives K::None because its kind is not in nameSet.
EffectKind effectNameSetKind(std::string_view name)
{
    for (EffectKind kind : nameSet) {
        // Walks the set and looks up each member's name, so at most twelve table scans are made
        // per call.
        if (findEffectKind(kind)->name == name)
            return kind;
    }
    return K::None;
}

// The inverse of effectNameSetKind. Membership is tested before the table is asked, which is why a
// kind such as K::Damage gives nullopt although it has a name. The view refers to a string literal
// and does not expire.
std::optional<std::string_view> effectNameSetName(EffectKind kind)
{
    for (EffectKind member : nameSet) {
        if (member == kind)
            return findEffectKind(kind)->name;
    }
    return std::nullopt;
}

// A fixed choice of four kinds that is not derived from the table or from nameSet, so a new kind
// of this sort has to be added here by hand.
bool leavesTickingDamage(EffectKind kind)
{
    return kind == K::PoisonEffect || kind == K::Burn || kind == K::Bleed || kind == K::Frostbite;
}
