#pragma once
// How the local-map steps put a definition on a tile and take entities off one. An entity whose layer
// a step removes is destroyed with it: nothing the generator made stays alive without a tile.

#include <optional>
#include <string>

#include "Kelvane/util/GridPosition.h"
#include "data/entities/TileLayer.h"

class Manager;
class LocalMap;

// A terrain definition gives its entity-less layer; any other a new entity's layer, at the position
// in the region. Nothing when the entity cannot be made.
std::optional<TileLayer> makeNamedLayer(Manager& manager, const std::string& name,
                                        const Kelvane::GridPosition& position, int regionIndex);
// Every layer off the tile; their entities destroyed.
void clearTileDestroying(Manager& manager, LocalMap& level, const Kelvane::GridPosition& position);
// The layers that carry entities off the tile, entities destroyed; entity-less ground stays.
void removeEntitiesDestroying(Manager& manager, LocalMap& level, const Kelvane::GridPosition& position);
// The entity-less layers above the ground that bar the way (rock laid as bare terrain) off the tile;
// the ground beneath stays to walk on.
void removeBlockingTerrain(LocalMap& level, const Kelvane::GridPosition& position);
// The region map's level holding the position, or null when the level is missing or the tile off it.
LocalMap* levelWithTile(const Kelvane::GridPosition& position);
// The entity's layers off the tile, and the entity destroyed.
void removeEntityDestroying(Manager& manager, LocalMap& level, int entity,
                            const Kelvane::GridPosition& position);
