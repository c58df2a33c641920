#pragma once
// The entity is the objective of its location. Saved by name only.

#include "components/Component.h"

struct LocationObjective : Component
{
    bool operator==(const LocationObjective&) const = default;
};

template <>
struct Kelvane::ComponentTypeId<LocationObjective> : ComponentTypeIdOf<ComponentType::LocationObjective>
{
};
