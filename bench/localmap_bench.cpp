// One region's local map, all its levels, for each of the core mod's sixteen biomes: a river across it
// east to west, a road north to south, its natural resources' locations, no special location of its
// own and no settlement. Such a region must take under half a second in the optimised build
// ("share_of_half_second" below 1). The baseline, measured in the same run, is laying the bare ground
// of one level; "ratio_to_ground" is the whole generation against it.
//
// Settlements on the same ground: a region settled by each founding race of the core mod, a
// settlement-kind location over three levels, and twenty buildings founded since a region was made
// placed on coming back.

#include <array>
#include <chrono>
#include <string>

#include <benchmark/benchmark.h>
#include <spdlog/logger.h>

#include "CoreDefinitions.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/map/PathFinding.h"
#include "Kelvane/render/GpuBackend.h"
#include "Kelvane/render/RecordingGpuBackend.h"
#include "core/WorldReset.h"
#include "core/maps/RegionMap.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/SettlementStart.h"
#include "data/manager/Manager.h"
#include "data/mods/ModLoader.h"
#include "data/world/RegionListLock.h"
#include "data/world/WorldDatabase.h"
#include "data/locations/LocationDatabase.h"
#include "worldgen/AreaConnection.h"
#include "worldgen/Dungeons.h"
#include "worldgen/HillsAndCaverns.h"
#include "worldgen/LocalMapGenerator.h"
#include "worldgen/LocationLevels.h"

