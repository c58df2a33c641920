/*
 * Drives Preserver::update against a sample world in a temporary folder and checks when it
 * autosaves, what it writes and what a failed save leaves behind. The tests set the clock relative
 * to the player's lastSaveMinute, call update, then look at the returned count, the mark and the
 * files on disk. The fixture points the SaveGameIO singleton at the temporary folder, so that
 * path, like the registries the scope changes, has to be put back afterwards.
 */
#include <filesystem>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "Kelvane/app/ThreadPool.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "core/WorldTaskGate.h"
#include "core/save/Preserver.h"
#include "core/save/SampleWorld.h"
#include "data/history/RoadRegistry.h"

namespace {

namespace fs = std::filesystem;

// Autosaves of the sample world into a save area of its own.
class PreserverTest : public ::testing::Test
{
  protected:
    PreserverTest()
    {
        io.savesFolder = (temp.root() / "saves").string();
        fs::create_directories(world / "regions");
        sampleworld::buildSampleWorld(0);
    }

    ~PreserverTest() override { io.savesFolder = savedFolder; }

    Player& player() { return Manager::instance().getComponent<Player>(playerEntityId); }

    // The clock `minutes` past the last autosave.
    void passMinutes(float minutes) { WorldClock::instance().minute = player().lastSaveMinute + minutes; }

    std::map<std::string, std::string> files() const { return sampleworld::savedFiles(world); }

    // The order of these members counts: world is built from temp, and savedFolder copies the old
    // path before the constructor body replaces it. The scope comes first and so is destroyed
    // last, after the preserver.
    sampleworld::SampleWorldScope scope;
    TempWorkFolder temp;
    fs::path world = temp.root() / "saves" / sampleworld::kFolder;
    SaveGameIO& io = SaveGameIO::instance();
    std::string savedFolder = io.savesFolder;
    Preserver preserver{Manager::instance()};
};

TEST_F(PreserverTest, ItSavesOnlyPastAHundredMinutesInNormalPlayWithAnIdlePool)
{
    struct Case
    {
        const char* what;
        float minutes;
        int state;
        bool saves;
    };
    // The saving case has to stay last: cycle.sav remains on disk once written and would fail the
    // check of a refused case after it.
    const std::vector<Case> cases{
        {"exactly a hundred minutes", 100.0f, 0, false},
        {"an overlay open", 101.0f, 9, false},
        {"the death message", 101.0f, 10, false},
        {"a hundred and one minutes", 101.0f, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player().state = c.state;
        passMinutes(c.minutes);
        const float mark = player().lastSaveMinute;
        EXPECT_EQ(preserver.update(16.0f), c.saves ? 1 : 0);
        EXPECT_EQ(fs::exists(world / "cycle.sav"), c.saves);
        EXPECT_EQ(player().lastSaveMinute, c.saves ? WorldClock::instance().minute : mark);
    }
    EXPECT_EQ(files().size(), 17u) << "every group and the manifest, as one save";

    // The clock moves first, since passMinutes reads the player through the id that is cleared
    // next.
    passMinutes(500.0f);
    playerEntityId = 0;
    EXPECT_EQ(preserver.update(16.0f), 0) << "no player, no autosave";
}

TEST_F(PreserverTest, EveryAutosaveWritesEveryGroupSoNoFileLagsBehind)
{
    passMinutes(101.0f);
    ASSERT_EQ(preserver.update(16.0f), 1);
    const auto first = files();
    {
        RoadRegistry& roads = RoadRegistry::instance();
        WorldWriteLock guard(roads.lock);
        roads.roads["3_4"] = {4, 3};
    }
    WorldClock::instance().year = 9;
    // Counts from the mark that the first autosave moved, so another 101 minutes must pass.
    passMinutes(101.0f);
    ASSERT_EQ(preserver.update(16.0f), 1);
    const auto second = files();
    EXPECT_NE(second.at("roads.sav"), first.at("roads.sav"));
    EXPECT_NE(second.at("cycle.sav"), first.at("cycle.sav"));
}

TEST_F(PreserverTest, AFailedGroupDropsTheWholeAutosaveAndTheMarkStillMoves)
{
    ASSERT_TRUE(sampleworld::saveSampleWorld(io));
    const auto before = files();
    // A person's component without a save name: the actors file cannot be written.
    MessageDatabase::instance().componentTypeNames.erase(Kelvane::componentTypeId<Persona>);
    // The clock now differs from the saved one, so a clock file replaced on its own would show in
    // the comparison below.
    WorldClock::instance().year = 9;
    passMinutes(101.0f);
    EXPECT_EQ(preserver.update(16.0f), 1);
    EXPECT_EQ(player().lastSaveMinute, WorldClock::instance().minute);
    EXPECT_TRUE(files() == before);
}

TEST_F(PreserverTest, ItWaitsForARunningHistoryTaskAndForQueuedTasks)
{
    passMinutes(101.0f);
    {
        std::promise<void> release;
        std::promise<void> holding;
        std::thread historyTask([&] {
            WorldReadLock gate(WorldTaskGate::instance().lock);
            holding.set_value();
            release.get_future().wait();
        });
        // Without this wait, update could run before the thread has taken the gate, and would then
        // save.
        holding.get_future().wait();
        EXPECT_EQ(preserver.update(16.0f), 0);
        release.set_value();
        historyTask.join();
    }
    {
        // Every worker busy and one task more waiting in the queue.
        Kelvane::ThreadPool& pool = Kelvane::globalThreadPool();
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::vector<std::future<void>> busy;
        // One task more than there are workers: with four workers, four of the five can run and
        // the fifth stays queued until the release.
        for (std::size_t i = 0; i <= pool.workerCount(); ++i)
            busy.push_back(pool.push([released] { released.wait(); }));
        while (pool.queuedCount() == 0)
            std::this_thread::yield();
        EXPECT_EQ(preserver.update(16.0f), 0);
        release.set_value();
        // Once every task has finished nothing is queued any more, and the last update runs with
        // the clock untouched.
        for (auto& task : busy)
            task.get();
    }
    EXPECT_FALSE(fs::exists(world / "cycle.sav"));
    EXPECT_EQ(preserver.update(16.0f), 1) << "the mark did not move while it waited";
    EXPECT_TRUE(fs::exists(world / "cycle.sav"));
}

} // namespace
