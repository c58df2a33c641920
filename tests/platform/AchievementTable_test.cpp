/*
 * Drives the achievement table against a recording store client, so that whatever would reach the
 * store can be counted as text in its call list. The fixture starts the wrapper first; after that,
 * unlocking reaches the store only once a stats callback for the right game has been posted and
 * pumped. A last test uses a store that does not start, where events are still counted but no call
 * is made.
 */
#include "platform/AchievementTable.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "platform/RecordingStoreClient.h"
#include "platform/SteamAchievements.h"
#include "platform/SteamWrapper.h"

namespace {

class AchievementStore : public ::testing::Test
{
  protected:
    void SetUp() override { steam.start(true); }

    void receiveStats(std::uint64_t gameId)
    {
        // Posting only queues the callback; the pump on the next line delivers it.
        store.postCallback(platform::userStatsReceivedId, {gameId, platform::storeResultOk});
        store.runCallbacks();
    }

    std::size_t callsOf(const std::string& prefix) const
    {
        // rfind with position 0 matches at the start only, so "setAchievement" counts every
        // achievement while "setAchievement(ACHIEVEMENT_36)" counts a single one.
        return static_cast<std::size_t>(std::count_if(store.calls().begin(), store.calls().end(),
                                                      [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }));
    }

    // The order of these members matters: steam is built from store, and achievements from both.
    platform::RecordingStoreClient store;
    Kelvane::SteamWrapper steam{store};
    Kelvane::SteamAchievements achievements{store, steam};
};

TEST_F(AchievementStore, NothingIsSetBeforeTheStatsArriveAndOnlyOurGamesStatsCount)
{
    AchievementTable table(achievements);
    EXPECT_EQ(callsOf("requestCurrentStats"), 1u);
    table.unlock(36);
    EXPECT_EQ(callsOf("setAchievement"), 0u);

    receiveStats(store.answers.appId + 1);
    EXPECT_FALSE(achievements.statsReceived()) << "another game's stats";
    receiveStats(store.answers.appId);
    EXPECT_TRUE(achievements.statsReceived());
    EXPECT_EQ(callsOf("getStat("), 14u);

    table.unlock(36);
    EXPECT_EQ(callsOf("setAchievement(ACHIEVEMENT_36)"), 1u);
    EXPECT_EQ(callsOf("storeStats"), 1u);
    table.unlock(36);
    EXPECT_EQ(callsOf("setAchievement"), 1u) << "an achievement is told to the store once a run";
}

TEST_F(AchievementStore, ThresholdsAndTheGamesRule)
{
    struct Case
    {
        int event;
        int events;
        bool allowed;
        std::size_t expectedSets;
    };
    // Event 35 needs five occurrences and event 15 needs thirty, so 4 and 29 must set nothing.
    // Event 3 needs one, yet five of them set nothing while the rule refuses.
    const Case cases[] = {
        {35, 4, true, 0}, {35, 5, true, 1}, {15, 29, true, 0}, {15, 30, true, 1}, {3, 1, true, 1}, {3, 5, false, 0},
    };
    for (const Case& c : cases) {
        // Store and wrapper live on through all cases, so the old calls must go before a fresh
        // table counts from zero.
        store.clearCalls();
        AchievementTable table(achievements);
        receiveStats(store.answers.appId);
        table.mayReport = [&] { return c.allowed; };
        for (int i = 0; i < c.events; ++i)
            table.unlock(c.event);
        EXPECT_EQ(callsOf("setAchievement(" + AchievementTable::apiName(c.event) + ")"), c.expectedSets)
            << c.event << " x" << c.events;
        // Refused events are not even counted: the case {3, 5, false, 0} leaves the counter at 0,
        // not 5.
        EXPECT_EQ(table.counted[c.event], c.allowed ? c.events : 0);
    }
    EXPECT_EQ(AchievementTable::apiName(7), "ACHIEVEMENT_07");
    EXPECT_EQ(AchievementTable::apiName(69), "");
}

TEST(AchievementStoreAbsent, NoStoreMeansNoCalls)
{
    platform::RecordingStoreClient store;
    store.answers.starts = false;
    Kelvane::SteamWrapper steam{store};
    steam.start(true);
    // The failed start may itself leave records, so the list is emptied to cover only what
    // follows.
    store.clearCalls();
    Kelvane::SteamAchievements achievements{store, steam};
    AchievementTable table(achievements);
    table.unlock(36);
    achievements.incrementStat("deaths");
    EXPECT_TRUE(store.calls().empty());
    EXPECT_EQ(table.counted[36], 1);
}

} // namespace