namespace {

// Indexed by the benchmark's argument, not by biome number: argument 4 is biome 6, because 5 is
// not in the list. The range registered for BM_LocalMap must match the array's size.
constexpr std::array<int, 16> kLocalMapBiomes{1, 2, 3, 4, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18};
// The middle of a 3 x 3 world counted from 0: one full row of three, plus one.
constexpr int kLocalMapRegion = 4;
constexpr double kHalfSecondMs = 500.0;

// The core mod loaded once into the benchmarks' working folder.
bool enterLocalMapFolder()
{
    // The flag is kept between calls, so a successful load is reused by the later benchmarks,
    // while a failed one is tried again on the next call. Success means that the entity database
    // holds at least one definition.
    static bool loaded = false;
    if (loaded)
        return true;
    enterCoreModFolder();
    resetWorldState();
    ModLoader::instance().loadMods({"core_2"});
    loaded = !EntityDatabase::instance().definitions().empty();
    return loaded;
}

// A 3 x 3 world of the biome, the region in its middle.
void installLocalMapWorld(int biome)
{
    // All nine regions share the biome, so the middle one has neighbours of its own kind; it alone
    // gets a river and a road. This has to run before anything that looks up the middle region,
    // such as settleBenchRegion.
    std::vector<WorldRegion> regions(9);
    for (WorldRegion& region : regions)
        region.biome = biome;
    regions[kLocalMapRegion].riverEdges = "ew";
    regions[kLocalMapRegion].roadEdges = "ns";
    RegionMap::instance().installWorld(3, regions);
}

// The unit that the ratio_to_ground counters are measured in. The time covers building a
// generator, making the tile entry and pushing one ground layer on each tile of level 0.
double groundBaselineMs(const ProceduralMapSettings& settings)
{
    const auto start = std::chrono::steady_clock::now();
    // The generator is not used by name below, but it is built before level 0 is fetched, and that
    // pointer is used without a null check. Keep this order.
    LocalMapGenerator generator(1, kLocalMapRegion);
    LocalMap* surface = RegionMap::instance().levelAt(0);
    const TileLayer ground = EntityDatabase::instance().makeTileEntry(settings.background);
    for (int x = 0; x < surface->width(); ++x)
        for (int y = 0; y < surface->height(); ++y)
            surface->pushLayer(ground, {x, y, 0});
    benchmark::DoNotOptimize(surface);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_LocalMap(benchmark::State& state)
{
    // The argument picks the biome through the array, so it must stay within 0 to 15.
    const int biome = kLocalMapBiomes[static_cast<std::size_t>(state.range(0))];
    // Declared before the scope that refers to it, so that it is destroyed after it.
    Kelvane::RecordingGpuBackend gpu;
    Kelvane::ScopedGpuBackend scope(gpu);
    // Both loggers are turned off for the run, which keeps the cost of writing messages out of the
    // timings; they go back to info level at the end.
    for (const char* name : {"", "errors.log"})
        Kelvane::getLogger(name)->set_level(spdlog::level::off);
    if (!enterLocalMapFolder()) {
        state.SkipWithError("the core mod did not load");
        return;
    }
    const std::vector<ProceduralMapSettings>& choices = WorldDatabase::instance().getBiomeMapSettings(biome);
    if (choices.empty()) {
        state.SkipWithError("the biome has no procedural map");
        return;
    }
    // A copy of the biome's first map settings, taken after the check for an empty list, since
    // front() on an empty vector is undefined.
    const ProceduralMapSettings settings = choices.front();
    installLocalMapWorld(biome);
    RegionMap& map = RegionMap::instance();

    double elapsed = 0.0;
    double ground = 0.0;
    std::uint64_t expansions = 0;
    std::uint64_t recomputations = 0;
    std::size_t entities = 0;
    int levels = 0;
    // The framework's own time column also covers the baseline and the setting up of the manager.
    // The generation alone is in the "ms" counter, summed from the clock readings inside the loop.
    for (auto _ : state) {
        ground += groundBaselineMs(settings);
        // A new manager for each pass, so the entity count below belongs to a single generation.
        Manager manager;
        manager.registerComponents();
        // The search and area statistics are running totals, so one generation's share is the
        // difference between the readings before and after it. The variables are overwritten on
        // each pass and report the last one, unlike the summed times.
        const std::uint64_t expansionsBefore = Kelvane::levelSearchStats().expansions;
        const std::uint64_t areasBefore = areaRecomputations();
        const auto start = std::chrono::steady_clock::now();
        LocalMapGenerator generator(1, kLocalMapRegion);
        generator.generateRegion(manager, kLocalMapRegion, map.worldRegions.getRegion(kLocalMapRegion), settings);
        elapsed += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        expansions = Kelvane::levelSearchStats().expansions - expansionsBefore;
        recomputations = areaRecomputations() - areasBefore;
        entities = manager.entities.size();
        levels = 0;
        // A level exists where its slot holds a map; empty slots are null and add nothing.
        for (int slot = 0; slot < RegionMap::kSlotCount; ++slot)
            levels += map.levelInSlot(slot) != nullptr ? 1 : 0;
    }
    const double runs = static_cast<double>(state.iterations());
    state.SetLabel(settings.name);
    state.counters["ms"] = elapsed / runs;
    state.counters["entities"] = static_cast<double>(entities);
    state.counters["levels"] = levels;
    state.counters["path_expansions"] = static_cast<double>(expansions);
    state.counters["area_recomputations"] = static_cast<double>(recomputations);
    // Both sums cover the same number of passes, so they can be divided directly without taking
    // means first.
    state.counters["ratio_to_ground"] = elapsed / ground;
    // The mean over 500 ms: a generation of 250 ms gives 0.5.
    state.counters["share_of_half_second"] = elapsed / runs / kHalfSecondMs;
    // The region map is a singleton whose levels would otherwise stay loaded after this benchmark
    // ends.
    map.clearLevelMaps();
    for (const char* name : {"", "errors.log"})
        Kelvane::getLogger(name)->set_level(spdlog::level::info);
}
// DenseRange includes both ends, so this makes sixteen rows, one for each array entry. The fixed
// count of two passes makes "ms" the mean of two generations.
BENCHMARK(BM_LocalMap)->DenseRange(0, 15)->Unit(benchmark::kMillisecond)->Iterations(2);

// Row 0: a core cavern dug over three levels below ground; row 1: a core dungeon of size class 10 with
// fifteen rooms. Both on the ground of their location's first biome, against laying that ground.
void BM_LocalMapUnderground(benchmark::State& state)
{
    const bool dungeon = state.range(0) == 1;
    Kelvane::RecordingGpuBackend gpu;
    Kelvane::ScopedGpuBackend scope(gpu);
    for (const char* name : {"", "errors.log"})
        Kelvane::getLogger(name)->set_level(spdlog::level::off);
    if (!enterLocalMapFolder()) {
        state.SkipWithError("the core mod did not load");
        return;
    }
    // A local object, so the sizes set below apply to this run and are not written to the location
    // database.
    SpecialLocation location =
        LocationDatabase::instance().getSpecialLocation(dungeon ? "core_2_Drowned_Crypt" : "core_2_Troll_Hollow");
    // Without a biome there is no ground to choose, and begin() of the empty container could not
    // be dereferenced further down.
    if (location.biomes.empty()) {
        state.SkipWithError("the location is missing");
        return;
    }
    if (dungeon) {
        location.algorithm.size = 10;
        location.algorithm.rooms = 15;
    } else {
        // The level count is an offset from the starting level, not a number of levels: a start of
        // -1 and an offset of -2 reach levels -1, -2 and -3.
        location.algorithm.startingZLevel = -1;
        location.algorithm.zLevels = -2;
    }
    const int biome = *location.biomes.begin();
    const std::vector<ProceduralMapSettings>& choices = WorldDatabase::instance().getBiomeMapSettings(biome);
    if (choices.empty()) {
        state.SkipWithError("the biome has no procedural map");
        return;
    }
    const ProceduralMapSettings settings = choices.front();
    installLocalMapWorld(biome);
    RegionMap& map = RegionMap::instance();

    double elapsed = 0.0;
    double ground = 0.0;
    int width = 0;
    for (auto _ : state) {
        ground += groundBaselineMs(settings);
        Manager manager;
        manager.registerComponents();
        // The baseline pass above had its own generator, so the surface is prepared again here.
        // The ground is laid before the clock starts, which leaves just the digging or building in
        // the time.
        LocalMapGenerator generator(1, kLocalMapRegion);
        LocalMap* surface = map.levelAt(0);
        const TileLayer floor = EntityDatabase::instance().makeTileEntry(settings.background);
        for (int x = 0; x < surface->width(); ++x)
            for (int y = 0; y < surface->height(); ++y)
                surface->pushLayer(floor, {x, y, 0});
        const auto start = std::chrono::steady_clock::now();
        // Both builders return the rectangle of the location they made, and its width is reported
        // as a counter. The dungeon builder takes the generator's random engine, the cavern
        // builder the generator itself.
        const LocationRect rect =
            dungeon ? buildDungeon(generator.engine, manager, settings, location, kLocalMapRegion, "", -1)
                    : generateDeepCavern(generator, manager, settings, location, kLocalMapRegion, "");
        elapsed += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        width = rect.width;
    }
    const double runs = static_cast<double>(state.iterations());
    state.SetLabel(dungeon ? "dungeon" : "cavern");
    state.counters["ms"] = elapsed / runs;
    state.counters["width"] = width;
    state.counters["ratio_to_ground"] = elapsed / ground;
    map.clearLevelMaps();
    for (const char* name : {"", "errors.log"})
        Kelvane::getLogger(name)->set_level(spdlog::level::info);
}
BENCHMARK(BM_LocalMapUnderground)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(2);

// The founding races of the core mod, each on a biome it settles.
constexpr std::array<std::pair<const char*, int>, 3> kSettlingRaces{{{"0", 8}, {"1", 12}, {"2", 9}}};

// Called with off at the start of a settlement benchmark and with info at its end; it covers the
// same two loggers as the loops in the benchmarks above.
void silenceLocalMapLogs(spdlog::level::level_enum level)
{
    for (const char* name : {"", "errors.log"})
        Kelvane::getLogger(name)->set_level(level);
}

// A new settlement of the race in the middle region, its starting buildings registered unplaced; what
// an earlier run left there is forgotten.
void settleBenchRegion(const std::string& race, int level)
{
    BuildingRegistry& registry = BuildingRegistry::instance();
    FactionRegistry& factions = FactionRegistry::instance();
    // Three write locks are taken in the order factions, region list, buildings, and are held
    // until the function returns, so the whole change appears as one step to other threads. Code
    // that needs several of these locks should take them in the same order to avoid a deadlock.
    WorldWriteLock factionGuard(factions.lock);
    WorldWriteLock regionGuard(regionListLock());
    WorldWriteLock buildingGuard(registry.lock);
    // Buildings are removed while the result of getBuildingsAt is being walked, so that result has
    // to stay valid as the registry changes.
    for (const auto& [id, instance] : registry.getBuildingsAt(kLocalMapRegion))
        registry.removeBuilding(id);
    RegionMap& map = RegionMap::instance();
    Faction& settlement = factions.createSettlement("Benchholm", kLocalMapRegion, 100000, race);
    // The settlement is a reference to the created faction, so the level is set on the faction
    // itself and agrees with the level looked up in findSettlement below.
    settlement.level = level;
    map.worldRegions.getRegion(kLocalMapRegion).settlementId = settlement.id;
    // The list is copied after the settlement id is written, so the copy handed on already shows
    // the region as settled. What the call changes in the copy does not reach the region map.
    std::vector<WorldRegion> regions = map.worldRegions.regions;
    placeStartingBuildings(LocationDatabase::instance().findSettlement(race, level), settlement, regions);
}

// Counts the buildings registered in the region whose position differs from noPosition, the mark
// of one not yet placed. It takes the building lock for reading, so the caller must not hold that
// lock for writing.
int placedBenchBuildings()
{
    BuildingRegistry& registry = BuildingRegistry::instance();
    WorldReadLock guard(registry.lock);
    int placed = 0;
    for (const auto& [id, instance] : registry.getBuildingsAt(kLocalMapRegion))
        placed += instance.position != Kelvane::noPosition ? 1 : 0;
    return placed;
}

// Rows 0 to 2: a region settled by each founding race at level 2, generated whole.
void BM_LocalMapSettlement(benchmark::State& state)
{
    // Binds to the array entry, so the race id stays a plain C string here and becomes a
    // std::string when passed to settleBenchRegion.
    const auto& [race, biome] = kSettlingRaces[static_cast<std::size_t>(state.range(0))];
    Kelvane::RecordingGpuBackend gpu;
    Kelvane::ScopedGpuBackend scope(gpu);
    silenceLocalMapLogs(spdlog::level::off);
    if (!enterLocalMapFolder()) {
        state.SkipWithError("the core mod did not load");
        return;
    }
    const std::vector<ProceduralMapSettings>& choices = WorldDatabase::instance().getBiomeMapSettings(biome);
    if (choices.empty()) {
        state.SkipWithError("the biome has no procedural map");
        return;
    }
    const ProceduralMapSettings settings = choices.front();
    installLocalMapWorld(biome);
    RegionMap& map = RegionMap::instance();
    double elapsed = 0.0;
    double ground = 0.0;
    int placed = 0;
    for (auto _ : state) {
        // Settled anew on each pass, because the generation gives the buildings their positions;
        // without this, the second pass would not start from unplaced ones. It is done outside the
        // timed part.
        settleBenchRegion(race, 2);
        ground += groundBaselineMs(settings);
        Manager manager;
        manager.registerComponents();
        const auto start = std::chrono::steady_clock::now();
        LocalMapGenerator generator(1, kLocalMapRegion);
        generator.generateRegion(manager, kLocalMapRegion, map.worldRegions.getRegion(kLocalMapRegion), settings);
        elapsed += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // Read after the clock has stopped; the counter shows the last pass.
        placed = placedBenchBuildings();
    }
    state.SetLabel(CharacterDatabase::instance().getRaceById(race).name + " on " + settings.name);
    state.counters["ms"] = elapsed / static_cast<double>(state.iterations());
    state.counters["buildings_placed"] = placed;
    // Settling is in neither sum: the ratio compares generating the settled region with laying its
    // bare ground.
    state.counters["ratio_to_ground"] = elapsed / ground;
    map.clearLevelMaps();
    silenceLocalMapLogs(spdlog::level::info);
}
BENCHMARK(BM_LocalMapSettlement)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(2);

// A settlement-kind location of the core mod stretched over levels 0, -1 and -2, each with the
// location's scenario, laid out on grassland.
void BM_LocalMapSettlementLocation(benchmark::State& state)
{
    Kelvane::RecordingGpuBackend gpu;
    Kelvane::ScopedGpuBackend scope(gpu);
    silenceLocalMapLogs(spdlog::level::off);
    if (!enterLocalMapFolder()) {
        state.SkipWithError("the core mod did not load");
        return;
    }
    SpecialLocation location = LocationDatabase::instance().getSpecialLocation("core_2_Harbour");
    if (location.scenarios.empty()) {
        state.SkipWithError("the location is missing");
        return;
    }
    location.algorithm.startingZLevel = 0;
    location.algorithm.zLevels = -2;
    // Copied by value because the list is cleared on the next line, which would leave a reference
    // dangling.
    const LocationScenario first = location.scenarios.front();
    location.scenarios.clear();
    // Ends with three copies of the scenario that differ in their level: 0, -1 and -2. This has to
    // agree with the starting level and offset set above.
    for (int level = 0; level >= -2; --level) {
        location.scenarios.push_back(first);
        location.scenarios.back().zLevel = level;
    }
    const int biome = 8;
    const ProceduralMapSettings settings = WorldDatabase::instance().getBiomeMapSettings(biome).front();
    installLocalMapWorld(biome);
    RegionMap& map = RegionMap::instance();
    double elapsed = 0.0;
    double ground = 0.0;
    int levels = 0;
    for (auto _ : state) {
        ground += groundBaselineMs(settings);
        Manager manager;
        manager.registerComponents();
        // As in the underground rows, the ground is laid on level 0 before the clock starts, so
        // the time is that of buildLocationLevels alone.
        LocalMapGenerator generator(1, kLocalMapRegion);
        LocalMap* surface = map.levelAt(0);
        const TileLayer floor = EntityDatabase::instance().makeTileEntry(settings.background);
        for (int x = 0; x < surface->width(); ++x)
            for (int y = 0; y < surface->height(); ++y)
                surface->pushLayer(floor, {x, y, 0});
        RaceSettlement race;
        const auto start = std::chrono::steady_clock::now();
        buildLocationLevels(generator.engine, manager, settings, race, location, kLocalMapRegion, "", "e");
        elapsed += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        levels = 0;
        // Counts the occupied slots after the build, which shows in the results how many levels
        // the location really produced.
        for (int slot = 0; slot < RegionMap::kSlotCount; ++slot)
            levels += map.levelInSlot(slot) != nullptr ? 1 : 0;
    }
    state.SetLabel("3-level location");
    state.counters["ms"] = elapsed / static_cast<double>(state.iterations());
    state.counters["levels"] = levels;
    state.counters["ratio_to_ground"] = elapsed / ground;
    map.clearLevelMaps();
    silenceLocalMapLogs(spdlog::level::info);
}
BENCHMARK(BM_LocalMapSettlementLocation)->Unit(benchmark::kMillisecond)->Iterations(2);

// A Hearthfolk village's region made, then twenty buildings of the race founded since and placed on
// coming back; only the placing is timed.
void BM_LocalMapPendingBuildings(benchmark::State& state)
{
    // The row's label spells this number out as text, so change both together.
    constexpr int pending = 20;
    Kelvane::RecordingGpuBackend gpu;
    Kelvane::ScopedGpuBackend scope(gpu);
    silenceLocalMapLogs(spdlog::level::off);
    if (!enterLocalMapFolder()) {
        state.SkipWithError("the core mod did not load");
        return;
    }
    const auto& [race, biome] = kSettlingRaces[0];
    const ProceduralMapSettings settings = WorldDatabase::instance().getBiomeMapSettings(biome).front();
    std::vector<std::pair<std::string, std::string>> kinds; // building type, its map
    {
        // The inner block lets go of the read lock before the loop starts, where settleBenchRegion
        // takes the same lock for writing on this thread.
        BuildingRegistry& registry = BuildingRegistry::instance();
        WorldReadLock guard(registry.lock);
        // One entry for each pair of building type and map, so a type with three maps appears
        // three times and a type without maps is left out.
        for (const auto& [id, definition] : registry.definitions)
            if (definition.race == race)
                for (const std::string& mapName : registry.findBuildingMapsOfType(id))
                    kinds.emplace_back(id, mapName);
    }
    if (kinds.empty()) {
        state.SkipWithError("the race has no building maps");
        return;
    }
    installLocalMapWorld(biome);
    RegionMap& map = RegionMap::instance();
    double elapsed = 0.0;
    double ground = 0.0;
    int placed = 0;
    for (auto _ : state) {
        // Each pass starts from a newly settled and generated region, so the buildings added by
        // the pass before are removed first and do not pile up.
        settleBenchRegion(race, 1);
        Manager manager;
        manager.registerComponents();
        LocalMapGenerator generator(1, kLocalMapRegion);
        generator.generateRegion(manager, kLocalMapRegion, map.worldRegions.getRegion(kLocalMapRegion), settings);
        {
            BuildingRegistry& registry = BuildingRegistry::instance();
            // Held just for the registering and released at the end of the block, before the
            // placing and before placedBenchBuildings asks for the same lock.
            WorldWriteLock guard(registry.lock);
            for (int i = 0; i < pending; ++i) {
                // Goes round the list when there are fewer kinds than buildings: with 8 kinds,
                // building 19 takes kind 19 % 8 = 3. The list was checked for being empty earlier,
                // so the remainder is defined.
                const auto& [type, mapName] = kinds[static_cast<std::size_t>(i) % kinds.size()];
                registry.registerBuilding(registry.createBuilding(type), mapName, kLocalMapRegion, {});
            }
        }
        ground += groundBaselineMs(settings);
        const auto start = std::chrono::steady_clock::now();
        manager.placePendingBuildings(kLocalMapRegion, map.worldRegions.getRegion(kLocalMapRegion), settings);
        elapsed += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // Counts all placed buildings of the region, the settlement's starting ones as well as
        // those added above, so the figure is not limited to twenty.
        placed = placedBenchBuildings();
    }
    state.SetLabel("20 pending buildings");
    state.counters["ms"] = elapsed / static_cast<double>(state.iterations());
    state.counters["buildings_placed"] = placed;
    state.counters["ratio_to_ground"] = elapsed / ground;
    map.clearLevelMaps();
    silenceLocalMapLogs(spdlog::level::info);
}
BENCHMARK(BM_LocalMapPendingBuildings)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
