// One seed, one world folder: a Tiny world made from its seed text in two processes of its own, its history
// run on a pool of several workers as the world generation screen runs it, is saved byte for byte the same,
// but for the time of the save.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Kelvane/app/ThreadPool.h"
#include "Kelvane/io/Files.h"
#include "Kelvane/util/Random.h"
#include "core/StartUpServices.h"
#include "core/WorldClock.h"
#include "history/HistorySimulationRunner.h"
#include "worldgen/NewWorldPipeline.h"
#include "worldgen/WorldEntry.h"
#include "worldgen/WorldSaving.h"
#include "worldgen/WorldSeed.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Where a child process makes its world; unset in the test run itself.
constexpr const char* intoVariable = "TOLVREN_MAKE_WORLD_INTO";

class WorldFolderFromSeed : public NewWorldPipeline
{
  protected:
    // The screen's runner, on a pool of its own size: frame after frame an update that does not wait,
    // the screen's own draws from the shared engine between them (its sounds, the menu's background),
    // until the batch that reaches the target is through.
    void runHistoryTo(int year, int day)
    {
        Kelvane::ThreadPool pool(4);
        HistorySimulationRunner runner(world.historyRunner.interval, pool);
        runner.advanceClock = true;
        runner.targetYear = year;
        runner.targetDay = day;
        runner.stopped = false;
        while (!runner.finished()) {
            runner.update(runner.interval, WorldClock::instance(), false);
            Kelvane::randomInt(0, 99);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    // As a player makes it: the screen opens on a world of a seed drawn afresh, whose first days run at
    // once; then the world of the seed typed into the box, its first days while the name is typed,
    // saved; then the history that saving starts, a few years of it here, saved again at its end.
    void makeWorld(const fs::path& saves)
    {
        // The program's own hooks, as the loading screen starts them: spawned people get their portraits,
        // their dates from the world clock. This process ends with the world made.
        startServiceHooks();
        SaveGameIO::instance().savesFolder = saves.string();
        world.seedText = generateSeedText();
        world.worldPower = 6;
        generateWorld(world);
        world.historyRunner.stopped = true;
        runHistoryTo(world.historyRunner.targetYear, world.historyRunner.targetDay);

        world.seedText = "tolvren";
        world.worldPower = 5;
        world.settlementAmount = 2;
        generateWorld(world);
        world.historyRunner.stopped = true;
        runHistoryTo(world.historyRunner.targetYear, world.historyRunner.targetDay);
        world.worldNameText = "Seeded";
        ASSERT_TRUE(saveNewWorld(world));
        const WorldClock& clock = WorldClock::instance();
        runHistoryTo(clock.year + 3, clock.day);
        ASSERT_TRUE(saveNewWorld(world));
    }
};

// This test's executable run again with `into` named, its output kept in `log`: true when it exited 0.
bool makeWorldInAnotherProcess(const fs::path& into, const fs::path& log)
{
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable)
        environment.emplace_back(*variable);
    environment.push_back(std::string(intoVariable) + "=" + into.string());
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string program = self;
    std::vector<char*> argv{program.data(), const_cast<char*>(filter.c_str()), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string fileText(const fs::path& path)
{
    std::string text;
    Kelvane::readFile(path.string(), text);
    return text;
}

// Every file under `root`, by its name relative to it, in name order.
std::vector<std::string> filesUnder(const fs::path& root)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            names.push_back(fs::relative(entry.path(), root).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

// The file as it is compared: "general.json" without the time of the save ("last_update"), the manifest
// without the line of "general.json", whose checksum holds that time.
std::string comparedText(const fs::path& root, const std::string& name)
{
    std::string text = fileText(root / name);
    if (name == "general.json") {
        nlohmann::json summary = nlohmann::json::parse(text, nullptr, false);
        summary.erase("last_update");
        return summary.dump();
    }
    if (name == "manifest.txt") {
        std::string kept;
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            const std::string line = text.substr(start, end - start);
            if (line.rfind("general.json|", 0) != 0)
                kept += line + "\n";
            start = end + 1;
        }
        return kept;
    }
    return text;
}

TEST_F(WorldFolderFromSeed, ATinyWorldMadeInTwoProcessesIsTheSameFolder)
{
    if (const char* into = std::getenv(intoVariable)) {
        makeWorld(into);
        return;
    }
    const fs::path runs = folder.root() / "runs";
    for (const char* run : {"first", "second"}) {
        fs::create_directories(runs / run);
        ASSERT_TRUE(makeWorldInAnotherProcess(runs / run / "saves", runs / (std::string(run) + ".log")))
            << "the " << run << " process failed:\n" << fileText(runs / (std::string(run) + ".log"));
    }
    const fs::path first = runs / "first" / "saves" / "Seeded";
    const fs::path second = runs / "second" / "saves" / "Seeded";
    const std::vector<std::string> names = filesUnder(first);
    ASSERT_TRUE(std::count(names.begin(), names.end(), "history_events.sav") == 1) << "no world was saved";
    EXPECT_EQ(filesUnder(second), names);
    std::vector<std::string> differing;
    for (const std::string& name : names)
        if (fs::exists(second / name) && comparedText(first, name) != comparedText(second, name))
            differing.push_back(name);
    EXPECT_TRUE(differing.empty()) << "differing files: " << ::testing::PrintToString(differing);
}

// A saved world chosen from the list and saved again (after more years of history) keeps the seed its
// "general.json" records, whatever the seed box of the screen holds: its regions not yet visited are
// made from it.
TEST_F(WorldFolderFromSeed, AChosenWorldSavedAgainKeepsItsSeed)
{
    world.seedText = "tolvren";
    generateWorld(world);
    world.historyRunner.stopped = true;
    world.worldNameText = "Kept";
    ASSERT_TRUE(saveNewWorld(world));
    const fs::path general = fs::path(SaveGameIO::instance().savesFolder) / "Kept" / "general.json";

    world.worldSummaries["Kept"] = nlohmann::json::parse(fileText(general));
    world.chosenWorld = "Kept";
    world.savedFolder = "Kept";
    startWorld(world);
    world.seedText = "another";
    ASSERT_TRUE(saveNewWorld(world));
    EXPECT_EQ(nlohmann::json::parse(fileText(general)).value("seed", ""), "tolvren");
}

} // namespace
