#pragma once
// The material properties of an item. Saved by name only: a loaded resource copies its definition.

#include <string>

#include "components/Component.h"

struct Resource : Component
{
    bool operator==(const Resource&) const = default;

    int type = 0;
    int magicIngredient = 0;
    int quality = 0;
    std::string affix;
};

template <> struct Kelvane::ComponentTypeId<Resource> : ComponentTypeIdOf<ComponentType::Resource>
{
};
