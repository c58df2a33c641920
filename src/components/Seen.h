#pragma once
// The player has seen the entity. Saved by name only.

#include "components/Component.h"

struct Seen : Component
{
    bool operator==(const Seen&) const = default;
};

template <> struct Kelvane::ComponentTypeId<Seen> : ComponentTypeIdOf<ComponentType::Seen>
{
};
