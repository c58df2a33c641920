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
    std::map<std::string, int> counts1;
    std::map<std::string, int> counts2;
    // Constructions finished, by definition.
    std::map<std::string, int> structuresBuilt;
    // Items made, by rarity.
    std::map<int, int> createdByRarity;
    std::set<int> discoveredRegions;
    int discoveredSpecial = 0;
    int plunderedSpecial = 0;
    int counter = 0;
    std::int64_t earnedGold = 0;
    std::int64_t spentGold = 0;
    std::map<std::string, int> soldEntities;
    bool flag = false;
};

template <> struct Kelvane::ComponentTypeId<Achievements> : ComponentTypeIdOf<ComponentType::Achievements>
{
};
