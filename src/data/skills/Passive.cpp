#include "data/skills/Passive.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "data/abilities/DamageTypeNames.h"
#include "data/abilities/EffectKinds.h"
#include "data/artifacts/ItemTypeNames.h"
#include "data/json/JsonRead.h"
#include "data/skills/Skill.h"

using nlohmann::json;

namespace {

using P = PassivePropertyKind;
using T = PassiveValueTag;

struct PropertyForm
{
    P kind;
    std::string_view name;
    T value;
    T secondary;
};

constexpr std::array<PropertyForm, 80> forms{{
    {P::Infravision, "infravision", T::Integer, T::None},
    {P::Sneaking, "sneaking", T::Integer, T::None},
    {P::Sight, "sight", T::Integer, T::None},
    {P::Regeneration, "regeneration", T::Float, T::None},
    {P::HitBonus, "hit_bonus", T::Integer, T::None},
    {P::MoveSpeed, "move_speed", T::Float, T::None},
    {P::BonusOneHandedDamagePercent, "bonus_one_handed_damage_percent", T::Integer, T::None},
    {P::BonusTwoHandedDamagePercent, "bonus_two_handed_damage_percent", T::Integer, T::None},
    {P::BonusDamage, "bonus_damage", T::Integer, T::None},
    {P::LowerExpNeeded, "lower_exp_needed", T::Float, T::None},
    {P::DisableConsumer, "disable_consumer", T::None, T::None},
    {P::CarryWeightStat, "carry_weight_stat", T::Attribute, T::None},
    {P::ExtraWeight, "extra_weight", T::Integer, T::None},
    {P::FullSight, "full_sight", T::Integer, T::None},
    {P::BonusScavenging, "bonus_scavenging", T::Float, T::Integer},
    {P::AttackOnParry, "attack_on_parry", T::Float, T::None},
    {P::IncreaseEffectValue, "increase_effect_value", T::EffectKind, T::Float},
    {P::Parry, "parry", T::Integer, T::None},
    {P::ExtraEquipSlot, "extra_equip_slot", T::ItemType, T::None},
    {P::ResourceDiscovery, "resource_discovery", T::None, T::None},
    {P::MovementStamina, "movement_stamina", T::Float, T::None},
    {P::PointsOfInterest, "points_of_interest", T::None, T::None},
    {P::RestingBonus, "resting_bonus", T::Float, T::None},
    {P::AreaMaps, "area_maps", T::Integer, T::None},
    {P::Immunity, "immunity", T::EffectKind, T::None},
    {P::BlockCounter, "block_counter", T::Integer, T::None},
    {P::Dodge, "dodge", T::Float, T::None},
    {P::SightBehind, "sight_behind", T::Float, T::None},
    {P::FallDamage, "fall_damage", T::Float, T::None},
    {P::ProductionAction, "production_action", T::ProductionAction, T::None},
    {P::ThornsForMissingHealth, "thorns_for_missing_health", T::Float, T::None},
    {P::CarryCapacity, "carry_capacity", T::Integer, T::None},
    {P::HealthBonusPercent, "health_bonus_percent", T::Float, T::None},
    {P::MaxStamina, "max_stamina", T::Integer, T::None},
    {P::HealthTick, "health_tick", T::Float, T::None},
    {P::AttackSpeed, "attack_speed", T::Float, T::None},
    {P::MovementPenalty, "movement_penalty", T::Float, T::None},
    {P::ProductionActionSpeed, "production_action_speed", T::ProductionAction, T::Float},
    {P::HealOnKill, "heal_on_kill", T::Float, T::None},
    {P::TwoHandedDualWield, "2h_dual_wield", T::None, T::None},
    {P::SeeStamina, "see_stamina", T::None, T::None},
    {P::TargetResistance, "target_resistance", T::DamageType, T::Float},
    {P::SelfResistance, "self_resistance", T::DamageType, T::Float},
    {P::DamageToEffect, "damage_to_effect", T::EffectKind, T::Float},
    {P::LightSource, "light_source", T::Integer, T::None},
    {P::ToolType, "tool_type", T::ToolType, T::Integer},
    {P::DeathUnderEffectGainStamina, "death_under_effect_gain_stamina", T::EffectKind, T::Integer},
    {P::DamageTypeReduction, "damage_type_reduction", T::DamageType, T::Float},
    {P::SpreadEntity, "spread_entity", T::EntityName, T::Float},
    {P::DiscoverPoiRange, "discover_poi_range", T::Integer, T::None},
    {P::RevealPoi, "reveal_poi", T::None, T::None},
    {P::SalvageChance, "salvage_chance", T::Float, T::None},
    {P::FoodDuringTravel, "food_during_travel", T::Integer, T::Float},
    {P::DiscoverAllTiers, "discover_all_tiers", T::None, T::None},
    {P::ExtraLoot, "extra_loot", T::Float, T::None},
    {P::CriticalHit, "critical_hit", T::Float, T::None},
    {P::CriticalHitFromDex, "critical_hit_from_dex", T::Float, T::None},
    {P::BountyReduce, "bounty_reduce", T::Float, T::None},
    {P::HideIdentity, "hide_identity", T::Integer, T::None},
    {P::ExtraBackpackSlots, "extra_backpack_slots", T::Integer, T::None},
    {P::PurchasePrices, "purchase_prices", T::Float, T::None},
    {P::BonusProductionAction, "bonus_production_action", T::ProductionAction, T::Float},
    {P::BonusProductionChanceItemType, "bonus_production_chance_item_type", T::ItemType, T::Float},
    {P::PlantGrowthTime, "plant_growth_time", T::Float, T::None},
    {P::BonusCraftingUnit, "bonus_crafting_unit", T::Float, T::ItemType},
    {P::FamineDisplay, "famine_display", T::Integer, T::None},
    {P::CriticalDamage, "critical_damage", T::Float, T::None},
    {P::StatisticPercent, "statistic_percent", T::Attribute, T::Float},
    {P::Companion, "companion", T::Integer, T::None},
    {P::PartyMoveSpeed, "party_move_speed", T::Integer, T::None},
    {P::AnalyzeWeakness, "analyze_weakness", T::Integer, T::None},
    {P::AnalyzeSpeed, "analyze_speed", T::Integer, T::None},
    {P::LeaderStats, "leader_stats", T::Float, T::None},
    {P::Thorns, "thorns", T::Integer, T::None},
    {P::ThornsCrit, "thorns_crit", T::Integer, T::None},
    {P::DeathUnderEffectGainHealth, "death_under_effect_gain_health", T::EffectKind, T::Integer},
    {P::ThornsRanged, "thorns_ranged", T::Float, T::None},
    {P::ThirstOnEffect, "thirst_on_effect", T::Text, T::Integer},
    {P::OceanTravel, "ocean_travel", T::Integer, T::None},
    {P::OnDamageTypeStack, "on_damage_type_stack", T::TextName, T::DamageType},
}};

const PropertyForm* findForm(std::string_view name)
{
    for (const PropertyForm& form : forms) {
        if (form.name == name)
            return &form;
    }
    return nullptr;
}

int attributeFromName(std::string_view name)
{
    if (name == "dexterity")
        return 1;
    if (name == "endurance")
        return 2;
    if (name == "intelligence")
        return 3;
    if (name == "willpower")
        return 4;
    return 0;
}

bool isNamed(T tag)
{
    return tag == T::ProductionAction || tag == T::Text || tag == T::EntityName || tag == T::TextName;
}

bool isAbsent(const json* value)
{
    return !value || value->is_null() || ((value->is_object() || value->is_array()) && value->empty());
}

// The number a value of `tag` is read as; the named tags are not numbers.
EffectValue readNumber(T tag, const json& value, std::string_view what)
{
    switch (tag) {
    case T::Integer:
    case T::ToolType:
    case T::ItemType:
        // An item type is a name, except the crafting units of bonus_crafting_unit's secondary.
        if (tag == T::ItemType && value.is_string())
            return EffectValue::ofInt(itemTypeFromName(value.get<std::string>()));
        return EffectValue::ofInt(jsonInt(value, what));
    case T::Float:
        return EffectValue::ofFloat(jsonFloat(value, what));
    case T::DamageType:
        return EffectValue::ofInt(damageTypeFromName(jsonText(value, what)));
    case T::Attribute:
        return EffectValue::ofInt(attributeFromName(jsonText(value, what)));
    case T::EffectKind:
        return EffectValue::ofKind(effectKindFromName(jsonText(value, what)));
    default:
        return {};
    }
}

} // namespace

