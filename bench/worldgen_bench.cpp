// A world map from the alphabet's seed at sides 65, 129 and 257. Each size may cost at most 4.5 times
// the one before it per run (a run is linear in the cells, which grow four times), and the largest may
// peak at no more than 100 MB. Each row's label is the world's hash, which the world generator's test
// holds fixed.
//
// The world record's "world.sav" text is written and read at sides 129 and 257 (about 6 MB); the larger
// may cost at most 4.5 times the smaller in each direction.
//
// A whole new world from the core mod, as the world generation screen makes it (mods loaded, world map,
// regions, first settlements with their states, families and people), at sides 129 and 257 and
// settlement amounts 1 and 4; at each amount the larger side may cost at most 4.5 times the smaller.

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <spdlog/logger.h>

#include "CoreDefinitions.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/render/GpuBackend.h"
#include "Kelvane/render/RecordingGpuBackend.h"
#include "Kelvane/util/Random.h"
#include "components/Persona.h"
#include "core/WorldReset.h"
#include "core/maps/WorldRegions.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/Manager.h"
#include "worldgen/NewWorld.h"
#include "worldgen/WorldGenerator.h"
#include "worldgen/WorldHash.h"

namespace {

constexpr std::uint64_t worldBenchSeed = 362880;

constexpr std::array<const char*, WorldGenerator::stageCount> worldStageNames{
    "ms_diamond_square", "ms_plate_seeding", "ms_plate_growth", "ms_smoothing", "ms_stress", "ms_sea_level",
    "ms_small_waters",   "ms_climate",       "ms_rain",         "ms_rivers",    "ms_biomes", "ms_regions"};

// Milliseconds per run of the last case of each power, for the next power's ratio.
std::map<std::int64_t, double>& worldRunTimes()
{
    static std::map<std::int64_t, double> times;
    return times;
}

// The kernel's peak resident size is set back to the current size, so each case measures its own peak.
void resetPeakMemory()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

double peakMemoryMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kilobytes = 0.0;
            status >> kilobytes;
            return kilobytes / 1024.0;
        }
        std::getline(status, key);
    }
    return 0.0;
}

void runWorldMap(benchmark::State& state, bool detailedLog)
{
    const auto power = static_cast<std::int32_t>(state.range(0));
    // The new-world pipeline logs to "mapgen.txt"; a detailed log holds two lines per cell of every rain
    // walk.
    auto log = Kelvane::getLogger("mapgen.txt");
    log->set_level(detailedLog ? spdlog::level::debug : spdlog::level::off);
    WorldGenerator generator;
    resetPeakMemory();
    std::int32_t runs = 0;
    std::array<double, WorldGenerator::stageCount> stageTimes{};
    double elapsed = 0.0;
    for (auto _ : state) {
        Kelvane::seedRandom(worldBenchSeed);
        const auto start = std::chrono::steady_clock::now();
        generator.run(power, WorldSettings{}, 0);
        elapsed +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        runs += generator.runs;
        for (std::size_t s = 0; s < stageTimes.size(); ++s)
            stageTimes[s] += generator.stageTimes[s];
    }
    log->flush();
    const double perRun = elapsed / runs;
    state.counters["attempts"] = static_cast<double>(generator.runs);
    state.counters["ms_per_attempt"] = perRun;
    state.counters["peak_MB"] = peakMemoryMegabytes();
    for (std::size_t s = 0; s < stageTimes.size(); ++s)
        state.counters[worldStageNames[s]] = stageTimes[s] / runs;
    if (!detailedLog) {
        const auto previous = worldRunTimes().find(power - 1);
        if (previous != worldRunTimes().end())
            state.counters["ratio_to_previous_size"] = perRun / previous->second;
        worldRunTimes()[power] = perRun;
    }
    state.SetLabel(fmt::format("hash 0x{:016x}", worldHash(generator)));
    log->set_level(spdlog::level::info);
}

void BM_WorldMap(benchmark::State& state)
{
    runWorldMap(state, false);
}
BENCHMARK(BM_WorldMap)->Arg(6)->Arg(7)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WorldMapWithDetailedLog(benchmark::State& state)
{
    runWorldMap(state, true);
}
BENCHMARK(BM_WorldMapWithDetailedLog)->Arg(6)->Unit(benchmark::kMillisecond)->Iterations(1);

