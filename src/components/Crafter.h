#pragma once
// A creature's crafting state: what it plans to make or upgrade, where it works, what it knows.

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "components/Component.h"

struct CrafterEntry
{
    // Saved rounded up.
    float value = 0.0f;
    int first = 0;
    int second = 0;

    bool operator==(const CrafterEntry&) const = default;
};

struct Crafter : Component
{
    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const Crafter&) const = default;

    // Definition id of the item planned for creation; empty when none.
    std::string plannedItem;
    int value1 = 1;
    // Entity id of the item planned for upgrade; 0 when none.
    std::uint32_t plannedUpgrade = 0;
    // The building of the world's building registry where the creature works.
    std::uint32_t workplace = 0;
    std::map<std::string, int> ingredients;
    float value2 = 0.0f;
    // Recipe ids; a milestone reward "recipe" adds to them.
    std::set<std::string> knownRecipes;
    std::map<std::string, CrafterEntry> entries;
};

template <> struct Kelvane::ComponentTypeId<Crafter> : ComponentTypeIdOf<ComponentType::Crafter>
{
};
