/*
 * Checks which conversation step the shared database picks for a given type, partner, sexes, race
 * and time of day. Steps go in through add(), questions go through pickId(), and answers are
 * compared by step id. The fixture empties both lookup maps around each test, because the database
 * outlives them. Picking is random among the steps that fit, so tests expecting one exact id leave
 * only one candidate.
 */
#include <map>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "data/social/ConversationDatabase.h"

namespace {

class ConversationPicking : public testing::Test
{
  protected:
    // Also called in the middle of a test to start again from an empty database.
    void SetUp() override
    {
        database.byId.clear();
        database.byType.clear();
    }
    void TearDown() override { SetUp(); }

    // Stores a copy, so the caller's step can be reused after a reset.
    void add(const Conversation& step) { database.addConversation(std::make_shared<Conversation>(step)); }

    std::string pickId(int type, const std::string& entity, int npcSex, int playerSex, const std::string& race,
                       int phase)
    {
        const std::shared_ptr<Conversation> step =
            database.pickConversation(type, entity, npcSex, playerSex, race, phase);
        // Turns a null result into readable text, so a miss can be compared like an ordinary id.
        return step ? step->id : "(none)";
    }

    ConversationDatabase& database = ConversationDatabase::instance();
};

TEST_F(ConversationPicking, OnlyStepsThatFitThePartnerThePlayerAndTheTimeAreChosen)
{
    // Each of these five steps sets a single condition and leaves the others at their defaults, so
    // a miss can be blamed on that condition alone.
    Conversation forElder{.id = "elder", .type = 1, .entities = {"Elder"}};
    Conversation forWomen{.id = "women", .type = 1, .npcSex = 2};
    Conversation forElfPlayers{.id = "elves", .type = 1, .playerRaces = {"elf"}};
    Conversation atNight{.id = "night", .type = 1, .times = {10}};
    Conversation forMalePlayers{.id = "men", .type = 1, .playerSex = 1};
    for (const Conversation* step : {&forElder, &forWomen, &forElfPlayers, &atNight, &forMalePlayers}) {
        // Leaves the step under test as the only candidate, which makes the random pick
        // predictable.
        SetUp();
        add(*step);
        struct Ask
        {
            std::string entity;
            int npcSex;
            int playerSex;
            std::string race;
            int phase;
        };
        // Each row changes one thing against a partner nobody names in the morning.
        const std::map<std::string, std::pair<Ask, Ask>> fitsAndMisses{
            {"elder", {{"Elder", 0, 0, "", 4}, {"Smith", 0, 0, "", 4}}},
            {"women", {{"Smith", 2, 0, "", 4}, {"Smith", 0, 0, "", 4}}},
            {"elves", {{"Smith", 0, 0, "elf", 4}, {"Smith", 0, 0, "dwarf", 4}}},
            {"night", {{"Smith", 0, 0, "", 10}, {"Smith", 0, 0, "", 4}}},
            {"men", {{"Smith", 0, 1, "", 4}, {"Smith", 0, 2, "", 4}}},
        };
        // Looks up the two questions for this step; at() throws if a step has no row. For "night",
        // phase 10 must pick the step and phase 4 must give nothing.
        const auto& [fits, misses] = fitsAndMisses.at(step->id);
        EXPECT_EQ(pickId(1, fits.entity, fits.npcSex, fits.playerSex, fits.race, fits.phase), step->id);
        EXPECT_EQ(pickId(1, misses.entity, misses.npcSex, misses.playerSex, misses.race, misses.phase), "(none)")
            << step->id;
    }
    // An empty race asks nothing of the player's race.
    SetUp();
    add(forElfPlayers);
    EXPECT_EQ(pickId(1, "Smith", 0, 0, "", 4), "elves");
    // Another type, and a type nobody has, give nothing.
    EXPECT_EQ(pickId(10, "Smith", 0, 0, "", 4), "(none)");
    // Type 10 now has a step, but it names Smith while Elder asks, so the partner condition holds
    // for this type too.
    add(Conversation{.id = "trainer", .type = 10, .entities = {"Smith"}});
    EXPECT_EQ(pickId(10, "Elder", 0, 0, "", 6), "(none)");
}

TEST_F(ConversationPicking, EveryCandidateCanBeDrawn)
{
    for (const char* id : {"a", "b", "c"})
        add(Conversation{.id = id, .type = 1});
    add(Conversation{.id = "other", .type = 1, .entities = {"Elder"}});
    std::set<std::string> drawn;
    // If draws are even and independent, 200 tries miss a given id with a chance of (2/3)^200,
    // roughly 6e-36. The exact comparison also fails if "other" or a miss is ever drawn.
    for (int i = 0; i < 200; ++i)
        drawn.insert(pickId(1, "Smith", 0, 0, "", 4));
    EXPECT_EQ(drawn, (std::set<std::string>{"a", "b", "c"}));
}

TEST_F(ConversationPicking, AnOpeningStepCountsOnlyWhenItNamesThePartner)
{
    // No mod with opening steps is no error.
    EXPECT_FALSE(database.hasBeginConversation("Elder"));
    add(Conversation{.id = "anyone", .type = 1});
    // A step open to anyone can be picked, as the next line shows, yet it does not count as an
    // opening for Elder.
    EXPECT_FALSE(database.hasBeginConversation("Elder"));
    EXPECT_EQ(pickId(1, "Elder", 0, 0, "", 4), "anyone");
    add(Conversation{.id = "elder", .type = 1, .entities = {"Smith", "Elder"}});
    EXPECT_TRUE(database.hasBeginConversation("Elder"));
    // Names are compared whole, so a prefix of "Elder" does not match.
    EXPECT_FALSE(database.hasBeginConversation("Eld"));
    // Naming the partner is not enough: this step has type 10, and the openings counted above have
    // type 1.
    add(Conversation{.id = "trainer", .type = 10, .entities = {"Guard"}});
    EXPECT_FALSE(database.hasBeginConversation("Guard"));
}

} // namespace
