// One region's local map, all its levels, for each of the core mod's sixteen biomes: a river across it
// east to west, a road north to south, its natural resources' locations, no special location of its
// own and no settlement. Such a region must take under half a second in the optimised build
// ("share_of_half_second" below 1). The baseline, measured in the same run, is laying the bare ground
// of one level; "ratio_to_ground" is the whole generation against it.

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
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "data/mods/ModLoader.h"
#include "data/world/WorldDatabase.h"
#include "data/locations/LocationDatabase.h"
#include "worldgen/AreaConnection.h"
#include "worldgen/Dungeons.h"
#include "worldgen/HillsAndCaverns.h"
#include "worldgen/LocalMapGenerator.h"

namespace {

constexpr std::array<int, 16> kLocalMapBiomes{1, 2, 3, 4, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18};
constexpr int kLocalMapRegion = 4;
constexpr double kHalfSecondMs = 500.0;

// The core mod loaded once into the benchmarks' working folder.
bool enterLocalMapFolder()
{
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
    std::vector<WorldRegion> regions(9);
    for (WorldRegion& region : regions)
        region.biome = biome;
    regions[kLocalMapRegion].riverEdges = "ew";
    regions[kLocalMapRegion].roadEdges = "ns";
    RegionMap::instance().installWorld(3, regions);
}

double groundBaselineMs(const ProceduralMapSettings& settings)
{
    const auto start = std::chrono::steady_clock::now();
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
    const int biome = kLocalMapBiomes[static_cast<std::size_t>(state.range(0))];
    Kelvane::RecordingGpuBackend gpu;
    Kelvane::ScopedGpuBackend scope(gpu);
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
    const ProceduralMapSettings settings = choices.front();
    installLocalMapWorld(biome);
    RegionMap& map = RegionMap::instance();

    double elapsed = 0.0;
    double ground = 0.0;
    std::uint64_t expansions = 0;
    std::uint64_t recomputations = 0;
    std::size_t entities = 0;
    int levels = 0;
    for (auto _ : state) {
        ground += groundBaselineMs(settings);
        Manager manager;
        manager.registerComponents();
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
    state.counters["ratio_to_ground"] = elapsed / ground;
    state.counters["share_of_half_second"] = elapsed / runs / kHalfSecondMs;
    map.clearLevelMaps();
    for (const char* name : {"", "errors.log"})
        Kelvane::getLogger(name)->set_level(spdlog::level::info);
}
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
    SpecialLocation location =
        LocationDatabase::instance().getSpecialLocation(dungeon ? "core_2_Drowned_Crypt" : "core_2_Troll_Hollow");
    if (location.biomes.empty()) {
        state.SkipWithError("the location is missing");
        return;
    }
    if (dungeon) {
        location.algorithm.size = 10;
        location.algorithm.rooms = 15;
    } else {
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
        LocalMapGenerator generator(1, kLocalMapRegion);
        LocalMap* surface = map.levelAt(0);
        const TileLayer floor = EntityDatabase::instance().makeTileEntry(settings.background);
        for (int x = 0; x < surface->width(); ++x)
            for (int y = 0; y < surface->height(); ++y)
                surface->pushLayer(floor, {x, y, 0});
        const auto start = std::chrono::steady_clock::now();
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

} // namespace
