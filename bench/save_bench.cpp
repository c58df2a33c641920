// A full save of a mid-game world (5 full levels, 20,000 entities with items, the world-level files)
// as one occasion, beside writing the very same bytes raw, one synced file each, in the same run:
// "ratio" = save time over raw time, wanted at most 3. Both wait for the disk (every file is synced),
// so the ratio moves with its speed; "cpu_ms" is the save's own work.
//
// Loading that world back (the world files on the pool, the persons, the player, the region) beside
// reading the same files' bytes: "ratio" = load time over read time, wanted at most 8 ("of_target").
// "world_ms", "entities_ms", "player_ms" and "region_ms" split the load by reader. The first load and read of the
// run take their memory fresh from the system and a few runs pass before either settles: they are
// shown apart ("first_ms", "first_read_ms", "first_ratio"), and enough runs are made that they weigh
// little in the means.

#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "Kelvane/app/ThreadPool.h"
#include "Kelvane/io/Files.h"
#include "components/AbilityUser.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Armor.h"
#include "components/Craftable.h"
#include "components/Durability.h"
#include "components/ExperienceGainer.h"
#include "components/Fighter.h"
#include "components/Glyph.h"
#include "components/Humanoid.h"
#include "components/Relations.h"
#include "components/Sight.h"
#include "components/Skills.h"
#include "components/Stamina.h"
#include "components/Statistics.h"
#include "components/Value.h"
#include "components/Weight.h"
#include "components/ComponentType.h"
#include "components/Equipment.h"
#include "components/Health.h"
#include "components/Item.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "components/Position2D.h"
#include "core/WorldClock.h"
#include "core/WorldReset.h"
#include "core/maps/RegionMap.h"
#include "core/save/SaveGameIO.h"
#include "data/entities/TileLayer.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"

namespace savebench {

namespace fs = std::filesystem;

constexpr int kRegion = 12;
// 4,000 creatures with four items each: 20,000 entities.
constexpr int kItemsEach = 4;
constexpr int kRegionActors = 3000;
constexpr int kPersons = 1000;
// A load may take this many times the raw read of its bytes.
constexpr double kLoadTargetRatio = 8.0;

double wallMilliseconds()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The save's own work, without the waits for the disk: of the calling thread, or of every thread
// for a file written in parts on the pool.
double cpuMilliseconds(clockid_t clock = CLOCK_THREAD_CPUTIME_ID)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

int namedEntity(Manager& manager, const std::string& definition)
{
    const int id = manager.createEntity();
    manager.addComponent(id, Name(definition, definition, "", "", ""));
    return id;
}

int creatureWithItems(Manager& manager, int index)
{
    const int creature = namedEntity(manager, "bandit");
    manager.addComponent(creature, Position2D({index % 192, (index / 192) % 192, 0}, kRegion));
    manager.addComponent(creature, Health{});
    Equipment& equipment = manager.getOrAdd<Equipment>(creature);
    for (int i = 0; i < kItemsEach; ++i) {
        const int item = namedEntity(manager, "dagger");
        manager.addComponent(item, Item{});
        manager.getComponent<Item>(item).rarity = 1 + i;
        equipment.backpack[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(item);
    }
    return creature;
}

void fillMidGameWorld(Manager& manager, RegionMap& map)
{
    resetWorldState();
    for (int type = 1; type <= kComponentTypeCount; ++type)
        MessageDatabase::instance().componentTypeNames[type] = fmt::format("c{}", type);
    map.worldFolderName = "Bench";
    map.regionIndex = kRegion;
    map.worldRegions.name = "Bench";
    // Four by four: the player's region 12 lies inside, as a load requires.
    map.worldRegions.size = 4;
    map.worldRegions.regions.resize(16);
    for (int z = 0; z > -5; --z) {
        LocalMap level;
        level.name = "level";
        // Named as the core mod's grounds are: names past the strings' own room are copied with an
        // allocation, which short names would hide.
        const char* const groundName = z == 0 ? "core_2_Dry_Grass" : "core_2_Cave_Floor";
        const char* const coverName = z == 0 ? "core_2_Wildflowers" : "core_2_Rock_Wall";
        for (int x = 0; x < LocalMap::kLevelSide; ++x)
            for (int y = 0; y < LocalMap::kLevelSide; ++y) {
                TileLayer ground;
                ground.name = groundName;
                level.pushLayer(ground, {x, y, 0});
                if ((x + y) % 3 == 0) {
                    TileLayer cover;
                    cover.name = coverName;
                    level.pushLayer(cover, {x, y, 0});
                }
            }
        map.setLevelMap(level, {0, 0, z});
    }
    for (int i = 0; i < kRegionActors; ++i)
        manager.addComponent(creatureWithItems(manager, i), Actor{});
    for (int i = 0; i < kPersons; ++i)
        manager.addComponent(creatureWithItems(manager, i), Persona{});
    playerEntityId = creatureWithItems(manager, 0);
    FactionRegistry& factions = FactionRegistry::instance();
    WorldWriteLock guard(factions.lock);
    for (int i = 0; i < 40; ++i)
        factions.createSettlement("Town " + std::to_string(i), i, 300, "human");
}

void writeRaw(const std::string& path, const std::string& text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
        ::fsync(fd) != 0)
        std::abort();
    ::close(fd);
}

std::map<std::string, std::string> filesUnder(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) {
            std::string text;
            Kelvane::readFile(entry.path().string(), text);
            files[fs::relative(entry.path(), folder).string()] = std::move(text);
        }
    return files;
}

