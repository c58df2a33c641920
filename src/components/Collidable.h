#pragma once
// The entity blocks movement. Saved by name only.

#include "components/Component.h"

struct Collidable : Component
{
    bool operator==(const Collidable&) const = default;
};

template <> struct Kelvane::ComponentTypeId<Collidable> : ComponentTypeIdOf<ComponentType::Collidable>
{
};