// A record as a settled world holds it: area names, rivers, a few features, the odd transition and
// special location; about 90 characters a region.
WorldRegions benchWorldRecord(std::int32_t power)
{
    WorldRegions world;
    world.name = "Bench World";
    world.size = (1 << power) + 1;
    std::mt19937_64 engine(static_cast<std::uint64_t>(power));
    const auto below = [&](std::uint64_t n) { return static_cast<std::int32_t>(engine() % n); };
    const auto fraction = [&] { return static_cast<double>(engine() >> 11) * 0x1p-53; };
    const std::array<const char*, 4> names{"Ash Vale", "Grey Moor", "Oak Reach", "Fen Hold"};
    const std::array<const char*, 4> features{"wood", "stone", "berries", "iron_ore"};
    world.regions.resize(static_cast<std::size_t>(world.size) * static_cast<std::size_t>(world.size));
    for (WorldRegion& region : world.regions) {
        region.biome = 1 + below(18);
        region.name = names[static_cast<std::size_t>(below(names.size()))];
        region.moisture = fraction();
        region.temperature = fraction();
        region.height = fraction();
        region.latitude = below(181) - 90;
        if (below(5) == 0) {
            region.riverDirection = {1, 0};
            region.riverEdges = "ew";
        }
        for (std::int32_t n = below(3); n > 0; --n)
            region.features.entries.push_back(
                {features[static_cast<std::size_t>(below(features.size()))], 1 + below(3), 0, false, 0});
        region.tileVariant = below(40);
        if (below(3) == 0)
            region.transitions.push_back(
                {below(45), Kelvane::Color(below(256), below(256), below(256), 255)});
        if (below(50) == 0) {
            region.specialLocation = "harbour";
            region.siteTile = 71;
        }
    }
    return world;
}

// Milliseconds per pass at side 129, writing and reading, for the larger side's ratio.
std::map<bool, double>& worldSaveBaseline()
{
    static std::map<bool, double> times;
    return times;
}

void runWorldSave(benchmark::State& state, bool reading)
{
    const auto power = static_cast<std::int32_t>(state.range(0));
    const WorldRegions record = benchWorldRecord(power);
    const std::string text = record.serialize();
    WorldRegions read;
    read.deserialize(text);
    if (read.serialize() != text) {
        state.SkipWithError("the record does not read back as written");
        return;
    }
    double elapsed = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (reading) {
            WorldRegions again;
            again.deserialize(text);
            benchmark::DoNotOptimize(again.regions.data());
        } else {
            const std::string written = record.serialize();
            benchmark::DoNotOptimize(written.data());
        }
        elapsed +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    const double perPass = elapsed / static_cast<double>(state.iterations());
    state.counters["text_MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["ms_per_pass"] = perPass;
    if (power == 7)
        worldSaveBaseline()[reading] = perPass;
    else if (const auto baseline = worldSaveBaseline().find(reading); baseline != worldSaveBaseline().end())
        state.counters["ratio_to_side_129"] = perPass / baseline->second;
}

void BM_WorldSaveWrite(benchmark::State& state)
{
    runWorldSave(state, false);
}
BENCHMARK(BM_WorldSaveWrite)->Arg(7)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_WorldSaveRead(benchmark::State& state)
{
    runWorldSave(state, true);
}
BENCHMARK(BM_WorldSaveRead)->Arg(7)->Arg(8)->Unit(benchmark::kMillisecond);

// Milliseconds per world at side 129, by settlement amount.
std::map<std::int64_t, double>& newWorldBaseline()
{
    static std::map<std::int64_t, double> times;
    return times;
}

void BM_NewWorld(benchmark::State& state)
{
    const auto power = static_cast<int>(state.range(0));
    const auto amount = static_cast<int>(state.range(1));
    Kelvane::RecordingGpuBackend gpu;
    Kelvane::ScopedGpuBackend scope(gpu);
    enterCoreModFolder();
    for (const char* name : {"", "mapgen.txt", "errors.log"})
        Kelvane::getLogger(name)->set_level(spdlog::level::off);

    NewWorld world;
    world.seedText = "abcdefghi";
    world.worldPower = power;
    world.settlementAmount = amount;
    double elapsed = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        generateWorld(world);
        elapsed += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    const double perWorld = elapsed / static_cast<double>(state.iterations());
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldReadLock guard(factions.lock);
        state.counters["settlements"] = static_cast<double>(factions.settlements.size());
        state.counters["families"] = static_cast<double>(factions.families.size());
    }
    state.counters["people"] =
        static_cast<double>(Manager::instance().getEntities(Kelvane::componentTypeId<Persona>).size());
    state.counters["entities"] = static_cast<double>(Manager::instance().entityCounter - 1);
    state.counters["ms_per_world"] = perWorld;
    if (power == 7)
        newWorldBaseline()[amount] = perWorld;
    else if (const auto baseline = newWorldBaseline().find(amount); baseline != newWorldBaseline().end())
        state.counters["ratio_to_side_129"] = perWorld / baseline->second;
    resetWorldState();
    for (const char* name : {"", "mapgen.txt", "errors.log"})
        Kelvane::getLogger(name)->set_level(spdlog::level::info);
}
BENCHMARK(BM_NewWorld)
    ->Args({7, 1})
    ->Args({8, 1})
    ->Args({7, 4})
    ->Args({8, 4})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace
