#pragma once
// A running slide of the entity's glyph from one tile to the next. Its save line adds nothing, so a
// loaded entity stands still.

#include "Kelvane/util/GridPosition.h"
#include "components/Component.h"

struct MoveAnimation : Component
{
    bool operator==(const MoveAnimation&) const = default;

    // 0 none, 1 a step, 2 a bump that turns back half way.
    int kind = 0;
    Kelvane::GridPosition start = Kelvane::noPosition;
    Kelvane::GridPosition end = Kelvane::noPosition;
    // Milliseconds.
    float duration = 0.0f;
    // From 0 to 1.
    float progress = 0.0f;
};

template <> struct Kelvane::ComponentTypeId<MoveAnimation> : ComponentTypeIdOf<ComponentType::MoveAnimation>
{
};
