/*
 * Holds one whole number, 0 by default, that is saved unchanged and compared by value.
 */
#pragma once
// How tall the entity is.

#include "components/Component.h"

struct Height : Component
{
    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const Height&) const = default;

    int value = 0;
};

template <> struct Kelvane::ComponentTypeId<Height> : ComponentTypeIdOf<ComponentType::Height>
{
};
