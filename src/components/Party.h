/*
 * Declares a component that carries one integer id, 0 by default, with its own text form and
 * comparison.
 */
#pragma once
// The party an entity belongs to.

#include "components/Component.h"

struct Party : Component
{
    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const Party&) const = default;

    int partyId = 0;
};

template <> struct Kelvane::ComponentTypeId<Party> : ComponentTypeIdOf<ComponentType::Party>
{
};
