#pragma once
// How heavy an item is, and what it adds to the carrying capacity when worn as the bag.

#include "components/Component.h"

struct Weight : Component
{
    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const Weight&) const = default;

    float weight = 0.0f;
    float extraWeight = 0.0f;
};

template <> struct Kelvane::ComponentTypeId<Weight> : ComponentTypeIdOf<ComponentType::Weight>
{
};
