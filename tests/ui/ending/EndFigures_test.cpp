/*
 * Runs made-up lives through computeEndFigures and endSummaryLines and checks the numbers, the
 * message chosen for each line and the filled-in text. The fixture swaps the shared message table
 * for formats that only list their values, and answers definition, race and name lookups from its
 * own small tables, so no game data is needed. The plain tests at the end call the small helpers
 * for race lists, hour, age and fade directly.
 */
#include "ui/ending/EndFigures.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "components/Achievements.h"
#include "data/texts/MessageDatabase.h"

namespace {

// Each line's message text lists its values, so a test sees which values a line was given.
class EndFiguresTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        MessageDatabase& texts = MessageDatabase::instance();
        saved = texts.messages;
        // Ids up to 524 are written below, so the table needs at least 525 entries; a longer table
        // keeps its size. TearDown puts back the copy taken above, as the table is shared by the
        // whole program.
        texts.messages.resize(std::max<std::size_t>(texts.messages.size(), 525));
        const std::pair<int, const char*> formats[] = {
            {510, "{}|{}|{}|{}|{}|{}|{}|{}"}, {511, "{}|{}|{}|{}"}, {512, "{}|{}"},         {513, "{}"},
            {514, "{}|{}|{}|{}|{}"},         {515, "{}|{}|{}"},    {516, "{}|{}|{}|{}"},   {517, "{}"},
            {518, "{}|{}|{}|{}|{}|{}"},      {519, "{}"},          {520, "{}|{}|{}|{}"},   {521, "{}|{}"},
            {522, "{}|{}"},                  {523, "{}|{}"},       {524, "{}|{}"}};
        for (const auto& [id, format] : formats)
            texts.messages[static_cast<std::size_t>(id)].text = format;
        // Two definitions share race "0" and the wolf has no humanoid part, so kills can be told
        // apart: bandit and guard add up under "Human", the wolf counts only in the total.
        definitions["bandit"] = {{"persona", {}}, {"humanoid", {{"race", "0"}}}};
        definitions["guard"] = {{"persona", {}}, {"humanoid", {{"race", "0"}}}};
        definitions["wolf"] = {{"creature", {}}};
        // The returned pointer refers to a map entry of the fixture, so it stays valid for the
        // test; an unknown name gives null.
        lookups.definition = [this](const std::string& name) -> const nlohmann::json* {
            const auto found = definitions.find(name);
            return found == definitions.end() ? nullptr : &found->second;
        };
        lookups.raceName = [](const std::string& id) { return id == "0" ? "Human" : "Nobody"; };
        lookups.displayName = [](const std::string& name) { return name.empty() ? "Unknown" : "The " + name; };
    }
    void TearDown() override { MessageDatabase::instance().messages = saved; }

    // Message ids in the order the lines are shown. A life with nothing to tell still has seven
    // lines, one of them with id 0 just before the closing 524.
    std::vector<int> lineMessages(const Achievements& run, const EndState& state = {})
    {
        std::vector<int> ids;
        for (const EndLine& line : endSummaryLines(computeEndFigures(run, state, lookups), run, names))
            ids.push_back(line.message);
        return ids;
    }

    std::vector<Kelvane::TextLabel> saved;
    std::map<std::string, nlohmann::json> definitions;
    EndLookups lookups;
    EndNames names{"Ada [color=1,2,3]", "Human", "Oakford", "Fair"};
};

TEST_F(EndFiguresTest, KillsChooseTheirLineAndRacesAddUp)
{
    Achievements run;
    EXPECT_EQ(lineMessages(run), (std::vector<int>{510, 513, 515, 517, 519, 0, 524}));
    EXPECT_EQ(endSummaryLines(computeEndFigures(run, {}, lookups), run, names)[1].text, "0");

    // Neither a creature without a race nor a name without a definition yields a race, so the kill
    // line is 512, the one without a race list.
    run.killed = {{"wolf", 4}, {"ghost_of_nothing", 1}};
    EXPECT_EQ(lineMessages(run)[1], 512);

    run.killed = {{"bandit", 2}, {"guard", 3}, {"wolf", 1}};
    const EndFigures figures = computeEndFigures(run, {}, lookups);
    EXPECT_EQ(figures.killed, 6);
    EXPECT_EQ(figures.civilized, 5);
    EXPECT_EQ(figures.races, (std::map<std::string, int>{{"Human", 5}}));
    EXPECT_EQ(endSummaryLines(figures, run, names)[1].text, "6|6|5|Human: 5");
}

