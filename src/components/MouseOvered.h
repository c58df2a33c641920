#pragma once
// The entity is under the mouse. Never saved.

#include "components/Component.h"

struct MouseOvered : Component
{
    bool operator==(const MouseOvered&) const = default;
};

template <> struct Kelvane::ComponentTypeId<MouseOvered> : ComponentTypeIdOf<ComponentType::MouseOvered>
{
};
