#pragma once
// A building map copied into the region's levels, the road from its door to the settlement's anchor and
// the sign beside that road. Also how a tile of a lived-in map is cleared: creatures and items step
// aside instead of vanishing, everything else taken off is destroyed, so no entity is left without a
// tile.

#include <functional>
#include <string>

#include "Kelvane/util/GridPosition.h"

class LocalMap;
class Manager;
struct BuildingMap;
struct ProceduralMapSettings;
struct RaceSettlement;
struct TileLayer;

// Takes layers off the tile: those carrying entities, or every one when `wholeTile`, except those
// `spare` keeps. Creatures and items move to the nearest tile of the level they can stand on.
void clearTileKeepingLiving(Manager& manager, LocalMap& level, const Kelvane::GridPosition& position,
                            bool wholeTile, const std::function<bool(const TileLayer&)>& spare = {});

// False, with nothing changed, when the map does not fit the side-by-side levels at `topLeft`.
bool stampBuildingMap(Manager& manager, const ProceduralMapSettings& settings, int side,
                      const Kelvane::GridPosition& topLeft, const BuildingMap& map, int regionIndex,
                      const RaceSettlement& race, unsigned buildingId);
// The road from the map's door to the anchor, and the building's sign beside it where the race puts one.
void layBuildingRoad(Manager& manager, const ProceduralMapSettings& settings,
                     const Kelvane::GridPosition& anchor, const Kelvane::GridPosition& topLeft,
                     const BuildingMap& map, int regionIndex, const std::string& roadName,
                     const RaceSettlement& race, unsigned buildingId);
