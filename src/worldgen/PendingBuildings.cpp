// Buildings a settlement founded since its region's map was made, placed when the player comes back.

#include <set>

#include "core/maps/RegionMap.h"
#include "data/character/CharacterDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/Manager.h"
#include "data/world/ProceduralMapSettings.h"
#include "data/world/WorldRegion.h"
#include "worldgen/AreaConnection.h"
#include "worldgen/CarvedPassages.h"
#include "worldgen/LevelStairs.h"
#include "worldgen/LocalMapGenerator.h"
#include "worldgen/LocationTable.h"
#include "worldgen/PlacementRecords.h"
#include "worldgen/SettlementLayout.h"
#include "worldgen/TerrainSteps.h"

namespace {

constexpr int kPendingAreaSide = 64;

} // namespace

void Manager::placePendingBuildings(int regionIndex, const WorldRegion& region,
                                    const ProceduralMapSettings& settings)
{
    if (region.settlementId <= 0)
        return;
    std::map<unsigned, BuildingInstance> instances;
    {
        BuildingRegistry& registry = BuildingRegistry::instance();
        WorldReadLock guard(registry.lock);
        instances = registry.getBuildingsAt(regionIndex);
    }
    unsigned firstPending = 0;
    for (const auto& [id, instance] : instances)
        if (instance.position == Kelvane::noPosition) {
            firstPending = id;
            break;
        }
    if (firstPending == 0)
        return;

    Faction settlement;
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldReadLock guard(factions.lock);
        settlement = std::as_const(factions).getSettlement(region.settlementId);
    }
    BuildingInstance centre;
    BuildingMap centreMap(kPendingAreaSide, kPendingAreaSide);
    if (const auto found = instances.find(settlement.centreBuilding); found != instances.end()) {
        centre = found->second;
        BuildingRegistry& registry = BuildingRegistry::instance();
        WorldReadLock guard(registry.lock);
        if (registry.hasBuildingMap(centre.mapName))
            centreMap = fittedToCells(registry.getBuildingMap(centre.mapName));
    }
    const RaceSettlement race = CharacterDatabase::instance().getRaceById(settlement.race).settlement;
    BuildingInstance area;
    if (settlement.sideBuilding != 0) {
        const auto found = instances.find(settlement.sideBuilding);
        if (found == instances.end() || found->second.position == Kelvane::noPosition)
            return;
        area = found->second;
    }
    // The buildings stand around the centre as it was placed: its middle is the settlement's anchor.
    if (centre.position == Kelvane::noPosition)
        return;
    const Kelvane::GridPosition anchor{centre.position.x + centreMap.width / 2,
                                       centre.position.y + centreMap.height / 2, centre.position.z};

    RegionMap& map = RegionMap::instance();
    // Seeded by what is new, so each wave of buildings draws afresh yet follows from the world's seed.
    std::mt19937_64 engine(localMapSeed(map.worldSeed, regionIndex) + firstPending);
    const std::string seaEdges = waterEdgeLetters(map.worldRegions, regionIndex);
    // The levels have been played on, where what can be entered may change without a tile write: the
    // roads, which read only the tiles written since, start from a reading of every tile.
    recomputeLevelAreas(*this);
    placeSettlementBuildings(engine, *this, settings, instances, centreMap, anchor, centre, regionIndex, race,
                             area, seaEdges);
    {
        BuildingRegistry& registry = BuildingRegistry::instance();
        WorldWriteLock guard(registry.lock);
        registry.mergeBuildings(instances);
    }
    recomputeLevelAreas(*this);
    if ((!race.areaBackgroundId.empty() && area.id != 0) || race.insideHill)
        carvePassages(engine, *this, race, instances, centre, settings, regionIndex, LocationAlgorithm{});
    linkSettlementLevels(engine, *this, settings, race, regionIndex, instances, area.footprint,
                         centre.footprint);
    std::set<int> connected;
    for (int slot = 0; slot < RegionMap::kSlotCount; ++slot)
        if (map.levelInSlot(slot) != nullptr && connected.insert(map.levelKey(slot).z).second)
            connectLevelAreas(engine, *this, settings, map.levelKey(slot).z, regionIndex, race.carvables,
                              race.nonCarvables, false);
    map.computeCoveredTiles();
}

void Manager::refreshRegionSettlement(int regionIndex, const WorldRegion& region,
                                      const ProceduralMapSettings& settings)
{
    placePendingBuildings(regionIndex, region, settings);
}
