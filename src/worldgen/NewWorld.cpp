#include "worldgen/NewWorld.h"

#include <chrono>
#include <thread>

#include "Kelvane/log/Logger.h"
#include "Kelvane/util/ModuleRandom.h"
#include "Kelvane/util/Random.h"
#include "core/WorldClock.h"
#include "core/WorldReset.h"
#include "core/maps/RegionMap.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/Manager.h"
#include "data/mods/ModLoader.h"
#include "data/world/WorldDatabase.h"
#include "platform/SteamAchievements.h"
#include "worldgen/FirstFamilies.h"
#include "worldgen/FirstSettlements.h"
#include "worldgen/RegionAreas.h"
#include "worldgen/RegionFeatures.h"
#include "worldgen/WorldSaving.h"
#include "worldgen/WorldSeed.h"

namespace {

constexpr int worldStartYear = 25;
constexpr int worldsStatistic = 1;

int settlementPicture(const Faction& settlement)
{
    const WorldDatabase::CulturePictures& pictures = WorldDatabase::instance().culturePictures.at(settlement.race);
    for (const auto& [image, level] : pictures)
        if (level == settlement.level)
            return image;
    return pictures.at(0).first;
}

void armHistory(NewWorld& world)
{
    WorldClock& clock = WorldClock::instance();
    clock.lastSimulatedYear = clock.year;
    clock.lastSimulatedDay = clock.day;
    HistorySimulationRunner& runner = world.historyRunner;
    runner.targetYear = clock.year;
    runner.targetDay = clock.day + 25;
    // The target lies ahead of the simulated date.
    runner.stopped = false;
}

} // namespace

NewWorld::NewWorld()
{
    historyRunner.advanceClock = true;
}

void chooseWorldTiles(WorldRegions& world)
{
    const WorldDatabase& database = WorldDatabase::instance();
    FactionRegistry& registry = FactionRegistry::instance();
    WorldReadLock guard(registry.lock);
    const FactionRegistry& factions = registry;
    for (WorldRegion& region : world.regions) {
        region.tileVariant = database.randomBaseTile(region.biome);
        region.riverTileVariant = database.riverTileImage(region.biome, region.riverEdges);
        if (region.settlementId > 0)
            region.siteTile = settlementPicture(factions.getSettlement(region.settlementId));
        if (region.riverEdges.empty())
            region.thirdTileVariant = database.randomOverlayTile(region.biome, false);
    }
}

void generateWorld(NewWorld& world)
{
    // A history task of the last world still waiting on the pool would run into this one and draw from
    // its engine: every task goes first.
    world.historyRunner.stopped = true;
    while (!world.historyRunner.finished())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    resetWorldState();
    world.savedFolder.clear();
    ModLoader::instance().loadMods(collectWorldMods());
    WorldClock::instance().year = worldStartYear;
    Kelvane::getLogger("mapgen.txt", true);

    // An empty box would give seed 1 and leave nothing to record.
    if (world.seedText.empty())
        world.seedText = generateSeedText();
    world.worldSeedText = world.seedText;
    Kelvane::seedRandom(static_cast<std::uint64_t>(seedFromText(world.seedText)));
    Kelvane::reseedModuleEngines();
    world.generator.run(world.worldPower, WorldDatabase::instance().settings, 0);
    world.mapScale = worldMapScale(world.worldPower);

    RegionMap& map = RegionMap::instance();
    map.installWorld(world.generator.size, world.generator.regions);
    map.worldSeed = static_cast<std::uint64_t>(seedFromText(world.seedText));
    // A new world starts on the world map: no region of the last world is current, so no region file of
    // it is written into this one.
    map.regionIndex = -1;
    map.currentLevel = {0, 0, 0};
    rollRegionFeatures();
    nameBiomeAreas();
    placeSeaports();
    placeFirstSettlements(map.worldRegions, world.settlementAmount, world.worldPower);
    chooseWorldTiles(map.worldRegions);
    createFirstFamilies(map.worldRegions, Manager::instance());
    computeRegionTransitions();
    world.generator.reset();

    countStatistic(worldsStatistic,
                   world.achievements ? *world.achievements : Kelvane::SteamAchievements::instance());
    armHistory(world);
}
