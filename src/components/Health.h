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
    // World-clock minute the regeneration ticks count from; 0 when not started. Not saved: a loaded
    // creature starts counting again.
    float lastRegeneration = 0.0f;
    // 0 a summon whose control ended, 1 hunger or thirst, 2 old age, 3 killed, 4 a hazard used up on entry.
    int deathCause = 3;
};

template <> struct Kelvane::ComponentTypeId<Health> : ComponentTypeIdOf<ComponentType::Health>
{
};
