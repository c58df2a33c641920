// What the wanderer reads of the message log to judge an action: the lines added since a mark, found
// again when the log dropped its oldest lines or repeats a line, and whether a line is a message of a
// given format.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/WorldClock.h"
#include "data/texts/MessageDatabase.h"
#include "data/texts/MessageLog.h"
#include "ui/play/PlayDriver.h"
#include "ui/play/PlayWander.h"

namespace {

class WanderLog : public ::testing::Test
{
  protected:
    void SetUp() override { MessageLog::instance().lines.clear(); }
    void TearDown() override { MessageLog::instance().lines.clear(); }

    static void add(const std::string& text)
    {
        MessageLog::instance().add(Kelvane::TextLabel(text, Kelvane::Color(), 0));
    }
};

TEST_F(WanderLog, TheLinesSinceAMarkAreFoundWhereverTheLogKeptThem)
{
    struct Case
    {
        const char* what;
        std::size_t before;
        std::size_t added;
    };
    const Case cases[] = {
        {"an empty log", 0, 3},
        {"a log that grows within its room", 10, 4},
        {"nothing added", 10, 0},
        {"a full log that drops its oldest lines", MessageLog::maxLines, 7},
        {"more added than the log keeps after the mark", 20, MessageLog::maxLines + 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MessageLog::instance().lines.clear();
        for (std::size_t i = 0; i < c.before; ++i)
            add("old " + std::to_string(i));
        const WanderLogMark mark = wanderLogMark();
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < c.added; ++i) {
            add("new " + std::to_string(i));
            expected.push_back("new " + std::to_string(i));
        }
        // What the log no longer holds cannot be read: the newest it kept.
        const std::size_t kept = MessageLog::instance().lines.size();
        if (expected.size() > kept)
            expected.erase(expected.begin(), expected.end() - static_cast<std::ptrdiff_t>(kept));
        EXPECT_EQ(wanderLinesSince(mark), expected);
    }
}

TEST_F(WanderLog, ALineRepeatedAtTheMarkIsNotTakenForANewOne)
{
    for (std::size_t i = 0; i < MessageLog::maxLines; ++i)
        add(i % 2 == 0 ? "Notice Board is in the way." : "rests for a moment.");
    const WanderLogMark mark = wanderLogMark();
    add("Notice Board is in the way.");
    add("You wake up.");
    EXPECT_EQ(wanderLinesSince(mark),
              (std::vector<std::string>{"Notice Board is in the way.", "You wake up."}));
}

// A tired or overladen player told the same refusal at every press fills the log with one line: the
// next press's line is new all the same (Tarn seed 9602, action 1698, "You are too tired for that.").
TEST_F(WanderLog, ALineThatRepeatsAFullLogOfItIsNewAllTheSame)
{
    for (const std::size_t before : {std::size_t{6}, MessageLog::maxLines, MessageLog::maxLines + 1}) {
        SCOPED_TRACE(before);
        MessageLog::instance().lines.clear();
        for (std::size_t i = 0; i < before; ++i)
            add("You are too tired for that.");
        const WanderLogMark mark = wanderLogMark();
        EXPECT_TRUE(wanderLinesSince(mark).empty());
        add("You are too tired for that.");
        EXPECT_EQ(wanderLinesSince(mark), std::vector<std::string>{"You are too tired for that."});
    }
}

TEST_F(WanderLog, TheMarkUpOfALineIsLeftOut)
{
    const WanderLogMark mark = wanderLogMark();
    add("[color=230,190,90,255]You are too tired for that.[/color]");
    EXPECT_EQ(wanderLinesSince(mark), std::vector<std::string>{"You are too tired for that."});
}

// A hungry player loaded again eats at once: the judge of a reload counts the meals the log told.
TEST_F(WanderLog, TheMealsOfTheEaterSinceTheMarkAreCounted)
{
    MessageDatabase& messages = MessageDatabase::instance();
    const std::vector<Kelvane::TextLabel> saved = messages.messages;
    messages.messages.resize(std::max<std::size_t>(messages.messages.size(), 99));
    messages.messages[98].text = "{} eats {}.";
    add("Wend Leafchild eats Hard Biscuit.");
    const WanderLogMark mark = wanderLogMark();
    for (const char* line : {"Wend Leafchild eats Hard Biscuit.", "Tam Reed eats Hard Biscuit.",
                             "[color=255,255,255,255]Wend Leafchild[/color] eats Red Apple.",
                             "Wend Leafchild eats Hard Biscuit."})
        add(line);
    EXPECT_EQ(wanderEatenSince(mark, "Wend Leafchild", "Hard Biscuit"), 2);
    EXPECT_EQ(wanderEatenSince(mark, "Wend Leafchild", "Red Apple"), 1);
    EXPECT_EQ(wanderEatenSince(mark, "Wend Leafchild", "Acorns"), 0);
    messages.messages = saved;
}

// Poison that ticks on while the exit menu is open may kill the player before the save: the world
// loaded then holds its return home, which the judge of a reload takes only when the log told the death.
TEST_F(WanderLog, ThePlayersDeathSinceTheMarkIsToldApartFromOthers)
{
    MessageDatabase& messages = MessageDatabase::instance();
    const std::vector<Kelvane::TextLabel> saved = messages.messages;
    messages.messages.resize(std::max<std::size_t>(messages.messages.size(), wanderKilledMessage + 1));
    messages.messages[wanderKilledMessage].text = "You were killed by {}.";
    add("You were killed by Wild Boar.");
    const WanderLogMark mark = wanderLogMark();
    EXPECT_FALSE(wanderDiedSince(mark)) << "a death before the mark";
    add("Wend Mudsung takes 1 damage from Poison.");
    add("Wend Mudsung killed Bog Toad.");
    EXPECT_FALSE(wanderDiedSince(mark)) << "a beast's death";
    add("[color=230,90,90,255]You were killed by Bog Toad.[/color]");
    add("Wend Mudsung takes up the journey again. Year 101, day 10.");
    EXPECT_TRUE(wanderDiedSince(mark));
    messages.messages = saved;
}

// A Grask killed by a boar while its workbench went up woke at home in another region, where the judge
// looked for the workbench on the tile of the same numbers (seed 9961, action 479): a placing is judged
// by its tile, by the log's reason or by the player's death.
TEST_F(WanderLog, APlacingStandsOrIsToldOrThePlayerDiedMeanwhile)
{
    MessageDatabase& messages = MessageDatabase::instance();
    const std::vector<Kelvane::TextLabel> saved = messages.messages;
    messages.messages.resize(std::max<std::size_t>(messages.messages.size(), wanderKilledMessage + 1));
    messages.messages[wanderKilledMessage].text = "You were killed by {}.";
    struct Case
    {
        const char* what;
        bool paidFor;
        bool stands;
        std::vector<std::string> lines;
        bool judgedDone;
    };
    const Case cases[] = {
        {"paid for and standing", true, true, {}, true},
        {"paid for, not standing, the log silent", true, false, {}, false},
        {"paid for, not standing, a blow told",
         true,
         false,
         {"Wild Boar hits Wend Mudsung for 6 physical"},
         false},
        {"paid for, the player killed meanwhile",
         true,
         false,
         {"Wild Boar hits Wend Mudsung for 6 physical", "You were killed by Wild Boar."},
         true},
        {"paid nothing, the log says why", false, false, {"You lack the materials."}, true},
        {"paid nothing, the log silent", false, false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MessageLog::instance().lines.clear();
        add("You were killed by Bog Toad.");
        WanderSnapshot was;
        was.log = wanderLogMark();
        for (const std::string& line : c.lines)
            add(line);
        const std::string judged =
            wanderPlacingJudged(was, "core_2_Workbench", {117, 186, 0}, c.paidFor, c.stands);
        EXPECT_EQ(judged.empty(), c.judgedDone) << judged;
    }
    messages.messages = saved;
}

TEST(WanderLine, IsTheMessageOfAFormatWhateverFillsItsHoles)
{
    struct Case
    {
        const char* line;
        const char* format;
        bool is;
    };
    const Case cases[] = {
        {"Wend finishes Gather at Marsh Willow.", "{} finishes {} at {}.", true},
        {"Wend gathers 2 Bitterroot at Marsh Willow.", "{} finishes {} at {}.", false},
        {"The Marsh Willow yields nothing.", "{} finishes {} at {}.", false},
        {"You wake up.", "You wake up.", true},
        {"You wake up late.", "You wake up.", false},
        {"Wend eats Hard Biscuit.", "{} eats {}.", true},
        {"Wend drinks deeply: Water from Well.", "{} drinks {} from {}.", true},
        {"Wend drinks Water.", "{} drinks {} from {}.", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wanderLineIs(c.line, c.format), c.is) << c.line << " / " << c.format;
}

} // namespace

// A sleep or a rest over midnight is judged by the minutes it lasted, whether or not the calendar has
// folded the day yet: read as the minute of the day alone, a sleep from 23:30 to 00:30 lasted -1380.
TEST(WanderClock, TheMinutesSinceASnapshotCountOverMidnight)
{
    struct Case
    {
        const char* what;
        int yearBefore;
        int dayBefore;
        float minuteBefore;
        int yearNow;
        int dayNow;
        float minuteNow;
        float minutes;
    };
    const Case cases[] = {
        {"within a day", 2, 4, 600.0f, 2, 4, 660.0f, 60.0f},
        {"over midnight, the day folded", 2, 4, 1410.0f, 2, 5, 30.0f, 60.0f},
        {"over midnight, the day not folded yet", 2, 4, 1410.0f, 2, 4, 1470.0f, 60.0f},
        {"over the year's last midnight", 2, 100, 1410.0f, 3, 1, 30.0f, 60.0f},
        {"no time at all", 2, 4, 1410.0f, 2, 4, 1410.0f, 0.0f},
    };
    WorldClock& clock = WorldClock::instance();
    const WorldClock kept = clock;
    clock.daysPerYear = 100;
    clock.minutesPerDay = 1440;
    for (const Case& c : cases) {
        WanderSnapshot was;
        was.year = c.yearBefore;
        was.day = c.dayBefore;
        was.minute = c.minuteBefore;
        clock.year = c.yearNow;
        clock.day = c.dayNow;
        clock.minute = c.minuteNow;
        EXPECT_FLOAT_EQ(wanderMinutesSince(was), c.minutes) << c.what;
    }
    clock = kept;
}

namespace {

// A sleep is judged by the game's clock: a long one goes on while the clock moves and the fatigue
// falls, however many frames and minutes it takes; one whose clock or fatigue stands still, or that goes
// on for a day with nothing left to rest away, is stuck.
TEST(WanderSleep, GoesOnWhileItsClockMovesAndItsFatigueFallsAndIsStuckOtherwise)
{
    struct Case
    {
        const char* what;
        int framesPerMinute;     // 0: the clock stands still
        float fatiguePerMinute;  // taken away each minute of clock
        int frames;
        bool stuck;
    };
    const Case cases[] = {
        {"a worn-out sleep among enemies, a minute of clock every 30 frames", 30, 0.2f, 30000, false},
        {"a clock standing still a little less than the limit", 0, 0.2f, wanderSleepFrames, false},
        {"a clock standing still past the limit", 0, 0.2f, wanderSleepFrames + 2, true},
        // Willpower 1 (hungry and thirsty): a fiftieth a minute, 100 fatigue in more than three days.
        {"a starving sleeper's sleep of two days, its fatigue falling at the slowest pace", 2, 0.02f,
         2 * 60 * 48, false},
        {"a sleep whose fatigue never falls", 2, 0.0f, 2 * 60 * 3, true},
        {"a sleep until dawn that goes on for more than a day once rested", 2, 1.0f, 2 * (100 + 60 * 25), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WanderSleepWatch sleep;
        double minutes = 500.0;
        float fatigue = 100.0f;
        std::string stuck;
        for (int frame = 0; frame < c.frames && stuck.empty(); ++frame) {
            if (c.framesPerMinute > 0 && frame % c.framesPerMinute == 0) {
                minutes += 1.0;
                fatigue = std::max(0.0f, fatigue - c.fatiguePerMinute);
            }
            stuck = sleep.asleep(frame, minutes, fatigue);
        }
        EXPECT_EQ(!stuck.empty(), c.stuck) << stuck;
    }
    // Waking ends a sleep: the next one's day counts from its own start.
    WanderSleepWatch sleep;
    EXPECT_EQ(sleep.asleep(0, 0.0, 0.0f), "");
    sleep.awake();
    EXPECT_EQ(sleep.asleep(1, wanderLongestSleepMinutes + 10.0, 0.0f), "");
}

// After an action the game is waited for until it takes the player's input again. A Tarn revived at
// home with its walk still queued and its stamina spent, resting before every step, walked on for more
// than the wait and was taken for a game that never gave the player back (seed 9932, action 218): a walk
// reaching new tiles is waited for, one that stands or never ends is stuck.
TEST(WanderSettle, WaitsForAWalkThatKeepsReachingNewTilesAndNotForOneThatStandsOrNeverEnds)
{
    constexpr int limit = wanderSettleFrames;
    struct Case
    {
        const char* what;
        int framesPerStep;  // 0: the player stands still
        int steps;          // then it stands; -1: it walks on
        bool acrossRegions; // each step into another region at the same tile numbers
        int frames;
        bool stuck;
    };
    const Case cases[] = {
        {"standing still as long as the wait", 0, 0, false, limit + 1, false},
        {"standing still past the wait", 0, 0, false, limit + 2, true},
        {"a walk resting before each step, a tile every 60 frames", 60, 25, false, 25 * 60, false},
        {"a walk of ten steps, then standing still past the wait", 40, 10, false, 10 * 40 + limit + 2, true},
        {"steps over edges onto the same tile numbers", 60, 20, true, 20 * 60, false},
        {"a walk that never ends", 40, -1, false, limit + wanderLongFrames + 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WanderSettleWatch settle;
        Kelvane::GridPosition tile{10, 10, 0};
        int region = 5;
        std::string stuck;
        for (int frame = 0; frame < c.frames && stuck.empty(); ++frame) {
            const bool steps = c.framesPerStep > 0 && frame > 0 && frame % c.framesPerStep == 0 &&
                               (c.steps < 0 || frame / c.framesPerStep <= c.steps);
            if (steps && c.acrossRegions)
                region = region == 5 ? 6 : 5;
            else if (steps)
                tile.x += frame / c.framesPerStep % 2 == 0 ? 1 : -1;
            stuck = settle.waiting(1000 + frame, limit, region, tile);
        }
        EXPECT_EQ(!stuck.empty(), c.stuck) << stuck;
    }
}

// The player's tile is judged against the ground beside it as the tile's light shows both. A grey
// Grask face on grey-green marsh (the colours of a soak's picture) stood out by 21 to 46 in a channel,
// mostly under the 40 once asked, and the drawn player was taken for bare ground (Grask seed 9801,
// actions 2 and 8, at noon and at dusk).
TEST(WanderPicture, AGreyFaceOnMarshIsSeenAsThePlayerAndBareMarshIsNot)
{
    constexpr int side = 64;
    const unsigned char marsh[3] = {59, 76, 55};
    const unsigned char face[6][3] = {{98, 95, 86}, {84, 82, 74}, {90, 60, 35},
                                      {54, 55, 60}, {105, 102, 92}, {85, 57, 33}};
    const auto frameOf = [&](bool drawn) {
        std::vector<unsigned char> pixels(side * side * 3);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const bool onTile = drawn && x >= 20 && x < 44 && y >= 20 && y < 44;
                const unsigned char* colour = onTile ? face[(x + 2 * y) % 6] : marsh;
                std::copy(colour, colour + 3, pixels.begin() + (y * side + x) * 3);
            }
        return pixels;
    };
    struct Case
    {
        const char* what;
        bool drawn;
        float light;
        bool seen;
    };
    const Case cases[] = {
        {"the face at noon", true, 1.0f, true},
        {"the face at dusk", true, 0.8f, true},
        {"bare marsh at noon", false, 1.0f, false},
        {"bare marsh in the dark", false, 0.1f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<unsigned char> pixels = frameOf(c.drawn);
        const PlayDriver::FrameView frame{side, side, pixels.data()};
        const double share = playStandingShare(frame, 16, 16, 32, 32, playPlayerContrast, c.light);
        EXPECT_EQ(share >= playPlayerCover, c.seen) << share;
    }
    // Under less light the same colours stand out more: the differences were dimmed with them.
    const std::vector<unsigned char> drawn = frameOf(true);
    const PlayDriver::FrameView frame{side, side, drawn.data()};
    EXPECT_GT(playStandingShare(frame, 16, 16, 32, 32, 40, 0.8f), playStandingShare(frame, 16, 16, 32, 32, 40, 1.0f));
    EXPECT_EQ(playStandingShare(frame, 40, 16, 32, 32, playPlayerContrast, 1.0f), -1.0) << "past the frame's edge";
}

} // namespace
