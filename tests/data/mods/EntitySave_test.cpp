/*
 * Saves entity definitions through the mod loader and checks the files and ids that result. The id
 * is passed by reference: empty for a new entity, which then receives one, and filled for an
 * existing entity, which keeps it. File names follow the entity's name, so a rename means writing
 * a new file and removing the old one. The tests therefore look at both files, also when the save
 * is refused or fails.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ModLoaderTestSupport.h"
#include "data/entities/EntityDatabase.h"

using nlohmann::json;
using testing::HasSubstr;

namespace {

// Carries no id on purpose: saveEntities has to put it into the written definition.
json definition(const std::string& name)
{
    return {{"name", name}, {"description", "Sharp."}, {"components", json::array({"name"})}};
}

class EntitySaveTest : public ModLoaderTest
{
  protected:
    // The current mod gives new ids their prefix and decides into which folder the files go.
    EntitySaveTest() { loader.currentMod = "mymod"; }

    // The entity registry holds these definitions, as after a load.
    void known(const std::map<std::string, std::string>& names)
    {
        std::map<std::string, json> definitions;
        for (const auto& [id, name] : names) {
            definitions[id] = definition(name);
            // The id goes into the body as well as the map key, just as a saved file carries it.
            definitions[id]["id"] = id;
        }
        EntityDatabase::instance().loadDefinitions(definitions);
    }

    static bool exists(const std::string& file)
    {
        return std::filesystem::exists("data/mods/mymod/entities/" + file);
    }

    static json saved(const std::string& file)
    {
        return json::parse(readTestFile("data/mods/mymod/entities/" + file));
    }
};

} // namespace

TEST_F(EntitySaveTest, ANewDefinitionIsNamedAfterTheModAndItsName)
{
    std::string id;
    ASSERT_TRUE(loader.saveEntities(id, definition("Iron Sword")));

    // The mod's name is put in front and the space becomes an underscore. The file name gets the
    // underscore but not the prefix.
    EXPECT_EQ(id, "mymod_Iron_Sword");
    EXPECT_EQ(saved("Iron_Sword.json")["id"], "mymod_Iron_Sword");
    EXPECT_EQ(readTestFile("data/mods/mymod/entities/Iron_Sword.json").front(), '{');
    // Position 1 is right behind the opening brace: the file is indented with tabs, and
    // "components" comes first because the keys are sorted.
    EXPECT_EQ(readTestFile("data/mods/mymod/entities/Iron_Sword.json").find("\n\t\"components\""), 1u);
    EXPECT_EQ(loader.stagedEntities.at("mymod_Iron_Sword")["name"], "Iron Sword");
}

TEST_F(EntitySaveTest, ARenamedDefinitionMovesToItsNewFileAndKeepsItsId)
{
    std::string id;
    ASSERT_TRUE(loader.saveEntities(id, definition("Iron Sword")));
    known({{id, "Iron Sword"}});

    ASSERT_TRUE(loader.saveEntities(id, definition("Steel Sword")));
    // The id still says Iron_Sword after the rename, because other definitions may refer to it.
    // From here on it no longer matches the file name.
    EXPECT_EQ(id, "mymod_Iron_Sword");
    EXPECT_FALSE(exists("Iron_Sword.json"));
    EXPECT_EQ(saved("Steel_Sword.json")["id"], "mymod_Iron_Sword");
}

TEST_F(EntitySaveTest, DefinitionsWithOldNumericIdsKeepTheIdInTheirFileName)
{
    writeTestFile("data/mods/mymod/entities/57_Bear.json", R"({"id": "57", "name": "Bear"})");
    known({{"57", "Bear"}});
    std::string id = "57";

    ASSERT_TRUE(loader.saveEntities(id, definition("Bear")));
    // The file written by hand had no description, so finding one proves that it was rewritten
    // under the same name.
    EXPECT_EQ(saved("57_Bear.json")["description"], "Sharp.");
    ASSERT_TRUE(loader.saveEntities(id, definition("Cave Bear")));
    EXPECT_FALSE(exists("57_Bear.json"));
    EXPECT_EQ(saved("57_Cave_Bear.json")["id"], "57");
}

TEST_F(EntitySaveTest, NothingIsWrittenWithoutAUsableName)
{
    // In order: no name, an empty name, a name of punctuation that leaves nothing for a file name,
    // and a name that is no text.
    const json cases[] = {json{{"description", "x"}}, definition(""), definition("?!."), json{{"name", 3}}};
    for (const json& unusable : cases) {
        std::string id;
        EXPECT_FALSE(loader.saveEntities(id, unusable)) << unusable.dump();
        EXPECT_TRUE(id.empty());
    }
    // This is the file that an empty file name would have produced.
    EXPECT_FALSE(std::filesystem::exists("data/mods/mymod/entities/.json"));
    EXPECT_TRUE(loader.stagedEntities.empty());
}

TEST_F(EntitySaveTest, AnotherDefinitionsFileIsNeverOverwritten)
{
    // "Iron Sword!" and "Iron Sword" share the file name Iron_Sword.
    std::string first;
    ASSERT_TRUE(loader.saveEntities(first, definition("Iron Sword")));
    known({{first, "Iron Sword"}});
    std::string second = "mymod_Blade";
    known({{first, "Iron Sword"}, {second, "Blade"}});
    writeTestFile("data/mods/mymod/entities/Blade.json", R"({"id": "mymod_Blade", "name": "Blade"})");

    // The target file exists and holds another id, so the save is refused before anything is
    // written or removed.
    EXPECT_FALSE(loader.saveEntities(second, definition("Iron Sword!")));
    EXPECT_EQ(saved("Iron_Sword.json")["id"], "mymod_Iron_Sword");
    EXPECT_TRUE(exists("Blade.json")) << "the old file stays when the new one is not written";
    EXPECT_THAT(log.text(), HasSubstr("holds entity mymod_Iron_Sword"));
}

TEST_F(EntitySaveTest, AFailedWriteKeepsTheOldFileAndReportsFailure)
{
    std::string id;
    ASSERT_TRUE(loader.saveEntities(id, definition("Iron Sword")));
    known({{id, "Iron Sword"}});
    // A folder where the new file should go makes the write fail.
    std::filesystem::create_directories("data/mods/mymod/entities/Steel_Sword.json");

    EXPECT_FALSE(loader.saveEntities(id, definition("Steel Sword")));
    // The old file may go only after the new one has been written; removing it first would lose
    // the entity here.
    EXPECT_EQ(saved("Iron_Sword.json")["name"], "Iron Sword");
}
