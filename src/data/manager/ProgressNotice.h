#pragma once
// One notice of progress (a skill rising a level) waiting in the game Manager's queue until the level-up
// display takes it.

#include <string>

#include "Kelvane/util/GridPosition.h"

struct ProgressNotice
{
    // Empty while the display shows nothing.
    std::string skillName;
    int amount = 1;
    // The tile the text rises from.
    Kelvane::GridPosition tile = Kelvane::noPosition;
    // The fourth value taken from the entity's Position2D, after x, y and z.
    int region = 0;
    // Milliseconds the notice has been shown.
    float elapsed = 0.0f;
    int marker = -1;

    bool operator==(const ProgressNotice&) const = default;
};
