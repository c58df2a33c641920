#pragma once
// The ground level's terrain after the ground is laid: scattered plants and rocks, rivers between map
// edges, a coast where the sea lies, and roads from the edges to the settlement.

#include <random>
#include <string>
#include <vector>

#include "Kelvane/util/GridPosition.h"

class LocalMap;
class Manager;
struct ProceduralMapSettings;

// Each entry tries its density's worth of random tiles; only a tile of bare ground takes it.
void scatterEntities(std::mt19937_64& engine, Manager& manager, const ProceduralMapSettings& settings, int side,
                     int regionIndex);

void placeRivers(std::mt19937_64& engine, Manager& manager, const ProceduralMapSettings& settings,
                 const std::string& riverEdges, int regionIndex);
// An enterable surface tile at least 20 tiles in from every edge whose top is not `avoid`; the
// no-position value after 49 misses.
Kelvane::GridPosition randomInteriorPoint(std::mt19937_64& engine, Manager& manager, const std::string& avoid);
bool placeRiverTile(Manager& manager, const ProceduralMapSettings& settings, int side,
                    const Kelvane::GridPosition& position, int regionIndex);

// The no-position value when no open tile turns up in the middle third.
Kelvane::GridPosition findRoadHub(std::mt19937_64& engine, Manager& manager, const ProceduralMapSettings& settings);
void placeRoads(std::mt19937_64& engine, Manager& manager, const ProceduralMapSettings& settings,
                const std::string& roadEdges, const Kelvane::GridPosition& hub, const Kelvane::GridPosition& anchor,
                int regionIndex);
bool placeRoadTile(Manager& manager, const ProceduralMapSettings& settings, int side,
                   const Kelvane::GridPosition& position, int regionIndex);

// Free tiles along an edge, probed outwards from `start` one step either side at a time, at most 49
// steps; at most `wanted` of them, and none whose top is `avoid`.
std::vector<Kelvane::GridPosition> edgePointsAlongY(Manager& manager, const Kelvane::GridPosition& start, int wanted,
                                                    const std::string& avoid);
std::vector<Kelvane::GridPosition> edgePointsAlongX(Manager& manager, const Kelvane::GridPosition& start, int wanted,
                                                    const std::string& avoid);

// Every stored level recomputes its walkable areas, whether or not it thinks it changed.
void recomputeLevelAreas(Manager& manager);
// The same for one level.
void recomputeAreas(Manager& manager, LocalMap& level);
// As recomputeLevelAreas, each level reading only the tiles written since its areas were made: for
// generation steps that change what can be entered through tile writes alone.
void recomputeLevelAreasFromWrites(Manager& manager);
// The same for one level.
void recomputeAreasFromWrites(Manager& manager, LocalMap& level);
