#pragma once
// The entity blocks light. Saved by name only.

#include "components/Component.h"

struct BlockLight : Component
{
    bool operator==(const BlockLight&) const = default;
};

template <> struct Kelvane::ComponentTypeId<BlockLight> : ComponentTypeIdOf<ComponentType::BlockLight>
{
};
