/*
 * Reads passives and their properties from JSON, driven by one table that tells for each effect
 * name its kind and how its value and secondary value are to be read. readPassive goes through the
 * effects of a passive and hands each to readPassiveProperty, which looks up the row and then
 * either keeps the value as text or converts it with readNumber. The tags stored beside the values
 * record which form was read. A new property kind therefore mostly needs a row here, and a new tag
 * needs a case in readNumber or a place in isNamed.
 */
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
using Tag = PassiveValueTag;

// One row of the table: the effect name as written in JSON, the kind it stands for and the forms
// of its two values. Tag::None means that the value is ignored even when the JSON gives one.
struct PropertyForm
{
    P kind;
    std::string_view name;
    Tag value;
    Tag secondary;
};

// The array size must follow the number of rows: too small does not compile, while too large
// leaves blank rows at the end that findForm would still compare against. Named tags belong in the
// value column only, because the secondary value is always read through readNumber, which has no
// text to return.
constexpr std::array<PropertyForm, 80> forms{{
    {P::Infravision, "infravision", Tag::Integer, Tag::None},
    {P::Sneaking, "sneaking", Tag::Integer, Tag::None},
    {P::Sight, "sight", Tag::Integer, Tag::None},
    {P::Regeneration, "regeneration", Tag::Float, Tag::None},
    {P::HitBonus, "hit_bonus", Tag::Integer, Tag::None},
    {P::MoveSpeed, "move_speed", Tag::Float, Tag::None},
    {P::BonusOneHandedDamagePercent, "bonus_one_handed_damage_percent", Tag::Integer, Tag::None},
    {P::BonusTwoHandedDamagePercent, "bonus_two_handed_damage_percent", Tag::Integer, Tag::None},
    {P::BonusDamage, "bonus_damage", Tag::Integer, Tag::None},
    {P::LowerExpNeeded, "lower_exp_needed", Tag::Float, Tag::None},
    {P::DisableConsumer, "disable_consumer", Tag::None, Tag::None},
    {P::CarryWeightStat, "carry_weight_stat", Tag::Attribute, Tag::None},
    {P::ExtraWeight, "extra_weight", Tag::Integer, Tag::None},
    {P::FullSight, "full_sight", Tag::Integer, Tag::None},
    {P::BonusScavenging, "bonus_scavenging", Tag::Float, Tag::Integer},
    {P::AttackOnParry, "attack_on_parry", Tag::Float, Tag::None},
    {P::IncreaseEffectValue, "increase_effect_value", Tag::EffectKind, Tag::Float},
    {P::Parry, "parry", Tag::Integer, Tag::None},
    {P::ExtraEquipSlot, "extra_equip_slot", Tag::ItemType, Tag::None},
    {P::ResourceDiscovery, "resource_discovery", Tag::None, Tag::None},
    {P::MovementStamina, "movement_stamina", Tag::Float, Tag::None},
    {P::PointsOfInterest, "points_of_interest", Tag::None, Tag::None},
    {P::RestingBonus, "resting_bonus", Tag::Float, Tag::None},
    {P::AreaMaps, "area_maps", Tag::Integer, Tag::None},
    {P::Immunity, "immunity", Tag::EffectKind, Tag::None},
    {P::BlockCounter, "block_counter", Tag::Integer, Tag::None},
    {P::Dodge, "dodge", Tag::Float, Tag::None},
    {P::SightBehind, "sight_behind", Tag::Float, Tag::None},
    {P::FallDamage, "fall_damage", Tag::Float, Tag::None},
    {P::ProductionAction, "production_action", Tag::ProductionAction, Tag::None},
    {P::ThornsForMissingHealth, "thorns_for_missing_health", Tag::Float, Tag::None},
    {P::CarryCapacity, "carry_capacity", Tag::Integer, Tag::None},
    {P::HealthBonusPercent, "health_bonus_percent", Tag::Float, Tag::None},
    {P::MaxStamina, "max_stamina", Tag::Integer, Tag::None},
    {P::HealthTick, "health_tick", Tag::Float, Tag::None},
    {P::AttackSpeed, "attack_speed", Tag::Float, Tag::None},
    {P::MovementPenalty, "movement_penalty", Tag::Float, Tag::None},
    {P::ProductionActionSpeed, "production_action_speed", Tag::ProductionAction, Tag::Float},
    {P::HealOnKill, "heal_on_kill", Tag::Float, Tag::None},
    {P::TwoHandedDualWield, "2h_dual_wield", Tag::None, Tag::None},
    {P::SeeStamina, "see_stamina", Tag::None, Tag::None},
    {P::TargetResistance, "target_resistance", Tag::DamageType, Tag::Float},
    {P::SelfResistance, "self_resistance", Tag::DamageType, Tag::Float},
    {P::DamageToEffect, "damage_to_effect", Tag::EffectKind, Tag::Float},
    {P::LightSource, "light_source", Tag::Integer, Tag::None},
    {P::ToolType, "tool_type", Tag::ToolType, Tag::Integer},
    {P::DeathUnderEffectGainStamina, "death_under_effect_gain_stamina", Tag::EffectKind, Tag::Integer},
    {P::DamageTypeReduction, "damage_type_reduction", Tag::DamageType, Tag::Float},
    {P::SpreadEntity, "spread_entity", Tag::EntityName, Tag::Float},
    {P::DiscoverPoiRange, "discover_poi_range", Tag::Integer, Tag::None},
    {P::RevealPoi, "reveal_poi", Tag::None, Tag::None},
    {P::SalvageChance, "salvage_chance", Tag::Float, Tag::None},
    {P::FoodDuringTravel, "food_during_travel", Tag::Integer, Tag::Float},
    {P::DiscoverAllTiers, "discover_all_tiers", Tag::None, Tag::None},
    {P::ExtraLoot, "extra_loot", Tag::Float, Tag::None},
    {P::CriticalHit, "critical_hit", Tag::Float, Tag::None},
    {P::CriticalHitFromDex, "critical_hit_from_dex", Tag::Float, Tag::None},
    {P::BountyReduce, "bounty_reduce", Tag::Float, Tag::None},
    {P::HideIdentity, "hide_identity", Tag::Integer, Tag::None},
    {P::ExtraBackpackSlots, "extra_backpack_slots", Tag::Integer, Tag::None},
    {P::PurchasePrices, "purchase_prices", Tag::Float, Tag::None},
    {P::BonusProductionAction, "bonus_production_action", Tag::ProductionAction, Tag::Float},
    {P::BonusProductionChanceItemType, "bonus_production_chance_item_type", Tag::ItemType, Tag::Float},
    {P::PlantGrowthTime, "plant_growth_time", Tag::Float, Tag::None},
    {P::BonusCraftingUnit, "bonus_crafting_unit", Tag::Float, Tag::ItemType},
    {P::FamineDisplay, "famine_display", Tag::Integer, Tag::None},
    {P::CriticalDamage, "critical_damage", Tag::Float, Tag::None},
    {P::StatisticPercent, "statistic_percent", Tag::Attribute, Tag::Float},
    {P::Companion, "companion", Tag::Integer, Tag::None},
    {P::PartyMoveSpeed, "party_move_speed", Tag::Integer, Tag::None},
    {P::AnalyzeWeakness, "analyze_weakness", Tag::Integer, Tag::None},
    {P::AnalyzeSpeed, "analyze_speed", Tag::Integer, Tag::None},
    {P::LeaderStats, "leader_stats", Tag::Float, Tag::None},
    {P::Thorns, "thorns", Tag::Integer, Tag::None},
    {P::ThornsCrit, "thorns_crit", Tag::Integer, Tag::None},
    {P::DeathUnderEffectGainHealth, "death_under_effect_gain_health", Tag::EffectKind, Tag::Integer},
    {P::ThornsRanged, "thorns_ranged", Tag::Float, Tag::None},
    {P::ThirstOnEffect, "thirst_on_effect", Tag::Text, Tag::Integer},
    {P::OceanTravel, "ocean_travel", Tag::Integer, Tag::None},
    {P::OnDamageTypeStack, "on_damage_type_stack", Tag::TextName, Tag::DamageType},
}};

