#pragma once
// A working folder laid out as beside the program (the core mod, a fixture mod, the pictures), saves and
// backups of its own, a recording store, and a new world of the Tiny size and one people to make.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/render/RenderTestSupport.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "SourceTree.h"
#include "core/WorldReset.h"
#include "core/save/SaveGameIO.h"
#include "data/assets/AssetRegistry.h"
#include "data/mods/ModLoader.h"
#include "data/mods/ModTraces.h"
#include "platform/RecordingStoreClient.h"
#include "platform/SteamAchievements.h"
#include "platform/SteamWrapper.h"
#include "worldgen/NewWorld.h"
#include "worldgen/WorldgenTestSupport.h"

class NewWorldPipeline : public RecordingGpuTest
{
  protected:
    NewWorldPipeline()
    {
        std::filesystem::create_directories("data/mods");
        std::filesystem::create_directory_symlink(sourceRoot() / "data" / "mods" / "core_2", "data/mods/core_2");
        std::filesystem::create_directory_symlink(sourceRoot() / "tests" / "fixtures" / "mods" / "newworld" / "marshfolk",
                                     "data/mods/marshfolk");
        std::filesystem::create_directory_symlink(sourceRoot() / "data" / "Assets", "Assets");
        assets.setCursorLoader([](AssetRegistry::CursorTable&, std::int32_t, const std::string&, int, int) {});
        ModLoader::instance().setAssetRegistry(assets);
        savedMods = GlobalSettings::instance().mods;
        GlobalSettings::instance().mods = {"core_2"};
        SaveGameIO::instance().savesFolder = (folder.root() / "saves").string();
        SaveGameIO::instance().backupsFolder = (folder.root() / "backups").string();
        // Started with logging: a start without it puts the whole process's logs into the quiet run's
        // single errors.log for good, and the suites after this one wrote their history there.
        steam.start(true);
        store.answers.stats["worlds"] = 0;
        world.achievements = &achievements;
        world.seedText = "abcdefghi";
        world.worldPower = 5;
        world.settlementAmount = 1;
    }

    ~NewWorldPipeline() override
    {
        resetWorldState();
        unloadModsForTests();
        ModLoader::instance().setAssetRegistry(AssetRegistry::instance());
        ModLoader::instance().setCoreAssetLoader({});
        GlobalSettings::instance().mods = savedMods;
        SaveGameIO::instance().savesFolder.clear();
        SaveGameIO::instance().backupsFolder.clear();
    }

    int countedWorlds() const
    {
        return static_cast<int>(std::count_if(store.calls().begin(), store.calls().end(), [](const std::string& call) {
            return call.rfind("setStat(worlds", 0) == 0;
        }));
    }

    TempWorkFolder folder;
    QuietWorldLog quiet;
    AssetRegistry assets;
    std::vector<std::string> savedMods;
    platform::RecordingStoreClient store;
    Kelvane::SteamWrapper steam{store};
    Kelvane::SteamAchievements achievements{store, steam};
    NewWorld world;
};
