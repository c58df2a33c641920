#pragma once
// A creature's crafting state: what it plans to make or upgrade and what it knows. Where it works is
// its `Member`'s.

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "components/Component.h"

struct CrafterEntry
{
    // The clock time from which the recipe may be made again; the minute is saved rounded up.
    float minute = 0.0f;
    int day = 0;
    int year = 0;

    bool operator==(const CrafterEntry&) const = default;
};

struct Crafter : Component
{
    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const Crafter&) const = default;

    // Definition id of the item planned for creation; empty when none.
    std::string plannedItem;
    // Products made in one go; bonus units add to it.
    int batchCount = 1;
    // Entity id of the item planned for upgrade; 0 when none.
    std::uint32_t plannedUpgrade = 0;
    std::map<std::string, int> ingredients;
    // 0 to 100.
    float progress = 0.0f;
    // Recipe ids; a milestone reward "recipe" adds to them.
    std::set<std::string> knownRecipes;
    // By recipe id.
    std::map<std::string, CrafterEntry> cooldowns;

    // Not saved: a loaded crafter takes its next order afresh.
    // The workplace order being made; 0 for none.
    int orderId = 0;
    // What the crafter made last, for whoever asked for it.
    std::uint32_t lastItem = 0;
    // Sum of amount x (quality + 1) over the planned upgrade's ingredients.
    int upgradeScore = 0;
};

template <> struct Kelvane::ComponentTypeId<Crafter> : ComponentTypeIdOf<ComponentType::Crafter>
{
};
