#pragma once
// The number of units in a stack of items.

#include "components/Component.h"

struct Stackable : Component
{
    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const Stackable&) const = default;

    int count = 1;
};

template <> struct Kelvane::ComponentTypeId<Stackable> : ComponentTypeIdOf<ComponentType::Stackable>
{
};
