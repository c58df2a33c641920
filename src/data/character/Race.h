#pragma once
// One race of "character.json": base statistics, settlement style, age stages, base entities and the
// rest of what the game needs to make and judge its people.

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Kelvane/render/TileSheet.h"
#include "components/Statistics.h"
#include "data/character/RaceSettlement.h"
#include "data/skills/Passive.h"

struct Subrace
{
    std::string id;
    std::string name;
};

struct Race
{
    std::string id;
    std::string name;
    std::string description;
    Statistics statistics;
    std::vector<std::string> passives;
    // (entity definition id, amount) the race starts with.
    std::vector<std::pair<std::string, int>> items;
    std::vector<std::string> recipes;
    bool playable = false;
    std::vector<std::string> tags;
    int image = -1;
    Kelvane::TileSheet tileSheet;
    int sheetValue = 176;
    RaceSettlement settlement;
    // Life stage to the age in years at which the next stage begins: 0 "child", 1 "adult", 3 "elder".
    std::map<int, int> ages;
    // MemberType to entity definition name.
    std::map<int, std::string> baseEntities;
    // CrimeType to bounty; overrides the global bounty for this race.
    std::map<int, int> crimes;
    std::vector<std::string> forbiddenActions;
    std::string maleNamesFile;
    std::string femaleNamesFile;
    std::string orphanSurname;
    std::set<std::string> tradeRestrictions;
    std::map<std::string, Subrace> subraces;

    // Whether one of its passives carries a property of this kind (a PassivePropertyKind); passives
    // the skill registry does not hold count for nothing.
    bool hasPassiveEffect(int kind) const;
    // A copy of the first property of the kind among the race's passives, in their order; kind 0 with
    // value 0 when none has one.
    PassiveProperty findPassiveProperty(PassivePropertyKind kind) const;
};
