#pragma once
// Joining the walkable parts of one level: tiny empty pockets are walled up, and passages are dug
// through walls until every other area reaches the largest one.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "worldgen/CaveGenerator.h"

class Manager;
struct ProceduralMapSettings;

// Whole-level area walks this thread has made, flood fills and area relabellings alike; the local map
// benchmark reads it.
std::uint64_t& areaRecomputations();

// 4-connected groups of tiles one can enter (creatures and doors allowed), x outer and y inner; the
// tiles of each in the order the fill reached them.
std::vector<CellList> findWalkableAreas(Manager& manager, int z);

void connectLevelAreas(std::mt19937_64& engine, Manager& manager, const ProceduralMapSettings& settings, int z,
                       int regionIndex, const std::vector<std::string>& carvables,
                       const std::vector<std::string>& nonCarvables, bool fillPockets);
// One pass over the rooms, then forced passes until no room outside the main room's reach can be
// joined to one inside it.
void connectClosestRooms(std::mt19937_64& engine, Manager& manager, const ProceduralMapSettings& settings, int z,
                         RoomList& rooms, const std::vector<std::string>& carvables,
                         const std::vector<std::string>& nonCarvables);
// Digs through hill and underground walls and the carvable names, never through the non-carvable ones.
void carvePassage(std::mt19937_64& engine, Manager& manager, const ProceduralMapSettings& settings, int z,
                  std::pair<int, int> from, std::pair<int, int> to, const std::vector<std::string>& carvables,
                  const std::vector<std::string>& nonCarvables);
