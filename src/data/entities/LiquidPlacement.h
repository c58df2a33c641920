#pragma once
// Pouring liquid onto a tile: into the open pool or vessel the tile's entity holds, or as a new pool.

#include "Kelvane/ecs/Manager.h"
#include "Kelvane/util/GridPosition.h"
#include "data/entities/TileLayer.h"

// The amount added to `layer` at `position`; 0 when the tile takes no liquid of that type. A new pool
// is laid on the tile through the registry's level map hook. Takes the manager's lock itself.
int addLiquidAt(Kelvane::Manager& manager, const TileLayer& layer, int liquidType,
                const Kelvane::GridPosition& position);
// The same on the game's registry.
int addLiquidAt(const TileLayer& layer, int liquidType, const Kelvane::GridPosition& position);
