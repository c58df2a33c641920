/*
 * Turns the kind names of data files into item and weapon numbers by searching two fixed tables,
 * with a random choice for the three names that cover two kinds.
 */
#include "data/artifacts/ItemTypeNames.h"

#include <array>
#include <utility>

#include "Kelvane/util/Random.h"

namespace {

// The single weapon kinds share 13 with "weapon"; weaponTypeFromName tells them apart.
constexpr std::array<std::pair<std::string_view, int>, 25> itemTypes{{
    {"weapon", 13},    {"spear", 13},     {"dagger", 13},     {"axe", 13},        {"sword", 13},
    {"mace", 13},      {"bow", 13},       {"crossbow", 13},   {"throw", 13},      {"head_armor", 1},
    {"head_cloth", 2}, {"amulet", 3},     {"torso_armor", 4}, {"torso_cloth", 5}, {"belt", 6},
    {"legs_armor", 7}, {"legs_cloth", 8}, {"boots", 9},       {"cape", 10},       {"gloves", 11},
    {"ring", 12},      {"shield", 14},    {"resource", 16},   {"food", 20},       {"seed", 24},
}};

// "axe" is 0 here, so 0 cannot mean unknown; 9 is free in this table.
constexpr std::array<std::pair<std::string_view, int>, 8> weaponTypes{{
    {"axe", 0},
    {"sword", 1},
    {"mace", 2},
    {"dagger", 3},
    {"spear", 4},
    {"bow", 5},
    {"crossbow", 7},
    {"throw", 11},
}};

} // namespace

int itemTypeFromName(std::string_view name)
{
    // Tested before the table, which lacks these three, so other names use no random draw.
    if (name == "head")
        return Kelvane::randomBool() ? 2 : 1;
    if (name == "torso")
        return Kelvane::randomBool() ? 5 : 4;
    if (name == "legs")
        return Kelvane::randomBool() ? 8 : 7;
    for (const auto& [typeName, type] : itemTypes) {
        if (typeName == name)
            return type;
    }
    return 0;
}

int weaponTypeFromName(std::string_view name)
{
    for (const auto& [typeName, type] : weaponTypes) {
        if (typeName == name)
            return type;
    }
    return 9;
}
