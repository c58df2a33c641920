#pragma once
// A door or lid with two states. Apart from the open flag, the fields hold the entity's values for
// the state it is not in; opening or closing swaps them with the entity's current ones.

#include <string>

#include "components/Component.h"
#include "components/Glyph.h"

struct Openable : Component
{
    // Only the open flag is saved: the rest comes from the definition again when a world is read.
    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const Openable&) const = default;

    bool open = false;
    // Asked for by a bump or the player's input; the opening system swaps the states and clears it.
    bool toggleRequested = false;
    bool collidable = false;
    bool blockLight = false;
    Glyph glyph;
    std::string description;
    int height = 0;
};

template <> struct Kelvane::ComponentTypeId<Openable> : ComponentTypeIdOf<ComponentType::Openable>
{
};
