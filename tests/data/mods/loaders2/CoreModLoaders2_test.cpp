/*
 * Loads the shipped core_2 mod straight from the source tree and checks that the loader accepts it
 * without an error or warning line, that the tables it feeds are filled and that its sounds can be
 * read. The set-up resets the registries first and stages the entity definitions after that,
 * before a test calls a load step. One test runs the steps on the fixture's silent engine, the
 * other lends the loader an opened engine for the character and event steps.
 */
#include "Kelvane/audio/AudioTestSupport.h"
#include "Kelvane/io/Files.h"
#include "Kelvane/io/Json.h"
#include "data/entities/NameLists.h"
#include "data/mods/loaders2/Loaders2TestSupport.h"

using testing::HasSubstr;
using testing::Not;

namespace {

// The shipped core mod, with its entity definitions staged as the entity loader leaves them.
class CoreModLoaders2 : public Loaders2Test
{
  protected:
    void SetUp() override
    {
        // Has to come first: it empties the registries and hands the loader its assets and audio
        // engine.
        Loaders2Test::SetUp();
        for (const std::string& path : Kelvane::listFiles(folder + "/entities")) {
            nlohmann::json definition;
            // A fatal failure in SetUp makes the test framework skip the test body, so no step
            // runs on half-staged definitions.
            ASSERT_TRUE(Kelvane::readJsonFile(definition, path)) << path;
            loader.stagedEntities[definition.at("id").get<std::string>()] = definition;
        }
    }

    const std::string folder = (sourceRoot() / "data" / "mods" / "core_2").lexically_normal().string();
};

TEST_F(CoreModLoaders2, EveryFileReadsWithoutAnErrorOrWarning)
{
    loader.loadDialogues("core_2", folder);
    // Has to run before loadRaceNames, which takes the name file paths from the races stored here.
    loader.loadCharacter("core_2", folder, true);
    loader.loadEvents("core_2", folder, true);
    loader.loadBuildings("core_2", folder);
    loader.loadBuildingMaps("core_2", folder);
    loader.loadBuildingNames("core_2", folder);
    loader.loadBuildingGroups("core_2", folder);
    loader.loadRegionNames("core_2", folder);
    loader.loadCompanies("core_2", folder);
    loader.loadConversations("core_2", folder);
    NameLists lists;
    loader.loadRaceNames(lists, folder);

    EXPECT_THAT(log.text(), Not(HasSubstr("[error]")));
    EXPECT_THAT(log.text(), Not(HasSubstr("[warning]")));
    EXPECT_FALSE(DialogueDatabase::instance().dialogues.empty());
    EXPECT_FALSE(CharacterDatabase::instance().races.empty());
    EXPECT_FALSE(CharacterDatabase::instance().productionActions.empty());
    EXPECT_FALSE(WorldEventRegistry::instance().events.empty());
    EXPECT_FALSE(BuildingRegistry::instance().definitions.empty());
    EXPECT_FALSE(BuildingRegistry::instance().buildingMaps.empty());
    EXPECT_FALSE(BuildingRegistry::instance().namingRules.empty());
    EXPECT_FALSE(BuildingRegistry::instance().groups.empty());
    EXPECT_FALSE(WorldDatabase::instance().regionNames.empty());
    EXPECT_FALSE(HistoryNameParts::instance().companyPrefixes.empty());
    EXPECT_FALSE(HistoryNameParts::instance().surnamePrefixes.empty());
    EXPECT_FALSE(ConversationDatabase::instance().byId.empty());
    // Lists are keyed by file path, so this holds only if each race names a male and a female file
    // of its own: 3 races would need 6 lists. A shared, empty or missing file lowers the count.
    EXPECT_EQ(lists.lists.size(), 2 * CharacterDatabase::instance().races.size());
}

// Every sound the core characters and events name is a file of the mod that the mixer reads.
TEST_F(CoreModLoaders2, SoundsAreFilesOfTheMod)
{
    // Declared before the engine so that it is destroyed after it.
    SdlAudioScope sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    Kelvane::AudioEngine engine;
    engine.init();
    ASSERT_TRUE(engine.isOpen());
    loader.setAudioEngine(engine);
    loader.loadCharacter("core_2", folder, true);
    loader.loadEvents("core_2", folder, true);
    EXPECT_THAT(log.text(), Not(HasSubstr("Unable to load the sound")));
    EXPECT_FALSE(assets.productionSounds.empty());
    EXPECT_FALSE(assets.eventSounds.empty());
    // The registry outlives the local engine, so the sounds loaded through that engine are dropped
    // while it still exists.
    assets.productionSounds.clear();
    assets.eventSounds.clear();
    // The loader outlives this engine too and gets the fixture's own one back before the local one
    // is destroyed.
    loader.setAudioEngine(audio);
}

} // namespace
