#pragma once
// Hit points of a creature or an object.

#include <cstdint>

#include "components/Component.h"

struct Health : Component
{
    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const Health&) const = default;

    float current = 10.0f;
    float maximum = 10.0f;
    // Regained per regeneration tick.
    float regeneration = 0.0f;
    // Set equal to current when read from text.
    float previousCurrent = 10.0f;
    std::uint32_t savedValue = 0;
    // Who dealt the last blow and with what damage type (8: none); not saved, as death is handled
    // in the frame it happens.
    int killer = 0;
    int killingDamageType = 8;
};

template <> struct Kelvane::ComponentTypeId<Health> : ComponentTypeIdOf<ComponentType::Health>
{
};
