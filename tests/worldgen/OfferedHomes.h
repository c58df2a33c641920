#pragma once
// The homes the character creation offers a new character in a made world.

#include <string>
#include <vector>

#include "core/maps/RegionMap.h"
#include "data/history/FactionRegistry.h"
#include "data/history/WorldLocks.h"
#include "worldgen/SettlementRoom.h"

struct OfferedHome
{
    int settlement = 0;
    int region = -1;
    std::string race;
};

// The homes the character creation lists: every settlement of level 1 or more whose centre fits its land.
inline std::vector<OfferedHome> offeredHomes()
{
    std::vector<OfferedHome> homes;
    FactionRegistry& factions = FactionRegistry::instance();
    WorldReadLock guard(factions.lock);
    const WorldRegions& regions = RegionMap::instance().worldRegions;
    for (const auto& [id, settlement] : factions.settlements)
        if (settlement.level >= 1 && settlement.region >= 0 &&
            settlement.region < static_cast<int>(regions.regions.size()) &&
            settlementCentreFits(settlement.race, regions.getRegion(settlement.region).biome))
            homes.push_back({id, settlement.region, settlement.race});
    return homes;
}
