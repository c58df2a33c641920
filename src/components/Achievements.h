#pragma once
// The player's counters for achievements and the end-of-game record.

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "components/Component.h"

struct Achievements : Component
{
    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const Achievements&) const = default;

    // Kills by name.
    std::map<std::string, int> killed;
    // Items made, upgraded and constructions finished, by definition.
    std::map<std::string, int> created;
    std::map<std::string, int> upgraded;
    std::map<std::string, int> structures;
    // Items made, by rarity.
    std::map<int, int> createdByRarity;
    std::set<int> discoveredRegions;
    int discoveredSpecial = 0;
    int plunderedSpecial = 0;
    // Times a resurrecting object brought the player back.
    int resurrections = 0;
    std::int64_t earnedGold = 0;
    std::int64_t spentGold = 0;
    std::map<std::string, int> soldEntities;
    // Set by the cheat console: the character reports no achievements.
    bool cheatUsed = false;
};

template <> struct Kelvane::ComponentTypeId<Achievements> : ComponentTypeIdOf<ComponentType::Achievements>
{
};