void BM_FullSaveOfAMidGameWorld(benchmark::State& state)
{
    Manager& manager = Manager::instance();
    RegionMap& map = RegionMap::instance();
    fillMidGameWorld(manager, map);
    const fs::path root = fs::temp_directory_path() / ("save_bench_" + std::to_string(::getpid()));
    fs::create_directories(root / "saves" / "Bench" / "regions");
    fs::create_directories(root / "raw" / "regions");
    SaveGameIO io;
    io.savesFolder = (root / "saves").string();

    double saveMs = 0.0;
    double saveCpuMs = 0.0;
    double rawMs = 0.0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        double start = wallMilliseconds();
        const double cpuStart = cpuMilliseconds();
        SaveTransaction occasion(io.worldFolderPath("Bench"));
        io.saveWorldFiles(manager, map, WorldClock::instance(), FactionRegistry::instance(), "", occasion);
        io.saveRegionMap(manager, map, false, occasion);
        io.savePlayer(manager, occasion);
        io.saveActors(manager, occasion);
        if (!occasion.commit())
            state.SkipWithError("the save failed");
        saveMs += wallMilliseconds() - start;
        saveCpuMs += cpuMilliseconds() - cpuStart;

        state.PauseTiming();
        const auto files = filesUnder(root / "saves" / "Bench");
        state.ResumeTiming();
        start = wallMilliseconds();
        bytes = 0;
        for (const auto& [name, text] : files) {
            writeRaw((root / "raw" / name).string(), text);
            bytes += text.size();
        }
        rawMs += wallMilliseconds() - start;
    }
    fs::remove_all(root);
    resetWorldState();
    const double runs = static_cast<double>(state.iterations());
    state.counters["ms"] = saveMs / runs;
    state.counters["cpu_ms"] = saveCpuMs / runs;
    state.counters["raw_ms"] = rawMs / runs;
    state.counters["ratio"] = saveMs / rawMs;
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

BENCHMARK(BM_FullSaveOfAMidGameWorld)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadOfAMidGameWorld(benchmark::State& state)
{
    Manager& manager = Manager::instance();
    RegionMap& map = RegionMap::instance();
    fillMidGameWorld(manager, map);
    const fs::path root = fs::temp_directory_path() / ("load_bench_" + std::to_string(::getpid()));
    fs::create_directories(root / "saves" / "Bench" / "regions");
    SaveGameIO io;
    io.savesFolder = (root / "saves").string();
    {
        SaveTransaction occasion(io.worldFolderPath("Bench"));
        io.saveWorldFiles(manager, map, WorldClock::instance(), FactionRegistry::instance(), "", occasion);
        io.saveRegionMap(manager, map, false, occasion);
        io.savePlayer(manager, occasion);
        io.saveActors(manager, occasion);
        if (!occasion.commit())
            state.SkipWithError("the save failed");
    }
    // The program starts its pool with the process, long before a world is loaded: its threads'
    // start-up is no part of a load.
    Kelvane::globalThreadPool();
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(root / "saves" / "Bench"))
        if (entry.is_regular_file())
            paths.push_back(entry.path().string());

    double loadMs = 0.0;
    // Where the load's time goes, and the first load of the run, which takes its memory fresh from the system.
    double phaseMs[4] = {};
    double firstMs = -1.0;
    double firstReadMs = -1.0;
    double readMs = 0.0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetWorldState();
        map.worldFolderName = "Bench";
        state.ResumeTiming();
        double start = wallMilliseconds();
        bool whole = io.loadWorld();
        const double t1 = wallMilliseconds();
        whole = io.loadEntities() && whole;
        const double t2 = wallMilliseconds();
        whole = io.loadPlayer(manager) && whole;
        const double t3 = wallMilliseconds();
        whole = io.loadRegionMap(manager, map) && whole;
        const double t4 = wallMilliseconds();
        loadMs += t4 - start;
        phaseMs[0] += t1 - start;
        phaseMs[1] += t2 - t1;
        phaseMs[2] += t3 - t2;
        phaseMs[3] += t4 - t3;
        if (firstMs < 0)
            firstMs = t4 - start;
        if (!whole) {
            state.SkipWithError("the world did not load whole");
            break;
        }

        start = wallMilliseconds();
        bytes = 0;
        for (const std::string& path : paths) {
            std::string text;
            Kelvane::readFile(path, text);
            bytes += text.size();
            benchmark::DoNotOptimize(text.data());
        }
        readMs += wallMilliseconds() - start;
        if (firstReadMs < 0)
            firstReadMs = wallMilliseconds() - start;
    }
    fs::remove_all(root);
    resetWorldState();
    state.counters["ms"] = loadMs / static_cast<double>(state.iterations());
    state.counters["read_ms"] = readMs / static_cast<double>(state.iterations());
    state.counters["ratio"] = loadMs / readMs;
    state.counters["of_target"] = loadMs / readMs / kLoadTargetRatio;
    state.counters["first_ms"] = firstMs;
    state.counters["first_read_ms"] = firstReadMs;
    state.counters["first_ratio"] = firstMs / firstReadMs;
    state.counters["world_ms"] = phaseMs[0] / static_cast<double>(state.iterations());
    state.counters["entities_ms"] = phaseMs[1] / static_cast<double>(state.iterations());
    state.counters["player_ms"] = phaseMs[2] / static_cast<double>(state.iterations());
    state.counters["region_ms"] = phaseMs[3] / static_cast<double>(state.iterations());
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

