#pragma once
// The figures of weapons, armour and attributes as the item and definition cards print them: a
// weapon's statistics in two columns, and the "armor" and "statistics" values of definitions summed
// into running totals before printing.

#include <map>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

namespace Kelvane {
class TextLabel;
}

// Damage type id to (lowest, highest) damage.
using DamageRanges = std::map<int, std::pair<int, int>>;

struct WeaponStatistics
{
    int hitBonus = 0;
    int parryBonus = 0;
    int range = 0;
    float attackSpeed = 0.0f;
    float criticalHit = 0.0f;
};

// Hit, parry, range, attack speed and critical hit, then a line per damage type in ascending order.
// The plain form puts hit and parry on the left and the rest on the right; the prefixed form (what a
// crafting material gives) puts every line on the left, each beginning with the name of item type 13.
// Both columns end the block with as many lines as each other.
void appendWeaponStatLines(Kelvane::TextLabel& left, Kelvane::TextLabel& right, bool prefixed,
                           const DamageRanges& damage, const WeaponStatistics& statistics);

// Adds a definition's "armor" values to the totals: damage types 0 to 7, parry and thorns. Values of
// zero add nothing (no map entry is made for them). A value that is no whole number counts 0 and is
// logged once, naming the definition and the key.
void addArmorValues(const nlohmann::json& definition, std::map<int, int>& armor, int& parry, int& thorns);

// Adds a definition's "statistics" values to the map of attribute message id to (first, second): the
// five attributes as two-number arrays, hearing, sneaking and magic power as one number added to both.
// A value of the wrong form counts 0 and is logged once, naming the definition and the key.
// `definitionId` only names the definition in that log line.
void addStatisticBonuses(const nlohmann::json& statistics, std::map<int, std::pair<int, int>>& bonuses,
                         std::string_view definitionId = {});
