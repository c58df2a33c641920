#pragma once
// An entity that acts in turns. Saved by name only: a loaded actor starts again from time 0.

#include "components/Component.h"

struct Actor : Component
{
    bool operator==(const Actor&) const = default;

    // The world-clock minute up to which the actor has acted.
    float time = 0.0f;
};

template <> struct Kelvane::ComponentTypeId<Actor> : ComponentTypeIdOf<ComponentType::Actor>
{
};
