#pragma once
// Who an item belongs to. It is someone else's when its owner is neither 0 nor the player, or its
// owner family is neither 0 nor the family of the one who takes it.

#include "components/Component.h"

struct Ownership : Component
{
    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const Ownership&) const = default;

    // The owning entity; 0 when none.
    int owner = 0;
    // The owning family; 0 when none.
    int family = 0;
    bool flag1 = false;
    bool alarm = false;
};

template <> struct Kelvane::ComponentTypeId<Ownership> : ComponentTypeIdOf<ComponentType::Ownership>
{
};