// Goes through the rows in order and returns the first match, so names must be unique for each row
// to be reachable. The match is exact, including case. The pointer refers to the constant table
// and stays valid for the whole run.
const PropertyForm* findForm(std::string_view name)
{
    for (const PropertyForm& form : forms) {
        if (form.name == name)
            return &form;
    }
    return nullptr;
}

// Gives the attribute's number, for example 3 for "intelligence". Names other than the four tested
// here all give 0 and raise no error.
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

// Tags whose value is kept as text in the property instead of being converted to an EffectValue.
bool isNamed(Tag tag)
{
    return tag == Tag::ProductionAction || tag == Tag::Text || tag == Tag::EntityName || tag == Tag::TextName;
}

// An empty object or array counts as no value, just like null or a missing member. Zero, false and
// an empty string do count as given and go on to be read.
bool isAbsent(const json* value)
{
    return !value || value->is_null() || ((value->is_object() || value->is_array()) && value->empty());
}

// The number a value of `tag` is read as; the named tags are not numbers.
EffectValue readNumber(Tag tag, const json& value, std::string_view what)
{
    switch (tag) {
    // Tool types are read as plain numbers, unlike damage types, attributes and effect kinds,
    // which are looked up by name.
    case Tag::Integer:
    case Tag::ToolType:
    case Tag::ItemType:
        // An item type is a name, except the crafting units of bonus_crafting_unit's secondary.
        if (tag == Tag::ItemType && value.is_string())
            return EffectValue::ofInt(itemTypeFromName(value.get<std::string>()));
        // Also reached by an item type that is not a string, so the secondary value 2 of
        // bonus_crafting_unit stays the number 2.
        return EffectValue::ofInt(jsonInt(value, what));
    case Tag::Float:
        return EffectValue::ofFloat(jsonFloat(value, what));
    case Tag::DamageType:
        return EffectValue::ofInt(damageTypeFromName(jsonText(value, what)));
    case Tag::Attribute:
        return EffectValue::ofInt(attributeFromName(jsonText(value, what)));
    case Tag::EffectKind:
        return EffectValue::ofKind(effectKindFromName(jsonText(value, what)));
    // None and the named tags end here with a default value; readPassiveProperty tests for them
    // before it calls.
    default:
        return {};
    }
}

} // namespace

