#pragma once
// The crimes an entity is wanted for.

#include <cstdint>
#include <vector>

#include "components/Component.h"

struct BountyEntry
{
    int crimeType = 0;
    std::uint32_t victim = 0;
    // The settlement of the place where it happened.
    int settlement = 0;
    int victimFamily = 0;
    int amount = 0;

    bool operator==(const BountyEntry&) const = default;
};

struct Bounty : Component
{
    std::string serialize() const override;
    // Adds the entries of the text behind those already held.
    void deserialize(std::string_view text) override;
    bool operator==(const Bounty&) const = default;

    std::vector<BountyEntry> entries;
};

template <> struct Kelvane::ComponentTypeId<Bounty> : ComponentTypeIdOf<ComponentType::Bounty>
{
};
