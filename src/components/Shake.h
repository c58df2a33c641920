#pragma once
// A timed shake of the entity's glyph. Its save line adds nothing, so a shake ends with the session.

#include "components/Component.h"

struct Shake : Component
{
    bool operator==(const Shake&) const = default;

    // Milliseconds.
    float duration = 0.0f;
    float elapsed = 0.0f;
    // Largest offset of the glyph, in pixels.
    float strength = 0.0f;
};

template <> struct Kelvane::ComponentTypeId<Shake> : ComponentTypeIdOf<ComponentType::Shake>
{
};
