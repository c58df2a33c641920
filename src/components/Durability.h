#pragma once
// How much use an item has left before it breaks.

#include "components/Component.h"

struct Durability : Component
{
    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const Durability&) const = default;
    // What wear adds to a weapon's damage: one for every damagePerLostDurability whole percent lost.
    int wearDamage() const;

    int current = 10;
    int maximum = 10;
    bool unchangeableMaximum = false;
    int damagePerLostDurability = 0;
};

template <> struct Kelvane::ComponentTypeId<Durability> : ComponentTypeIdOf<ComponentType::Durability>
{
};
