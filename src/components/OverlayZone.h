/*
 * Declares a component that holds one colour, compares by it and passes it to and from text
 * through its two overrides.
 */
#pragma once
// A colour laid over the entity's tile.

#include "Kelvane/render/Color.h"
#include "components/Component.h"

struct OverlayZone : Component
{
    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const OverlayZone&) const = default;

    Kelvane::Color color;
};

template <> struct Kelvane::ComponentTypeId<OverlayZone> : ComponentTypeIdOf<ComponentType::OverlayZone>
{
};
