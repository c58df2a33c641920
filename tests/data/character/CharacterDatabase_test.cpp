/*
 * Exercises the lookups of CharacterDatabase, above all what they answer when nothing matches: a
 * default race, an empty or "invalid" string, 0, or the first production action. Each test gets a
 * fresh database from the fixture, with three races and two global bounties, and so needs no
 * clean-up. Where a miss should be logged, a LogCapture opened before the call holds the text to
 * compare.
 */
#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "Kelvane/log/Logger.h"
#include "data/character/CharacterDatabase.h"
#include "data/character/CharacterTypes.h"

namespace {

Race race(const std::string& id, const std::string& name, bool playable = false)
{
    Race made;
    made.id = id;
    made.name = name;
    made.playable = playable;
    return made;
}

class CharacterDatabaseTest : public ::testing::Test
{
  protected:
    CharacterDatabaseTest()
    {
        // Lines meant for the default log land in "errors.log" here, where the capture sees them.
        Kelvane::getLogger("errors.log");
        database.defaultRace.name = "Unknown";
        Race human = race("human", "Human", true);
        human.baseEntities = {{1, "human_recruit"}, {2, "human_leader"}};
        // Crime 5 is listed here and in the global table, 6 only here, and 1 only in the global
        // table, so the bounty test can tell the cases apart.
        human.crimes = {{5, 900}, {6, 10}};
        database.setRace(human);
        database.setRace(race("elf", "Elf", true));
        // Shares the name of the human race on purpose, for the lookup by name, and is not
        // playable.
        database.setRace(race("beast", "Human"));
        database.crimeBounties = {{1, 20}, {5, 500}};
    }

