#include <gtest/gtest.h>

#include <deque>

#include "Kelvane/log/LogCapture.h"
#include "data/texts/RegistryFixture.h"
#include "data/world/SpawnTable.h"

using nlohmann::json;

namespace {

// Hands out the given draws in order and counts what was asked for.
struct ScriptedDraws
{
    std::deque<double> values;
    int taken = 0;

    std::function<double()> source()
    {
        return [this] {
            ++taken;
            if (values.empty()) {
                ADD_FAILURE() << "more draws than scripted";
                return 0.0;
            }
            double next = values.front();
            values.pop_front();
            return next;
        };
    }
};

const json& table(const char* name)
{
    static const json tables = registryFixture("spawn_tables.json");
    return tables.at(name);
}

TEST(SpawnTable, WeightedChoiceAndRolls)
{
    // Group draw, weight draw 0.6 passes A (0.25) and lands on B, then B's three rolls at chance 0.5.
    ScriptedDraws draws{{0.0, 0.6, 0.7, 0.2, 0.4}};
    SpawnCounts counts;
    rollSpawnTable(counts, table("weighted"), draws.source());
    EXPECT_EQ(counts, (SpawnCounts{{json("B"), 2}, {json("seed"), 2}, {json("12"), 2}}));

    // A second roll adds to the same ids; a weight draw within A's weight picks A.
    ScriptedDraws again{{0.0, 0.25}};
    rollSpawnTable(counts, table("weighted"), again.source());
    EXPECT_EQ(counts, (SpawnCounts{{json("B"), 2}, {json("seed"), 2}, {json("12"), 2}, {json("A"), 1}}));
}

TEST(SpawnTable, CountsAreNeverBelowOne)
{
    struct Case
    {
        const char* table;
        std::deque<double> draws;
        SpawnCounts expected;
    };
    const Case cases[] = {
        // An entry without weight first is always chosen; both its rolls fail, it still counts 1.
        {"unweighted_first", {0.0, 0.99, 0.5, 0.5}, {{json(101), 1}}},
        // Rolls 0 give 1 without drawing.
        {"no_rolls", {0.0, 0.5}, {{json("C"), 1}}},
    };
    for (const Case& c : cases) {
        ScriptedDraws draws{c.draws};
        SpawnCounts counts;
        rollSpawnTable(counts, table(c.table), draws.source());
        EXPECT_EQ(counts, c.expected) << c.table;
        EXPECT_TRUE(draws.values.empty()) << c.table;
    }
}

TEST(SpawnTable, GroupsFailingTheirChanceOrMalformedAddNothing)
{
    ScriptedDraws draws{{1.0 - 1e-9}};
    SpawnCounts counts;
    json unlikely = json::parse(R"([{"chance": 0.5, "entities": [{"id": "X", "chance": 1}]}])");
    rollSpawnTable(counts, unlikely, draws.source());
    EXPECT_TRUE(counts.empty());
    EXPECT_EQ(draws.taken, 1);

    // The malformed group is skipped without drawing; the next one is rolled.
    LogCapture log;
    ScriptedDraws next{{0.0, 0.0}};
    rollSpawnTable(counts, table("broken_then_good"), next.source());
    EXPECT_EQ(counts, (SpawnCounts{{json("D"), 1}}));
    EXPECT_NE(log.text().find("group 0.entities[0].id"), std::string::npos) << log.text();

    ScriptedDraws none;
    rollSpawnTable(counts, json(), none.source());
    EXPECT_EQ(none.taken, 0);
}

} // namespace
