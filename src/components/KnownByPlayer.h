/*
 * Declares a component with one flag, false by default, that is saved and loaded as text through
 * its two overrides.
 */
#pragma once
// Whether the player knows the entity.

#include "components/Component.h"

struct KnownByPlayer : Component
{
    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const KnownByPlayer&) const = default;

    bool known = false;
};

template <> struct Kelvane::ComponentTypeId<KnownByPlayer> : ComponentTypeIdOf<ComponentType::KnownByPlayer>
{
};
