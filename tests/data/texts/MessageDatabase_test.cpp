/*
 * Checks how message files are read into the tables of MessageDatabase and how the getters answer.
 * Reading goes through a document that is set first and then spread over the tables by
 * readSections, whose flag decides whether a later file adds to the tables or empties some of them
 * first. A malformed entry ends the reading with an error that names its place. The lookup tests
 * then cover keys that are not there: many getters log an error and return a fallback, some throw,
 * and category texts are silently empty.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "Kelvane/log/LogCapture.h"
#include "data/json/JsonRead.h"
#include "data/texts/MessageDatabase.h"
#include "data/texts/RegistryFixture.h"

using Kelvane::Color;
using nlohmann::json;

namespace {

// Does not clear the database, so a second call on the same one acts like a further mod loaded
// after the first.
void load(MessageDatabase& database, const std::string& fixture, bool overwrite)
{
    database.document = registryFixture(fixture);
    database.readSections(overwrite);
}

std::vector<std::string> messageTexts(const MessageDatabase& database)
{
    std::vector<std::string> texts;
    for (const auto& label : database.messages)
        texts.push_back(label.text);
    return texts;
}

TEST(MessageDatabaseSections, ReadEachSectionIntoItsTable)
{
    MessageDatabase database;
    load(database, "messages_core.json", false);

    const auto& first = database.getMessage(0);
    EXPECT_EQ(first.text, "You see {}.");
    EXPECT_EQ(first.color, Color(10, 20, 30, 40));
    EXPECT_EQ(first.alignment, 0);
    EXPECT_EQ(database.getMessage(1).alignment, 1);
    EXPECT_EQ(database.getMessage(2).alignment, 2);
    EXPECT_EQ(database.getMessage(2).color, Color(5, 6, 7, 255));

    EXPECT_EQ(database.equipmentSlotIds, (std::map<int, std::string>{{-1, "none"}, {0, "head"}}));
    // The flag chooses between the two texts of a component type, its id and its description.
    EXPECT_EQ(database.getComponentTypeText(1, false), "ability_user");
    EXPECT_EQ(database.getComponentTypeText(1, true), "Uses abilities");
    // Damage colours carry no alpha.
    EXPECT_EQ(database.getDamageType(0).color, Color(200, 100, 50, 255));
    // The colour of an item type is the common one held by the database.
    EXPECT_EQ(database.getItemType(1).color, database.itemTypeColor);
    EXPECT_EQ(database.getDayPart(1).color, Color(140, 140, 140, 155));
    // The flag picks the table: true reads the success text and false the failure text of the same
    // id.
    EXPECT_EQ(database.getAbilityEffectOutcome(3, true).color, Color(0, 200, 0, 255));
    EXPECT_EQ(database.getAbilityEffectOutcome(3, false).text, "It fails");
    EXPECT_EQ(database.comparisons.at(-1).text, "better");
    EXPECT_EQ(database.getActionType(4, true), "Cuts wood");
    EXPECT_EQ(database.getActionPlanDescription("AChase"), "Chasing");
    EXPECT_EQ(database.deathCauses.at(3), "slain");
    EXPECT_EQ(database.listItemTypes(), (std::map<int, std::string>{{0, "weapon"}, {1, "armor"}}));
}

TEST(MessageDatabaseSections, SecondModAppendsMessagesAndMergesTables)
{
    MessageDatabase database;
    load(database, "messages_core.json", false);
    load(database, "messages_mod.json", false);

    // The mod's messages are numbered on after the three of the core file, so its first one
    // becomes message 3 and the earlier numbers keep their texts.
    EXPECT_EQ(messageTexts(database), (std::vector<std::string>{"You see {}.", "Centred", "Right", "Mod one",
                                                                "Mod two", "Mod three"}));
    // The first text of a crime stays; new indexes are added.
    EXPECT_EQ(database.crimes,
              (std::map<int, std::string>{{0, "none"}, {1, "pickpocketing"}, {2, "robbery"}}));
    // Directions are replaced whole.
    EXPECT_EQ(database.directions, (std::map<std::string, std::string>{{"e", "east"}}));
    // Unlike a crime, a slot id that comes again takes the later text, so none becomes hands. The
    // mod does not name slot 0, which stays as it was.
    EXPECT_EQ(database.equipmentSlotIds.at(-1), "hands");
    EXPECT_EQ(database.equipmentSlotIds.at(0), "head");
    EXPECT_EQ(database.skillLevels, (std::vector<std::string>{"novice", "expert"}));
}

TEST(MessageDatabaseSections, OverwriteEmptiesOnlyTheSectionsItsFileHolds)
{
    MessageDatabase database;
    load(database, "messages_core.json", false);
    load(database, "messages_mod.json", true);

    EXPECT_EQ(messageTexts(database), (std::vector<std::string>{"Mod one", "Mod two", "Mod three"}));
    // The mod's messages now start at 0, so 3 is past the end. With appending it would have been
    // the mod's first message.
    LogCapture log;
    EXPECT_EQ(database.getMessage(3).text, "Unknown");
    // All three texts are the mod's own here; without overwriting, 0 and 1 kept those of the core
    // file.
    EXPECT_EQ(database.crimes, (std::map<int, std::string>{{0, "nothing"}, {1, "theft"}, {2, "robbery"}}));
    // eq_slot loses its ids only; its names survive.
    EXPECT_EQ(database.equipmentSlotIds, (std::map<int, std::string>{{-1, "hands"}}));
    EXPECT_EQ(database.equipmentSlotNames.at(0), "Head");
    // Never emptied, even by an overwriting mod.
    EXPECT_EQ(database.milestoneSteps, (std::map<int, std::string>{{1, "First step"}, {2, "Second step"}}));
    EXPECT_EQ(database.skillLevels, (std::vector<std::string>{"novice", "expert"}));
    // Absent sections keep their tables.
    EXPECT_EQ(database.getRarity(0), "common");
}

TEST(MessageDatabaseSections, MalformedEntryStopsReadingAndNamesWhereItFailed)
{
    struct Case
    {
        const char* document;
        // The place that the error text must contain. It is searched as a part of the text, so
        // main[0] would also match a deeper place such as main[0].color.
        const char* where;
    };
    const Case cases[] = {
        {R"({"main": [{"format": 5, "color": [1, 2, 3, 4]}]})", "main[0].format"},
        {R"({"main": [{"format": "a", "color": [1, 2]}]})", "main[0]"},
        {R"({"main": [{"format": "a"}]})", "main[0].color"},
        {R"({"hit_location": ["head", 7]})", "hit_location[1]"},
        {R"({"tool_types": [{"name": "Axe"}]})", "tool_types[0].id"},
        {R"({"rarity": {"common": 1}})", "rarity"},
        {R"({"directions": {"n": 1}})", "directions.n"},
    };
    for (const Case& c : cases) {
        // A new database for each document, so that no case sees what another one read before it
        // failed.
        MessageDatabase database;
        database.document = json::parse(c.document);
        try {
            database.readSections(false);
            // Reached only when nothing was thrown; without it such a case would pass unnoticed.
            ADD_FAILURE() << c.document;
        } catch (const DataReadError& error) {
            EXPECT_NE(std::string(error.what()).find(c.where), std::string::npos) << error.what();
        }
    }

    // Sections read before the failure keep what they got; later ones are not read.
    MessageDatabase database;
    // The json type keeps its keys sorted, which puts hit_location before main. That main is read
    // all the same shows that readSections follows its own order of sections and not that of the
    // document.
    database.document = json::parse(R"({"main": [{"format": "kept", "color": [1, 2, 3, 4]}],
                                        "hit_location": [1], "rarity": ["not read"]})");
    EXPECT_THROW(database.readSections(false), DataReadError);
    EXPECT_EQ(messageTexts(database), std::vector<std::string>{"kept"});
    EXPECT_TRUE(database.rarities.empty());
}

TEST(MessageDatabaseLookups, UnknownKeysLogTheirLineAndAnswerTheFallback)
{
    MessageDatabase database;
    load(database, "messages_core.json", false);

    struct Case
    {
        // Held as functions so that each lookup runs inside its own log capture, and so that
        // getters with different return types fit into one table.
        std::function<std::string()> lookup;
        const char* fallback;
        const char* line;
    };
    // The core file holds three messages, so 3 is the first number past the end. -1 and the
    // largest int check that neither side of the range slips through.
    const Case cases[] = {
        {[&] { return database.getMessage(3).text; }, "Unknown", "Unable to determine message 3."},
        {[&] { return database.getMessage(-1).text; }, "Unknown", "Unable to determine message -1."},
        {[&] { return database.getMessage(2147483647).text; }, "Unknown",
         "Unable to determine message 2147483647."},
        {[&] { return database.getDayPart(9).text; }, "Unknown", "Unable to determine day part 9."},
        {[&] { return database.getItemType(9).text; }, "Unknown", "Unable to determine item type 9."},
        {[&] { return database.getDamageType(9).text; }, "Unknown", "Unable to determine damage types 9."},
        {[&] { return database.getLiquidType(9).text; }, "Unknown", "Unable to determine liquid type 9."},
        {[&] { return database.getWeaponType(9); }, "", "Unable to determine weapon type 9."},
        {[&] { return database.getAbilityEffect(9); }, "", "Unable to determine ability effect 9."},
        {[&] { return database.getAbilityTarget(9); }, "", "Unable to determine ability target 9."},
        {[&] { return database.getAbilityRequirement(9); }, "", "Unable to determine ability requirement 9."},
        {[&] { return database.getActionType(9, false); }, "", "Unable to determine action type 9."},
        {[&] { return database.getInputState(9, 0).first; }, "", "Unable to determine input state 9."},
        {[&] { return database.getActionPlanDescription("AWander"); }, "Doing something mysterious",
         "Unable to determine action plan description AWander."},
        {[&] { return database.getRarity(9); }, "Unknown rarity", "Unable to determine rarity 9."},
        {[&] { return database.getToolType(9); }, "Unknown tool type", "Unable to determine tool type 9."},
        {[&] { return database.getResourceType(9); }, "Unknown resource type",
         "Unable to determine resource type 9."},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(c.lookup(), c.fallback) << c.line;
        // The whole log is compared, so a second line or another level fails the case as well.
        EXPECT_EQ(log.text(), std::string("[error] ") + c.line + "\n");
    }
}

TEST(MessageDatabaseLookups, SpecialRules)
{
    MessageDatabase database;
    load(database, "messages_core.json", false);

    // The id must be in both outcome tables.
    database.abilitySuccess.emplace(8, Kelvane::TextLabel("only success", Color(), 0));
    {
        LogCapture log;
        // The success text exists, but without a failure text the id counts as unknown even when
        // success is asked for.
        EXPECT_EQ(database.getAbilityEffectOutcome(8, true).text, "Unknown");
        EXPECT_NE(log.text().find("Unable to determine ability effect success / fail 8."), std::string::npos);
    }

    // Pairs of sub mode and the state whose text is expected for state 31: sub mode 0 answers with
    // state 5, while sub mode 7 stays with 31 itself.
    const std::pair<int, int> replaced[] = {{0, 5}, {1, 4}, {2, 11}, {3, 3}, {7, 31}};
    for (auto [subMode, state] : replaced) {
        // Each text carries the number of its state, so the answer tells which entry was read.
        database.inputStates[state] = {"state " + std::to_string(state), ""};
        EXPECT_EQ(database.getInputState(31, subMode).first, "state " + std::to_string(state)) << subMode;
    }
    // Sub mode 0 redirects state 31 but leaves state 11 alone. The text was stored by the loop
    // above.
    EXPECT_EQ(database.getInputState(11, 0).first, "state 11");

    // These two getters have no fallback: an unknown number throws, and a caller has to be ready
    // for it.
    EXPECT_THROW(database.getLocationDifficulty(2), std::out_of_range);
    EXPECT_THROW(database.getComponentTypeText(74, false), std::out_of_range);
    EXPECT_EQ(database.getLocationDifficulty(1), "Easy");

    // A missing category or number is no error here: the answer is empty and nothing is logged.
    // Adding a text again for the same category and number replaces the first.
    LogCapture silent;
    database.addCategoryText("elves", 2, "Elven town");
    database.addCategoryText("elves", 2, "Elven city");
    EXPECT_EQ(database.getCategoryText("elves", 2), "Elven city");
    EXPECT_EQ(database.getCategoryText("elves", 3), "");
    EXPECT_EQ(database.getCategoryText("dwarves", 2), "");
    EXPECT_EQ(silent.text(), "");
}

} // namespace
