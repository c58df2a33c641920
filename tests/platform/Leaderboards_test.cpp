/*
 * Checks the board names for each game version, the wording of rank notices and the queue that
 * uploads scores. In the queue, a submitted score first looks up its board, the answer starts the
 * upload, and the upload's answer ends the entry and starts the next lookup. The tests play the
 * store: they complete the latest call handle with a scripted result and pump the client, so each
 * step must be answered before the next can be seen.
 */
#include "platform/Leaderboards.h"

#include <gtest/gtest.h>

#include "Kelvane/widgets/ToastList.h"
#include "platform/RecordingStoreClient.h"
#include "platform/SteamWrapper.h"

namespace {

using platform::LeaderboardFindResult;
using platform::LeaderboardScoreUploaded;

TEST(LeaderboardNames, EachVersionHasItsOwnColumn)
{
    struct Case
    {
        int minor;
        int index;
        const char* api; // null: absent
        const char* title;
    };
    // Minor version 0 gets the v05 names and 12 gets the v08 ones, so versions outside the known
    // range use the nearest column. Index 6 is absent for version 5 and index 8 for version 7.
    // Index 0 is the entry named "none".
    const Case cases[] = {
        {5, 6, nullptr, nullptr},
        {0, 1, "score_v05_human", "Human Score v0.5"},
        {7, 7, "score_v07_sporeling", "Sporeling Score v0.7"},
        {7, 8, nullptr, nullptr},
        {12, 11, "score_v08_bearkin", "Bearkin Score v0.8"},
        {8, 5, "score_v08_shade", "Hollow Shade Score v0.8"},
        {8, 0, "none", "None"},
    };
    for (const Case& c : cases) {
        LeaderboardNameTable table;
        // Building for version 7 first shows that a second build leaves nothing behind: the loop
        // below finds "_v07_" names only when the case itself asks for 7. Index 0 is left out
        // there, since "none" carries no version.
        table.build(7);
        table.build(c.minor);
        const auto api = table.apiNames.find(c.index);
        if (c.api == nullptr) {
            EXPECT_EQ(api, table.apiNames.end()) << c.minor << " " << c.index;
            continue;
        }
        ASSERT_NE(api, table.apiNames.end()) << c.minor << " " << c.index;
        EXPECT_EQ(api->second, c.api);
        EXPECT_EQ(table.titles.at(c.index), c.title);
        for (const auto& [index, name] : table.apiNames)
            if (index != 0)
                EXPECT_EQ(c.minor == 7, name.find("_v07_") != std::string::npos) << name;
    }
    EXPECT_EQ(leaderboardIndexOfRace("23"), 6);
    EXPECT_EQ(leaderboardIndexOfRace("33"), 11);
    // The race comes as text, and "0 " with its trailing blank still gives index 0.
    EXPECT_EQ(leaderboardIndexOfRace("0 "), 0);
}

TEST(LeaderboardNames, NoticesNameTheRankAndItsChange)
{
    // The last two arguments are the new and the previous rank. A previous rank of 0 means there
    // was none and shows "-"; from 7 to 3 shows 7 - 3 = +4; an unchanged rank 1 shows no bracket
    // at all.
    EXPECT_NE(leaderboardResultText("Elf Score v0.8", 40, 5, 0).find("#5[/color] ([color=57,217,17,255]-[/color])"),
              std::string::npos);
    EXPECT_NE(leaderboardResultText("B", 40, 3, 7).find("([color=57,217,17,255]+4[/color])"), std::string::npos);
    EXPECT_NE(leaderboardResultText("B", 40, 1, 1).find("#1[/color] on"), std::string::npos);
}

class LeaderboardQueue : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        client.answers.missingInterfaces.clear();
        // Set directly instead of through a start, so the client's call list holds no calls from
        // one.
        wrapper.initialised = true;
        // The toast list is one instance shared by the whole process, so it is emptied before and
        // after each test.
        Kelvane::ToastList::instance().clear();
    }
    void TearDown() override { Kelvane::ToastList::instance().clear(); }

    // The board calls, without the registrations of their answers.
    std::vector<std::string> boardCalls() const
    {
        std::vector<std::string> found;
        for (const std::string& call : client.calls())
            if (call.find("CallResult") == std::string::npos)
                found.push_back(call);
        return found;
    }

    platform::RecordingStoreClient client;
    Kelvane::SteamWrapper wrapper{client};
    Kelvane::SteamLeaderboards boards{client, wrapper};
};

TEST_F(LeaderboardQueue, ScoresGoOneAfterTheOtherAndAMissingBoardLosesOnlyItsOwn)
{
    boards.submit("score_v08_human", "Human Score v0.8", 10);
    boards.submit("score_v08_elf", "Elf Score v0.8", 20);
    boards.submit("score_v08_orc", "Orc Score v0.8", 30);
    // Three scores are queued but only the first has led to a call; the others wait for its
    // answer.
    ASSERT_EQ(boardCalls(), std::vector<std::string>{"findLeaderboard(score_v08_human)"});
    const platform::StoreCall firstFind = client.lastHandle();

    // The board is reported as not found, so this score is dropped without an upload and the next
    // lookup begins.
    client.completeCall(firstFind, LeaderboardFindResult{0, false});
    client.runCallbacks();
    ASSERT_EQ(boardCalls().back(), "findLeaderboard(score_v08_elf)");
    client.completeCall(client.lastHandle(), LeaderboardFindResult{77, true});
    client.runCallbacks();
    EXPECT_EQ(boardCalls().back(), "uploadLeaderboardScore(77, 1, 20)");
    // An entry leaves the queue only when its upload is answered, so the score being uploaded and
    // the one behind it make two.
    EXPECT_EQ(boards.waiting(), 2u);

    // A failed upload tells nobody of a rank and the queue goes on.
    client.completeCall(client.lastHandle(), LeaderboardScoreUploaded{false, 3, 7});
    client.runCallbacks();
    EXPECT_TRUE(Kelvane::ToastList::instance().texts.empty());
    EXPECT_EQ(boardCalls().back(), "findLeaderboard(score_v08_orc)");
    client.completeCall(client.lastHandle(), LeaderboardFindResult{78, true});
    client.runCallbacks();
    // Rank 3 after 7 is a change, so this success gives the only notice, and it names the third
    // board.
    client.completeCall(client.lastHandle(), LeaderboardScoreUploaded{true, 3, 7});
    client.runCallbacks();
    ASSERT_EQ(Kelvane::ToastList::instance().texts.size(), 1u);
    EXPECT_NE(Kelvane::ToastList::instance().texts[0].find("Orc Score v0.8"), std::string::npos);
    EXPECT_EQ(boards.waiting(), 0u);
}

TEST_F(LeaderboardQueue, AnUnchangedRankShowsNothing)
{
    boards.submit("a", "A", 1);
    client.completeCall(client.lastHandle(), LeaderboardFindResult{5, true});
    client.runCallbacks();
    // The upload succeeds, but rank 3 was also the previous rank, so there is nothing to tell.
    client.completeCall(client.lastHandle(), LeaderboardScoreUploaded{true, 3, 3});
    client.runCallbacks();
    EXPECT_TRUE(Kelvane::ToastList::instance().texts.empty());
}

TEST_F(LeaderboardQueue, WithoutTheStoreNothingIsQueuedOrCalled)
{
    wrapper.initialised = false;
    boards.submit("score_v08_human", "Human Score v0.8", 10);
    EXPECT_EQ(boards.waiting(), 0u);
    EXPECT_TRUE(client.calls().empty());
}

} // namespace
