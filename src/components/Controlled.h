#pragma once
// Control of this entity by another, for a number of world-clock minutes.

#include "components/Component.h"

struct Controlled : Component
{
    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const Controlled&) const = default;

    // Entity id of the controlling entity.
    int controller = 0;
    // World-clock minutes of control left; the largest float stands for control without end.
    float remaining = 0.0f;
    // The world-clock minute at which remaining was last reduced.
    float lastUpdate = 0.0f;
};

template <> struct Kelvane::ComponentTypeId<Controlled> : ComponentTypeIdOf<ComponentType::Controlled>
{
};
