#pragma once
// What the player sees now, for the lines and marks that tell only of what is in sight.

#include "Kelvane/util/GridPosition.h"

class Manager;

namespace PlayerSight {

// The tile lies on the level in view (the player's own raised by its view offset) and its ground is in
// the player's sight now. Without a placed player only the ground decides.
bool seenOnLevelInView(Manager& manager, const Kelvane::GridPosition& tile);

} // namespace PlayerSight
