/*
 * Holds what a hazard does, how much damage of which type and at what pace, together with the time
 * it last acted. The settings are saved; that time is not.
 */
#pragma once
// A hazard that hurts whoever stands on it.

#include <cstdint>
#include <string>
#include <utility>

#include "components/Component.h"

struct DamageApplier : Component
{
    // Has to be declared, because the constructor below suppresses the implicit one.
    DamageApplier() = default;
    // Takes the saved settings only; lastApplication starts at 0.
    DamageApplier(int minimumDamage, int maximumDamage, int damageType, float duration, float tick,
                  std::string damageAnimation, bool breakOnEntry)
        : minimumDamage(minimumDamage), maximumDamage(maximumDamage), damageType(damageType),
          duration(duration), tick(tick), damageAnimation(std::move(damageAnimation)),
          breakOnEntry(breakOnEntry)
    {
    }

    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    // Compares lastApplication as well, so a hazard that has acted differs from its reloaded copy.
    bool operator==(const DamageApplier&) const = default;

    int minimumDamage = 0;
    int maximumDamage = 0;
    int damageType = 8;
    float duration = 0.0f;
    float tick = 1.0f;
    std::string damageAnimation;
    bool breakOnEntry = false;
    // World-clock minute of the last application. Not saved; restarts at 0 after loading.
    float lastApplication = 0.0f;
};

template <> struct Kelvane::ComponentTypeId<DamageApplier> : ComponentTypeIdOf<ComponentType::DamageApplier>
{
};