    CharacterDatabase database;
};

TEST_F(CharacterDatabaseTest, RaceLookupsFallBackToTheDefaultRace)
{
    LogCapture log;
    EXPECT_EQ(database.getRaceById("elf").name, "Elf");
    // An empty id means no race and gets the default race quietly, while an unknown id also writes
    // an error. The empty log has to be checked before "orc" is asked for.
    EXPECT_EQ(database.getRaceById("").name, "Unknown");
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(database.getRaceById("orc").name, "Unknown");
    EXPECT_EQ(log.text(), "[error] Unable to fetch race by id orc\n");

    // Several races may share a name: the first in id order is found.
    EXPECT_EQ(database.getRaceByName("Human").id, "beast");
    EXPECT_EQ(database.getRaceByName("Dwarf").name, "Unknown");
    // A search and not an exact match, because the line about "orc" is still in the same capture.
    EXPECT_NE(log.text().find("Unable to fetch race by name Dwarf"), std::string::npos);

    std::vector<std::string> playable;
    for (const Race& each : database.playableRaces())
        playable.push_back(each.id);
    EXPECT_EQ(playable, (std::vector<std::string>{"elf", "human"}));
}

TEST_F(CharacterDatabaseTest, ARaceGivenAgainReplacesTheWholeRace)
{
    Race second = race("human", "Men");
    database.setRace(second);
    EXPECT_EQ(database.getRaceById("human").name, "Men");
    // The second race has no base entities and is not playable. Both checks would fail if the new
    // race were merged into the old one.
    EXPECT_TRUE(database.getRaceById("human").baseEntities.empty());
    EXPECT_FALSE(database.getRaceById("human").playable);
}

TEST_F(CharacterDatabaseTest, BaseEntitiesByMemberType)
{
    LogCapture log;
    EXPECT_EQ(database.baseEntityForRace("human", 2), "human_leader");
    EXPECT_EQ(log.text(), "");

    struct Case
    {
        const char* raceId;
        int memberType;
        // The message carries the name of the member type. Type 9 has none, which leaves two
        // spaces in a row in the text.
        const char* line;
    };
    const Case missing[] = {
        {"human", 0, "Could not find base entity None for race human."},
        {"human", 4, "Could not find base entity Adult for race human."},
        {"human", 9, "Could not find base entity  for race human."},
        {"orc", 1, "Could not find base entity Recruit for race orc."},
    };
    for (const Case& c : missing) {
        // A new capture for each case, so a line logged by an earlier one cannot satisfy the
        // search.
        LogCapture each;
        EXPECT_EQ(database.baseEntityForRace(c.raceId, c.memberType), "");
        EXPECT_NE(each.text().find(c.line), std::string::npos) << each.text();
    }
}

TEST_F(CharacterDatabaseTest, CrimeBountiesPreferTheRaceButNeedAGlobalEntry)
{
    struct Case
    {
        int crime;
        const char* raceId;
        int bounty;
    };
    // The race's amount counts only if the global table knows the crime: human lists 6 at 10, yet
    // the result is 0, the same as for 3, which is listed nowhere.
    const Case cases[] = {
        {5, "human", 900}, // overridden by the race
        {5, "elf", 500},   // the global amount
        {5, "orc", 500},   // unknown race
        {6, "human", 0},   // listed by the race only
        {1, "human", 20},  {3, "elf", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(database.crimeBounty(c.crime, c.raceId), c.bounty) << c.crime << " " << c.raceId;
}

TEST_F(CharacterDatabaseTest, TagsAndTheirOptions)
{
    const int player = static_cast<int>(TagOption::PlayerTag);
    const int sleeps = static_cast<int>(TagOption::SleepInBed);
    EXPECT_EQ(database.getPlayerTag(), "");

    database.addTag("b_people", "People", {sleeps, player});
    database.addTag("a_beasts", "Beasts", {sleeps});
    database.addTag("c_heroes", "Heroes", {player});
    // "a_beasts" lacks the player option and is passed over.
    EXPECT_EQ(database.getPlayerTag(), "b_people");
    EXPECT_EQ(database.tagById("a_beasts"), "Beasts");
    EXPECT_TRUE(database.tagHasOption("a_beasts", sleeps));
    EXPECT_FALSE(database.tagHasOption("a_beasts", player));
    // An unknown tag simply has no options. In a list it is skipped, and one matching tag is
    // enough.
    EXPECT_FALSE(database.tagHasOption("ghosts", sleeps));
    EXPECT_TRUE(database.anyTagHasOption({"ghosts", "c_heroes"}, player));
    EXPECT_FALSE(database.anyTagHasOption({"ghosts", "a_beasts"}, player));

    // A tag given again replaces its name and options.
    database.addTag("b_people", "Folk", {sleeps});
    EXPECT_EQ(database.tagById("b_people"), "Folk");
    EXPECT_EQ(database.getPlayerTag(), "c_heroes");

    // A mod that replaces the tags leaves none of the old ones behind.
    database.clearTags();
    EXPECT_EQ(database.getPlayerTag(), "");
    EXPECT_FALSE(database.tagHasOption("c_heroes", player));

    LogCapture log;
    EXPECT_EQ(database.tagById("ghosts"), "invalid");
    EXPECT_NE(log.text().find("invalid tag attempted ghosts"), std::string::npos);
}

TEST_F(CharacterDatabaseTest, ProductionActionsAreReplacedByIdAndFallBackToTheFirst)
{
    // With no actions added there is no first one to fall back to, so a default action with an
    // empty id and a scale of 5 is returned.
    EXPECT_EQ(database.getProductionAction("chop").id, "");
    EXPECT_EQ(database.getProductionAction("chop").timeStatisticScale, 5);

    ProductionAction chop;
    chop.id = "chop";
    chop.name = "Chop";
    ProductionAction mine;
    mine.id = "mine";
    database.addProductionAction(chop);
    database.addProductionAction(mine);
    chop.name = "Fell";
    // The same id again replaces the entry where it stands: the count stays 2, and "chop" is still
    // first, as the fallback for "fish" shows.
    database.addProductionAction(chop);

    ASSERT_EQ(database.productionActions.size(), 2u);
    EXPECT_EQ(database.getProductionAction("chop").name, "Fell");
    EXPECT_EQ(database.getProductionAction("mine").id, "mine");
    EXPECT_EQ(database.getProductionAction("fish").id, "chop");
}

} // namespace
