#pragma once
// The entity shows on the minimap; its colour comes from its definition. Its save line adds nothing.

#include "components/Component.h"

struct MinimapPixel : Component
{
    bool operator==(const MinimapPixel&) const = default;
};

template <> struct Kelvane::ComponentTypeId<MinimapPixel> : ComponentTypeIdOf<ComponentType::MinimapPixel>
{
};
