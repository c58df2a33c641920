#pragma once
// Ground made ready for a settlement whose anchor found no place on its own: a desert gives a people
// who live inside hills no hill, and a crowded map leaves no open patch the size of a centre building.

#include <random>
#include <string>

#include "Kelvane/util/GridPosition.h"

class Manager;
struct BuildingMap;
struct ProceduralMapSettings;
struct RaceSettlement;

// The spot on the surface that needs the least changed is changed until the map fits there: raised
// into the hill wall for a people inside hills, else cleared down to the plain ground. Water, roads,
// the map's outer ring and a cavern's floor are never touched. The anchor as the anchor search gives
// it, or the no-position value when no spot can be made to fit.
Kelvane::GridPosition makeRoomForSettlement(std::mt19937_64& engine, Manager& manager,
                                            const ProceduralMapSettings& settings, const BuildingMap& map,
                                            const RaceSettlement& race, int regionIndex);

// Whether a settlement of the race can be laid out in a region of the biome at all: every map the biome
// offers has ground (and the hill wall a people inside hills needs), and every centre map of the race
// fits the middle of a level. A settlement that fails this is offered to nobody as a home.
bool settlementCentreFits(const std::string& raceId, int biome);
