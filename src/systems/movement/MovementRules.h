#pragma once
// Small rules the walking systems share: reach between tiles, the player states that pause them and the
// sounds they play.

#include <cstdlib>

#include "Kelvane/util/GridPosition.h"
#include "components/Action.h"
#include "components/ActionNames.h"

class Manager;

namespace MovementRules {

// max(|dx|, |dy|) + |dz|: 1 reaches the eight neighbours and the tiles straight above and below.
inline int reach(const Kelvane::GridPosition& a, const Kelvane::GridPosition& b)
{
    const int dx = std::abs(a.x - b.x);
    const int dy = std::abs(a.y - b.y);
    return (dx > dy ? dx : dy) + std::abs(a.z - b.z);
}

// A walk whose next tile is no step from the walker was searched from another tile
// (a later walk of a plan is searched before the walks ahead of it are made): it is searched again
// from where the walker stands to the same goal. A walk with no way there is left with no path.
void walkFromHere(Manager& manager, int entity, Action& walk);

// The walker stands on the connector's tile or beside it on its level (a click on stairs walks up to
// them, not onto them), or the connector lies nowhere on the map (it leads from wherever it is used).
bool standsAtConnector(Manager& manager, int walker, int connector);

// The settings, the death message and the world map hold the world still.
bool inputPaused(Manager& manager);

// At the effects volume, once.
void playSound(int type);

// The player's entity, 0 without one.
int player();

} // namespace MovementRules
