// Fuzzes the history on what a save hands it: a small world made from the core mod and run for half a
// year is put back before every input, one of its six history files is replaced by the input's text
// (the first byte picks the file) and, when the reader takes it, one day of every simulator runs on
// the result. Nothing may crash or wake a sanitizer; a simulator that fails is logged by the runner as
// the game logs it. With TOLVREN_HISTORY_SEEDS set, the world's own six files are written there first
// as seeds.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include <spdlog/spdlog.h>

#include "Kelvane/app/ThreadPool.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/render/GpuBackend.h"
#include "Kelvane/render/RecordingGpuBackend.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/ModuleRandom.h"
#include "Kelvane/util/Random.h"
#include "SourceTree.h"
#include "components/Name.h"
#include "core/WorldClock.h"
#include "core/WorldHistoryFiles.h"
#include "core/WorldReset.h"
#include "data/assets/AssetRegistry.h"
#include "data/history/HistoryLog.h"
#include "data/manager/Manager.h"
#include "history/HistorySimulationRunner.h"
#include "worldgen/NewWorld.h"

namespace {

namespace fs = std::filesystem;

// The world's state as its files keep it, and every entity's save text.
struct HistorySnapshot
{
    std::map<std::string, std::string> files;
    std::string entities;
    int entityCounter = 1;
};

HistorySnapshot takeSnapshot()
{
    HistorySnapshot snapshot;
    for (const WorldStateHolder& holder : worldStateHolders())
        if (!holder.file.empty() && holder.write)
            snapshot.files[holder.file] = holder.write();
    Manager& manager = Manager::instance();
    std::shared_lock lock(manager.mutex);
    std::vector<int> entities = manager.getEntities(Kelvane::componentTypeId<Name>);
    std::sort(entities.begin(), entities.end());
    for (const int entity : entities)
        manager.serializeEntity(snapshot.entities, entity);
    snapshot.entityCounter = manager.entityCounter;
    return snapshot;
}

void putBack(const HistorySnapshot& snapshot)
{
    resetWorldState();
    for (const WorldStateHolder& holder : worldStateHolders())
        if (const auto kept = snapshot.files.find(holder.file); kept != snapshot.files.end() && holder.read)
            holder.read(kept->second);
    Manager& manager = Manager::instance();
    std::unique_lock lock(manager.mutex);
    manager.readEntityBlocks(snapshot.entities, "actors.sav");
    manager.entityCounter = std::max(manager.entityCounter, snapshot.entityCounter);
}

struct FuzzHistory
{
    HistorySnapshot snapshot;
    Kelvane::ThreadPool pool{1};
    // One day a run, as the world map's.
    HistorySimulationRunner runner{1.0f, pool};
    // Whether the last input changed the world. A refused file leaves its registry as it was (the
    // readers' own target checks that), and putting the people back takes most of an input's time.
    bool changed = false;
};

FuzzHistory& fuzzHistory()
{
    // Never destroyed: its clean-up would run after the threads' own storage has gone.
    static FuzzHistory* fuzz = [] {
        const fs::path root = fs::temp_directory_path() / ("history_day_fuzz_" + std::to_string(::getpid()));
        fs::create_directories(root / "data" / "mods");
        fs::create_directory_symlink(sourceRoot() / "data" / "mods" / "core_2", root / "data" / "mods" / "core_2");
        fs::create_directory_symlink(sourceRoot() / "data" / "Assets", root / "Assets");
        fs::current_path(root);
        static const fs::path removedAtExit = root;
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(removedAtExit, ignored);
        });
        // Thousands of broken histories: their log lines would take most of the time.
        Kelvane::getLogger("errors.log");
        Kelvane::getLogger("mapgen.txt");
        settlementsLog();
        spdlog::set_level(spdlog::level::off);
        static Kelvane::RecordingGpuBackend gpu;
        static Kelvane::ScopedGpuBackend scope(gpu);
        AssetRegistry::instance().setCursorLoader(
            [](AssetRegistry::CursorTable&, std::int32_t, const std::string&, int, int) {});
        GlobalSettings::instance().mods = {"core_2"};

        auto* made = new FuzzHistory();
        static NewWorld world;
        world.seedText = "fuzzed history";
        world.worldPower = 5;
        world.settlementAmount = 1;
        generateWorld(world);
        world.historyRunner.stopped = true;
        HistorySimulationRunner runner(1.0f, made->pool);
        runner.advanceClock = true;
        WorldClock& clock = WorldClock::instance();
        runner.targetYear = clock.year;
        runner.targetDay = clock.day + clock.daysPerYear / 2;
        runner.stopped = false;
        while (!runner.stopped)
            runner.update(runner.interval, clock, true);
        made->snapshot = takeSnapshot();
        // Every input starts from the world as put back, the first one too, so any input alone
        // does what it did in the run.
        putBack(made->snapshot);
        return made;
    }();
    return *fuzz;
}

// One day on, as the world map runs it.
void runOneDay(HistorySimulationRunner& runner)
{
    WorldClock& clock = WorldClock::instance();
    if (++clock.day > clock.daysPerYear) {
        clock.day = 1;
        ++clock.year;
    }
    runner.maxDaysPerRun = 1;
    runner.targetYear = clock.year;
    runner.targetDay = clock.day;
    runner.stopped = false;
    runner.update(runner.interval, clock, true);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzHistory& fuzz = fuzzHistory();
    if (const char* seeds = std::getenv("TOLVREN_HISTORY_SEEDS")) {
        fs::create_directories(seeds);
        for (std::size_t i = 0; i < worldHistoryFiles.size(); ++i) {
            std::ofstream out(fs::path(seeds) / ("world_" + std::to_string(i)), std::ios::binary);
            out << static_cast<char>(i) << fuzz.snapshot.files.at(worldHistoryFiles[i].name);
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    FuzzHistory& fuzz = fuzzHistory();
    if (fuzz.changed)
        putBack(fuzz.snapshot);
    fuzz.changed = false;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        worldHistoryFiles[data[0] % worldHistoryFiles.size()].read(text);
    } catch (const std::exception&) {
        // Refused, as a load refuses it; the readers' own target checks what a refusal leaves.
        return 0;
    }
    fuzz.changed = true;
    Kelvane::seedRandom(1);
    Kelvane::reseedModuleEngines();
    runOneDay(fuzz.runner);
    return 0;
}
