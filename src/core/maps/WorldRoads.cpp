#include "core/maps/WorldRoads.h"

#include "data/history/FactionRegistry.h"
#include "data/world/WorldDatabase.h"

RoadWorld roadWorldOf(WorldRegions& world, Kelvane::RankedSharedMutex* regionLock)
{
    RoadWorld roads;
    roads.regions = &world.regions;
    roads.width = world.size;
    roads.wrapHorizontally = world.settings.horizontalWrap;
    roads.wrapVertically = world.settings.verticalWrap;
    roads.settlementLevel = [](int settlementId) {
        const FactionRegistry& factions = FactionRegistry::instance();
        const auto it = factions.settlements.find(settlementId);
        return it == factions.settlements.end() ? 0 : it->second.level;
    };
    roads.roadTiles = &WorldDatabase::instance().roadTiles;
    roads.regionLock = regionLock;
    return roads;
}