TEST_F(EndFiguresTest, ScoreTermsFollowTheirRules)
{
    struct Case
    {
        const char* what;
        std::int64_t earned, spent;
        int age;
        int expectedGold;
        int expectedAge;
        int tradeLine;
    };
    const Case cases[] = {
        {"a loss truncates toward zero", 250, 300, 20, 0, 0, 519},
        {"a gain of 1,099", 1099, 0, 19, 10, -100, 518},
        {"no trade", 0, 0, 30, 0, 1000, 519},
    };
    for (const Case& c : cases) {
        Achievements run;
        run.earnedGold = c.earned;
        run.spentGold = c.spent;
        EndState state;
        state.age = c.age;
        const EndFigures f = computeEndFigures(run, state, lookups);
        EXPECT_EQ(f.goldScore, c.expectedGold) << c.what;
        EXPECT_EQ(f.ageScore, c.expectedAge) << c.what;
        EXPECT_EQ(lineMessages(run, state)[4], c.tradeLine) << c.what;
        // Nothing explored: no exploration line, and its term is -1.
        EXPECT_EQ(f.explorationScore, -1) << c.what;
        EXPECT_EQ(f.score, f.skillScore + f.ageScore + f.goldScore - 1) << c.what;
    }
}

TEST_F(EndFiguresTest, TheWholeRunAddsToOneScore)
{
    Achievements run;
    run.killed = {{"wolf", 3}};
    run.created = {{"arrow", 4}};
    run.upgraded = {{"sword", 2}, {"axe", 2}};
    run.structures = {{"hut", 1}};
    run.soldEntities = {{"pelt", 40}, {"arrow", 90}};
    run.earnedGold = 500;
    run.spentGold = 100;
    run.discoveredRegions = {1, 2};
    run.plunderedSpecial = 1;
    run.resurrections = 1;
    EndState state;
    state.skillLevels = 20;
    state.age = 25;
    state.knownBeings = 7;
    const EndFigures f = computeEndFigures(run, state, lookups);
    // Ties keep the first in key order.
    EXPECT_EQ(f.mostUpgraded, "The axe");
    EXPECT_EQ(f.topItemSale, "The arrow");
    // In order: kills, created, upgrades (2 + 2), structures, known beings, skills, age,
    // exploration, gold (400 / 100) and the resurrection. That is 3 + 4 + 4 + 1 + 7 + 20 + 500 +
    // 11 + 4 - 100 = 454.
    EXPECT_EQ(f.score, 3 + 4 + 4 + 1 + 7 + (20 * 4 - 60) + (25 - 16 - 4) * 100 + (10 + 2 - 1) + 4 - 100);
    EXPECT_EQ(lineMessages(run, state), (std::vector<int>{510, 512, 514, 516, 518, 520, 522, 523, 0, 524}));
    const std::vector<EndLine> lines = endSummaryLines(f, run, names);
    EXPECT_EQ(lines[3].text, "1|1|The hut|1");
    // Names from players cannot open mark-up of their own.
    EXPECT_EQ(lines[0].text.rfind("Ada [[color=1,2,3]|Human|Oakford|", 0), 0u);
}

TEST(EndFigures, EmptyTablesNameNothing)
{
    EndLookups lookups;
    lookups.displayName = [](const std::string& name) { return name.empty() ? "Unknown" : name; };
    const EndFigures f = computeEndFigures(Achievements{}, {}, lookups);
    EXPECT_EQ(f.mostUpgraded, "Unknown");
    EXPECT_EQ(f.mostUpgradedTimes, 0);
    EXPECT_EQ(endRaceListText({}), "-");
    EXPECT_EQ(endRaceListText({{"Elf", 2}, {"Human", 5}}), "Elf: 2, Human: 5");
}

TEST(EndFigures, ClockAgeAndFade)
{
    // A day of 1,440 has 60 to the hour and starts at 8, so 960 is 16 hours on and wraps to 0.
    EXPECT_EQ(endHourOfDay(0.0f, 1440), 8);
    EXPECT_EQ(endHourOfDay(959.9f, 1440), 23);
    EXPECT_EQ(endHourOfDay(960.0f, 1440), 0);
    EXPECT_EQ(endAge(120, 10, 100, 10), 20);
    // The last year counts only once the second number has reached the fourth: 9 is short of 10,
    // so 19 instead of 20.
    EXPECT_EQ(endAge(120, 9, 100, 10), 19);
    EXPECT_EQ(endBackdropAlpha(2500.0f), 110);
    EXPECT_EQ(endBackdropAlpha(0.0f), 0);
    // At the rate of the first two checks 9,000 would give 396; the fade is held at 220.
    EXPECT_EQ(endBackdropAlpha(9000.0f), 220);
}

} // namespace