// Uses the same table as the reader, so a name is known here exactly when readPassiveProperty
// accepts it.
PassivePropertyKind passivePropertyKindFromName(std::string_view name)
{
    const PropertyForm* form = findForm(name);
    return form ? form->kind : PassivePropertyKind::None;
}

// Reads one effect entry. For example, "target_resistance" takes a damage type name as its value
// and a float as its secondary value, so "secondary_value" 0.25 is stored as a float with the tag
// Float. A value that is absent leaves both the field and its tag at their defaults, which lets a
// reader of the property tell "not given" from a given zero.
PassiveProperty readPassiveProperty(const json& object)
{
    PassiveProperty property;
    const PropertyForm* form = findForm(readText(object, "effect"));
    // An unknown effect gives a default property and neither of its values is looked at. The
    // caller still stores it, so the properties line up with the entries of the file.
    if (!form)
        return property;
    property.kind = form->kind;
    const json* value = findMember(object, "value");
    if (isNamed(form->value)) {
        // A name-valued kind keeps its value kind, with an empty text when no string is given.
        property.valueTag = form->value;
        // isAbsent has to come first because it also covers the null pointer of a missing member.
        // A value of another type, such as a number, is passed over and the text stays empty.
        if (!isAbsent(value) && value->is_string())
            property.text = value->get<std::string>();
    } else if (!isAbsent(value)) {
        if (form->value != Tag::None) {
            // The tag is set only after the number has been read, and it names the form from the
            // table, not the type found in the JSON.
            property.value = readNumber(form->value, *value, "value");
            property.valueTag = form->value;
        }
    }
    const json* secondary = findMember(object, "secondary_value");
    // The secondary value is handled apart from the first, so it is read even when "value" is
    // missing.
    if (!isAbsent(secondary) && form->secondary != Tag::None) {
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
    // A single weapon may be written as a bare string instead of a list of one. Missing and null
    // both leave the set empty.
    if (weapons && weapons->is_string()) {
        passive.restrictWeaponTypes.insert(weaponKindFromName(weapons->get<std::string>()));
    } else if (weapons && !weapons->is_null()) {
        for (const std::string& name : readTextList(object, "restrict_weapon_type"))
            passive.restrictWeaponTypes.insert(weaponKindFromName(name));
    }
    passive.restrictShield = readBool(object, "restrict_shield", false);
    passive.onlyParty = readBool(object, "only_party", false);
    passive.restrictTags = readTextList(object, "restrict_tags", {});
    // Unlike the restrictions above, the effects are read without a fallback or a check for a
    // missing or null member.
    const json& effects = readArray(object, "effects");
    // The index goes into the context, so the third entry is read under "effects[2]".
    for (std::size_t i = 0; i < effects.size(); ++i)
        passive.properties.push_back(
            withContext(fmt::format("effects[{}]", i), [&] { return readPassiveProperty(effects[i]); }));
    return passive;
}

// True when at least one tag occurs in both lists, compared exactly. If either list is empty the
// result is false, so a caller that takes an empty list to mean "no restriction" must test for
// that itself. Each tag of one list is searched for in the other, which suits short lists.
bool sharesTag(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    return std::any_of(a.begin(), a.end(), [&b](const std::string& tag) {
        return std::find(b.begin(), b.end(), tag) != b.end();
    });
}
