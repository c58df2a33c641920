#pragma once
// Marks a summoned creature. Saved by name only.

#include "components/Component.h"

struct Summon : Component
{
    bool operator==(const Summon&) const = default;
};

template <> struct Kelvane::ComponentTypeId<Summon> : ComponentTypeIdOf<ComponentType::Summon>
{
};
