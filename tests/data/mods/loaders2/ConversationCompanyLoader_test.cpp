/*
 * Runs the conversation and company steps of the mod loader on fixture mods and on short JSON
 * texts, then reads the results back from the ConversationDatabase and HistoryNameParts
 * singletons. Each fixture class keeps a reference to its singleton, and Loaders2Test empties both
 * around a test, so a test sees what its own loads stored. Broken input does not throw out of the
 * loader, so the tests read the captured log as well as the tables.
 */
#include "data/mods/loaders2/Loaders2TestSupport.h"
#include "data/world/Biome.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Pair;

namespace {

class ConversationLoader : public Loaders2Test
{
  protected:
    ConversationDatabase& conversations = ConversationDatabase::instance();
};

TEST_F(ConversationLoader, ReadsConversationsAndSkipsABrokenOne)
{
    loader.loadConversations("folk", loaders2Mod("folk"));
    // Three ids are left, "hello", "odd" and "bye": the repeated "hello" takes one slot and
    // "broken" takes none.
    ASSERT_EQ(conversations.byId.size(), 3u);
    const Conversation& hello = *conversations.byId.at("hello");
    // The second "hello" replaced the first, in the id table and in its type's list.
    EXPECT_EQ(hello.text, "Hello again.");
    EXPECT_TRUE(hello.entities.empty());
    ASSERT_EQ(conversations.byType.at(1).size(), 1u);
    EXPECT_EQ(conversations.byType.at(1)[0]->text, "Hello again.");
    // A type outside the table is a plain step.
    EXPECT_EQ(conversations.byId.at("odd")->type, 0);
    EXPECT_THAT(log.text(), HasSubstr("Unable to load conversation id broken from file"));
    EXPECT_EQ(conversations.byId.count("broken"), 0u);
    EXPECT_EQ(conversations.byId.at("bye")->type, 7);
    EXPECT_EQ(linesWith("Conversations loaded."), 1);
}

TEST_F(ConversationLoader, ConvertsNamesAndNumberIds)
{
    loader.loadConversations("one", writeMod("conversations.json", R"({"conversations": [
        {"id": "hello", "type": "begin_conversation", "entities": ["loaders2_Elder", 17],
         "time": ["noon", "teatime", "night"], "player_race": [7, "8"], "npc_sex": 2, "options": ["bye"]}]})"));
    const Conversation& hello = *conversations.byId.at("hello");
    EXPECT_THAT(hello.entities, ElementsAre("loaders2_Elder", "17"));
    // Time names become numbers, "noon" 5 and "night" 10. The unknown "teatime" is dropped, unlike
    // an unknown type, which is stored as 0.
    EXPECT_THAT(hello.times, ElementsAre(5, 10));
    EXPECT_THAT(hello.playerRaces, ElementsAre("7", "8"));
    EXPECT_EQ(hello.npcSex, 2);
    // The JSON has no "player_sex", so this 0 is what the loader leaves when the key is absent.
    EXPECT_EQ(hello.playerSex, 0);
    EXPECT_THAT(hello.options, ElementsAre("bye"));
}

TEST_F(ConversationLoader, FilesOfTheWrongShapeStoreNothing)
{
    loader.loadConversations("broken", loaders2Mod("broken"));
    loader.loadConversations("list", writeMod("conversations.json", R"([{"id": "x", "type": "exit"}])"));
    EXPECT_TRUE(conversations.byId.empty());
    EXPECT_EQ(linesWith("Unable to load conversations from file"), 2);

    // No "conversations" at all is no failure; no file at all logs nothing.
    loader.loadConversations("empty", writeMod("conversations.json", "{}"));
    // The count covers the whole log of this test: the two failed loads end with this line as
    // well, and the empty object adds the third.
    EXPECT_EQ(linesWith("Conversations loaded."), 3);
    loader.loadConversations("none", writeMod("other.json", "{}"));
    EXPECT_EQ(linesWith("*** Loading conversations from mod none."), 0);
}

class CompanyLoader : public Loaders2Test
{
  protected:
    HistoryNameParts& parts = HistoryNameParts::instance();
};

TEST_F(CompanyLoader, ReplacesAllSevenTables)
{
    // A seeded entry that the folk mod lacks. It has to be gone after the load, which shows that
    // the table is replaced and not merged.
    parts.warBeginnings["old"] = {"Old"};
    loader.loadCompanies("folk", loaders2Mod("folk"));
    EXPECT_THAT(parts.companyPrefixes, ElementsAre("Reed"));
    EXPECT_THAT(parts.companySuffixes, ElementsAre("Guild"));
    EXPECT_THAT(parts.battlePrefixes.at(biomeFromName("forest")), ElementsAre("Green"));
    // "bog" and "marsh" are no biomes: both stand for 0, the later in key order wins.
    EXPECT_THAT(parts.battlePrefixes.at(0), ElementsAre("Marsh"));
    EXPECT_THAT(parts.warBeginnings, ElementsAre(Pair("0", ElementsAre("The"))));
    EXPECT_THAT(parts.warSuffixes.at("0"), ElementsAre("War"));

    // A later file with only "companies" empties the battle and war tables.
    loader.loadCompanies(
        "later", writeMod("npc/companies/companies.json", R"({"companies": {"prefixes": ["Salt"]}})"));
    EXPECT_THAT(parts.companyPrefixes, ElementsAre("Salt"));
    EXPECT_TRUE(parts.companySuffixes.empty());
    EXPECT_TRUE(parts.battlePrefixes.empty());
    EXPECT_TRUE(parts.warBeginnings.empty());
}

TEST_F(CompanyLoader, ABrokenOrUnparsableFileChangesNoTable)
{
    // Loaded first so that the failing loads below have filled tables to leave alone.
    loader.loadCompanies("folk", loaders2Mod("folk"));
    loader.loadCompanies("broken", loaders2Mod("broken"));
    EXPECT_THAT(log.text(), HasSubstr("Unable to load companies data from"));
    EXPECT_THAT(log.text(), HasSubstr("companies.count"));
    // This text breaks off inside the JSON and fails in the parser, while the fixture above fails
    // on a key, "companies.count". Both have to leave the "folk" tables standing.
    loader.loadCompanies("torn", writeMod("npc/companies/companies.json", R"({"companies": )"));
    EXPECT_THAT(parts.companySuffixes, ElementsAre("Guild"));
    EXPECT_THAT(parts.battlePrefixes.at(0), ElementsAre("Marsh"));
}

} // namespace
