/*
 * Holds one whole number, saved as it is; a default one has a burn time of 0.
 */
#pragma once
// How long an item burns.

#include "components/Component.h"

struct Fuel : Component
{
    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const Fuel&) const = default;

    int burnTime = 0;
};

template <> struct Kelvane::ComponentTypeId<Fuel> : ComponentTypeIdOf<ComponentType::Fuel>
{
};
