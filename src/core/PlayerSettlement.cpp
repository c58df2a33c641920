/*
 * Founds and abandons the player's settlements by changing the faction registry and the region's
 * record in one locked stretch. Each function makes its checks under both locks and touches the
 * region only after the registry has done its part.
 */
#include "core/PlayerSettlement.h"

#include <stdexcept>

#include "core/maps/WorldRegions.h"
#include "data/history/FactionRegistry.h"
#include "data/world/RegionListLock.h"
#include "data/world/WorldDatabase.h"

int playerSettlementPicture()
{
    const WorldDatabase& world = WorldDatabase::instance();
    const auto pictures = world.culturePictures.find(FactionRegistry::instance().playerFactionName);
    if (pictures == world.culturePictures.end() || pictures->second.empty())
        throw std::out_of_range("The player's settlements have no picture");
    // The first picture listed with level 1 wins; without one the front entry stands in, which the
    // check above has shown to exist.
    for (const auto& [picture, level] : pictures->second)
        if (level == 1)
            return picture;
    return pictures->second.front().first;
}

int foundPlayerSettlement(WorldRegions& regions, int regionIndex, const std::string& name, unsigned founder)
{
    if (!isAcceptableSettlementName(name))
        return 0;
    // Looked up before any lock or change, since it can throw: a culture without pictures then
    // leaves registry and region as they were.
    const int picture = playerSettlementPicture();
    FactionRegistry& factions = FactionRegistry::instance();
    // The registry's lock comes before the region list's, here and in abandonPlayerSettlement;
    // taking them the other way round in one place could deadlock.
    WorldWriteLock factionGuard(factions.lock);
    WorldWriteLock regionGuard(regionListLock());
    if (!regions.containsRegion(regionIndex) || regions.getRegion(regionIndex).settlementId > 0)
        return 0;
    const int id = factions.foundPlayerSettlement(name, regionIndex, founder).id;
    WorldRegion& region = regions.getRegion(regionIndex);
    region.settlementId = id;
    region.value1 = id;
    region.siteTile = picture;
    region.specialLocation.clear();
    region.specialLocationState = 0;
    return id;
}

bool abandonPlayerSettlement(WorldRegions& regions, int regionIndex)
{
    FactionRegistry& factions = FactionRegistry::instance();
    WorldWriteLock factionGuard(factions.lock);
    WorldWriteLock regionGuard(regionListLock());
    if (!regions.containsRegion(regionIndex))
        return false;
    WorldRegion& region = regions.getRegion(regionIndex);
    // abandonSettlement comes last in the condition because it changes the registry. When it
    // refuses, the region has not been touched yet.
    if (region.settlementId <= 0 || !factions.settlements.contains(region.settlementId) ||
        !factions.abandonSettlement(region.settlementId))
        return false;
    region.settlementId = 0;
    region.value1 = -1;
    region.siteTile = -1;
    return true;
}