BENCHMARK(BM_LoadOfAMidGameWorld)->Unit(benchmark::kMillisecond)->Iterations(30);

// The actors file alone, of people as a game has them (a score of components each, and crafted
// things in their packs), saved again and again with nothing changed between saves: what an autosave
// of a long game mostly does. "cpu_ms" is one save's own work.
void BM_ActorsSaveOfUnchangedPeople(benchmark::State& state)
{
    resetWorldState();
    Skills::setKnownSkillIds({"Athletics", "Crafting", "Cooking", "Fishing", "Herbalism", "Mining",
                              "Smithing", "Swords", "Axes", "Bows", "Trading", "Woodcutting"});
    Manager& manager = Manager::instance();
    RegionMap::instance().worldFolderName = "Bench";
    for (int type = 1; type <= kComponentTypeCount; ++type)
        MessageDatabase::instance().componentTypeNames[type] = fmt::format("c{}", type);
    for (int i = 0; i < kPersons * 4; ++i) {
        const int person = creatureWithItems(manager, i);
        manager.addComponent(person, Persona{});
        manager.addComponent(person, AbilityUser{});
        manager.addComponent(person, ArtificialIntelligence{});
        manager.addComponent(person, ExperienceGainer{});
        manager.addComponent(person, Fighter{});
        manager.addComponent(person, Glyph{});
        manager.addComponent(person, Humanoid{});
        manager.addComponent(person, Relations{});
        manager.addComponent(person, Sight{});
        manager.addComponent(person, Skills{});
        manager.addComponent(person, Stamina{});
        manager.addComponent(person, Statistics{});
        for (std::uint32_t item : manager.getComponent<Equipment>(person).backpack) {
            if (item == 0)
                continue;
            const int id = static_cast<int>(item);
            Craftable craftable;
            craftable.ingredients = {{"core_2_Iron_Bar", 2}, {"core_2_Oak_Log", 1}};
            manager.addComponent(id, craftable);
            manager.addComponent(id, Armor{});
            manager.addComponent(id, Durability{});
            manager.addComponent(id, Value{});
            manager.addComponent(id, Weight{});
        }
    }
    const fs::path root = fs::temp_directory_path() / ("actors_bench_" + std::to_string(::getpid()));
    fs::create_directories(root / "saves" / "Bench" / "regions");
    SaveGameIO io;
    io.savesFolder = (root / "saves").string();

    const auto save = [&] {
        SaveTransaction occasion(io.worldFolderPath("Bench"));
        io.saveActors(manager, occasion);
        if (!occasion.commit())
            state.SkipWithError("the save failed");
    };
    // The first save writes every block; the ones timed find them all kept.
    save();
    double cpuMs = 0.0;
    for (auto _ : state) {
        const double cpuStart = cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
        save();
        cpuMs += cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
    }
    fs::remove_all(root);
    resetWorldState();
    state.counters["cpu_ms"] = cpuMs / static_cast<double>(state.iterations());
}

BENCHMARK(BM_ActorsSaveOfUnchangedPeople)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace savebench
