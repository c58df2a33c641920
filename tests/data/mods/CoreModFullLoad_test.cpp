// The core mod through the whole loading sequence, the way the game loads it before a world starts: no
// warning or error line, and every definition the program names by id is there.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Kelvane/audio/AudioEngine.h"
#include "Kelvane/audio/AudioTestSupport.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/log/LogCapture.h"
#include "Kelvane/render/RenderTestSupport.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/TextUtils.h"
#include "SourceTree.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/mods/ModLoader.h"
#include "data/portraits/PortraitDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "data/world/WorldDatabase.h"
#include "platform/RecordingStoreClient.h"
#include "platform/SteamWrapper.h"

namespace fs = std::filesystem;
using testing::HasSubstr;

namespace {

class CoreModFullLoad : public RecordingGpuTest
{
  protected:
    CoreModFullLoad()
    {
        // A copy, so nothing the loaders might write back can reach the source tree.
        fs::create_directories("data/mods");
        fs::copy(sourceRoot() / "data" / "mods" / "core_2", "data/mods/core_2", fs::copy_options::recursive);
        fs::create_directory_symlink(sourceRoot() / "data" / "Assets", "Assets");
        audio.init();
        // Cursors need a window; whether their pictures load is the asset tests' concern.
        assets.setCursorLoader(
            [](AssetRegistry::CursorTable&, std::int32_t, const std::string&, int, int) {});
        loader.setAssetRegistry(assets);
        loader.setAudioEngine(audio);
        loader.setSteamWrapper(steam);
    }

    TempWorkFolder folder;
    // Made before anything is captured: without a display its first use logs that it guessed the size.
    GlobalSettings& settings = GlobalSettings::instance();
    SdlAudioScope sdl;
    Kelvane::AudioEngine audio;
    AssetRegistry assets;
    platform::RecordingStoreClient store;
    Kelvane::SteamWrapper steam{store};
    ModLoader loader;
};

} // namespace

TEST_F(CoreModFullLoad, LoadsWithoutAWarningAndHasEveryDefinitionTheProgramNames)
{
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    {
        LogCapture log;
        loader.loadMods({"core_2"});
        EXPECT_THAT(log.text(), HasSubstr("All mods loaded."));
        // The clearing announces itself and the mods at warning level; nothing else may.
        std::string problems;
        for (const std::string& line : Kelvane::splitString(log.text(), '\n')) {
            const bool announcement = line == "[warning] ~~ Initializing mods loading. ~~" ||
                                      line == "[warning] Loading mods:" || line == "[warning] - core_2";
            if (!announcement && (line.rfind("[warning]", 0) == 0 || line.rfind("[error]", 0) == 0 ||
                                  line.rfind("[critical]", 0) == 0))
                problems += line + "\n";
        }
        EXPECT_EQ(problems, "");
    }

    const EntityDatabase& entities = EntityDatabase::instance();
    for (const char* id : {"core_2_Sea", "430"})
        EXPECT_EQ(entities.definitions().count(id), 1u) << "entity " << id;
    for (const char* id : {"16", "17", "54", "36", "120", "37", "34", "163", "core_2_Parry",
                           "core_2_Tame_animal", "core_2_Pet"})
        EXPECT_EQ(entities.animations().count(id), 1u) << "animation " << id;
    for (const char* id : {"12", "88", "89"})
        EXPECT_EQ(AbilityDatabase::instance().abilities().count(id), 1u) << "ability " << id;
    EXPECT_TRUE(BuildingRegistry::instance().hasBuildingMap("Village_Center_0"));
    EXPECT_NE(CharacterDatabase::instance().getPlayerTag(), "");
    EXPECT_FALSE(WorldDatabase::instance().getRiverResources().empty());

    // Every land biome a player can stand in has a local map to generate.
    for (int biome : {4, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18})
        EXPECT_FALSE(WorldDatabase::instance().getBiomeMapSettings(biome).empty()) << "biome " << biome;

    // Saves name each component by its text: all 74 must be there and tell the types apart.
    std::set<std::string> saveNames;
    for (int type = 1; type <= 74; ++type)
        saveNames.insert(MessageDatabase::instance().getComponentTypeText(type, false));
    saveNames.erase("");
    EXPECT_EQ(saveNames.size(), 74u);

    // Random portraits need a part of each of these types.
    for (int type : {2, 3, 5, 7, 10, 11, 14, 22, 25, 26, 27, 28, 29})
        EXPECT_FALSE(PortraitDatabase::instance().partsByType[type].empty()) << "portrait part type " << type;
}

TEST(CoreTutorial, HasEverySubjectTheGameActivates)
{
    std::ifstream in(sourceRoot() / "data" / "tutorial.json");
    const nlohmann::json tutorial = nlohmann::json::parse(in);
    // The game opens subjects by these names (the night hint of the sound queue is "nearby").
    for (const char* name :
         {"welcome", "welcome_demo", "movement",    "looking", "pickup", "inventory", "nearby",
          "combat",  "health",       "stamina",     "fatigue", "sight",  "building",  "creating_items",
          "hunger",  "world_map",    "leveling_up", "scoring", "crime",  "aging"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(tutorial.contains(name));
        EXPECT_TRUE(tutorial[name].contains("description"));
    }
}
