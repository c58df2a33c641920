/*
 * Holds a grid position and a health amount, saved together as four numbers.
 */
#pragma once
// Brings the dead back near it.

#include "Kelvane/util/GridPosition.h"
#include "components/Component.h"

struct Resurrector : Component
{
    Resurrector() = default;
    explicit Resurrector(float healthRestore) : healthRestore(healthRestore) {}

    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const Resurrector&) const = default;

    Kelvane::GridPosition position = Kelvane::noPosition;
    // Saved in hundredths with finer digits cut: 0.125 is written as 12 and loads as 0.12.
    float healthRestore = 1.0f;
};

template <> struct Kelvane::ComponentTypeId<Resurrector> : ComponentTypeIdOf<ComponentType::Resurrector>
{
};