PassivePropertyKind passivePropertyKindFromName(std::string_view name)
{
    const PropertyForm* form = findForm(name);
    return form ? form->kind : PassivePropertyKind::None;
}

PassiveProperty readPassiveProperty(const json& object)
{
    PassiveProperty property;
    const PropertyForm* form = findForm(readText(object, "effect"));
    if (!form)
        return property;
    property.kind = form->kind;
    const json* value = findMember(object, "value");
    if (isNamed(form->value)) {
        // A name-valued kind keeps its value kind, with an empty text when no string is given.
        property.valueTag = form->value;
        if (!isAbsent(value) && value->is_string())
            property.text = value->get<std::string>();
    } else if (!isAbsent(value)) {
        if (form->value != T::None) {
            property.value = readNumber(form->value, *value, "value");
            property.valueTag = form->value;
        }
    }
    const json* secondary = findMember(object, "secondary_value");
    if (!isAbsent(secondary) && form->secondary != T::None) {
        property.secondaryValue = readNumber(form->secondary, *secondary, "secondary_value");
        property.secondaryTag = form->secondary;
    }
    return property;
}

Passive readPassive(const json& object)
{
    Passive passive;
    passive.id = readId(object, "id");
    passive.name = readText(object, "name");
    passive.image = readInt(object, "image");
    const json* weapons = findMember(object, "restrict_weapon_type");
    if (weapons && weapons->is_string()) {
        passive.restrictWeaponTypes.insert(weaponKindFromName(weapons->get<std::string>()));
    } else if (weapons && !weapons->is_null()) {
        for (const std::string& name : readTextList(object, "restrict_weapon_type"))
            passive.restrictWeaponTypes.insert(weaponKindFromName(name));
    }
    passive.restrictShield = readBool(object, "restrict_shield", false);
    passive.onlyParty = readBool(object, "only_party", false);
    passive.restrictTags = readTextList(object, "restrict_tags", {});
    const json& effects = readArray(object, "effects");
    for (std::size_t i = 0; i < effects.size(); ++i)
        passive.properties.push_back(
            withContext(fmt::format("effects[{}]", i), [&] { return readPassiveProperty(effects[i]); }));
    return passive;
}

bool sharesTag(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    return std::any_of(a.begin(), a.end(), [&b](const std::string& tag) {
        return std::find(b.begin(), b.end(), tag) != b.end();
    });
}
