/*
 * Turns one JSON object into a Skill, and the names used in such data into enum values and weapon
 * numbers. readSkill drives the work: it reads the plain fields itself and hands each element of
 * exp_sources to readExpSource and each starting gear set to readGearSet. Both name lookups fall
 * back to a neutral value for unknown text instead of failing. List elements are read inside
 * withContext under labels such as exp_sources[2].
 */
#include "data/skills/Skill.h"

#include <array>

#include <fmt/format.h>

#include "data/json/JsonRead.h"

using nlohmann::json;

namespace {

// The position of a name is the number of its ExpSourceKind, so "attack" at index 5 becomes
// Attack. A new kind needs its name at the matching position, and the array size raised with it.
constexpr std::array<std::string_view, 24> expSourceNames{
    "",
    "world_travel",
    "location_discovery",
    "location_details_discovery",
    "artifact_discovery",
    "attack",
    "ability",
    "parry",
    "dodge",
    "craft",
    "upgrade_item",
    "drag",
    "throw",
    "climb",
    "jump_down",
    "salvage",
    "settle",
    "resource_discovery",
    "pickpocket",
    // 19 has no name.
    "",
    "production",
    "order",
    "track",
    "tame",
};

// Numbers are written out because they have gaps: 6 is not used here, and 9 is kAnyWeaponType.
constexpr std::array<std::pair<std::string_view, int>, 10> weaponKinds{{
    {"axe", 0},
    {"sword", 1},
    {"mace", 2},
    {"dagger", 3},
    {"spear", 4},
    {"bow", 5},
    {"crossbow", 7},
    {"improvised", 8},
    {"natural", 10},
    {"throw", 11},
}};

ExpSource readExpSource(const json& object)
{
    ExpSource source;
    source.kind = expSourceFromName(readText(object, "id"));
    source.rate = readInt(object, "rate");
    source.weaponType = readInt(object, "weapon_type", kAnyWeaponType);
    source.maxLevel = readInt(object, "max_level", -1);
    source.productionAction = readId(object, "production_action", "");
    return source;
}

std::pair<std::string, int> readGearItem(const json& object)
{
    return {readId(object, "id"), readInt(object, "amount")};
}

// A null "second" counts as absent, so a set has one item or two, with the first in front.
std::vector<std::pair<std::string, int>> readGearSet(const json& object)
{
    std::vector<std::pair<std::string, int>> set;
    set.push_back(withContext("first", [&] { return readGearItem(readObject(object, "first")); }));
    const json* second = findMember(object, "second");
    if (second && !second->is_null())
        set.push_back(withContext("second", [&] { return readGearItem(readObject(object, "second")); }));
    return set;
}

} // namespace

ExpSourceKind expSourceFromName(std::string_view name)
{
    // Without this test an empty name would match the blank entry at 19, which has no enumerator.
    if (name.empty())
        return ExpSourceKind::None;
    for (std::size_t i = 1; i < expSourceNames.size(); ++i) {
        if (expSourceNames[i] == name)
            return static_cast<ExpSourceKind>(i);
    }
    return ExpSourceKind::None;
}

int weaponKindFromName(std::string_view name)
{
    for (const auto& [kindName, kind] : weaponKinds) {
        if (kindName == name)
            return kind;
    }
    return kAnyWeaponType;
}

Skill readSkill(const json& object)
{
    Skill skill;
    skill.id = readId(object, "id");
    skill.name = readText(object, "name");
    skill.image = readInt(object, "image", -1);
    skill.description = readText(object, "description");
    skill.combatSkill = readBool(object, "combat_skill", false);
    skill.startLevel = readInt(object, "start_level", 0);
    skill.weaponType = readInt(object, "weapon_type", kAnyWeaponType);
    const json& sources = readArray(object, "exp_sources");
    for (std::size_t i = 0; i < sources.size(); ++i)
        skill.expSources.push_back(
            withContext(fmt::format("exp_sources[{}]", i), [&] { return readExpSource(sources[i]); }));
    // Absent and null both leave startingGear empty; readArray is reached only for a member that
    // holds something.
    const json* gear = findMember(object, "starting_gear");
    if (gear && !gear->is_null()) {
        const json& sets = readArray(object, "starting_gear");
        for (std::size_t i = 0; i < sets.size(); ++i)
            skill.startingGear.push_back(
                withContext(fmt::format("starting_gear[{}]", i), [&] { return readGearSet(sets[i]); }));
    }
    skill.statPoints = readIntList(object, "stat_points", {});
    skill.disabled = readBool(object, "disabled", false);
    return skill;
}
