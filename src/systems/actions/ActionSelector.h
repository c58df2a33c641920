#pragma once
// What an entity (in practice the player) can do toward a tile of the current level: the one action a
// plain click performs, and the ordered list the action menu offers. The caller queues what it
// chooses; the selector changes nothing but the player's selected target and a deselected entity's
// target marker.

#include <vector>

#include "Kelvane/util/GridPosition.h"
#include "components/Action.h"

class Manager;

namespace ActionSelector {

// With `select` (a real click) a click on an actor selects it; a second click acts on it.
Action defaultAction(int entity, Manager& manager, const Kelvane::GridPosition& position, bool select);
std::vector<Action> actionsAt(int entity, Manager& manager, const Kelvane::GridPosition& position);
// The queued actions to the entity's log, once the caller has queued them.
void logQueue(int entity, const Kelvane::GridPosition& position, Manager& manager);

// The parts of the two answers, open for the tests.
Action actorDefault(int entity, Manager& manager, int actor, bool select);
Action moveAction(const Kelvane::GridPosition& position);

} // namespace ActionSelector
