#pragma once
// The core mod and the game's pictures linked into a test's work folder, where the program finds them
// beside itself, loaded through an asset registry of the test's own and saving its worlds into the
// folder. Made after the work folder; undoes all of it, the world made on it too, before the folder goes.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "SourceTree.h"
#include "core/WorldReset.h"
#include "core/save/SaveGameIO.h"
#include "data/assets/AssetRegistry.h"
#include "data/mods/ModLoader.h"
#include "data/mods/ModTraces.h"

class CoreModFolder
{
  public:
    explicit CoreModFolder(const TempWorkFolder& folder)
    {
        namespace fs = std::filesystem;
        fs::create_directories("data/mods");
        fs::create_directory_symlink(sourceRoot() / "data" / "mods" / "core_2", "data/mods/core_2");
        fs::create_directory_symlink(sourceRoot() / "data" / "Assets", "Assets");
        assets.setCursorLoader([](AssetRegistry::CursorTable&, std::int32_t, const std::string&, int, int) {});
        ModLoader::instance().setAssetRegistry(assets);
        savedMods = GlobalSettings::instance().mods;
        GlobalSettings::instance().mods = {"core_2"};
        SaveGameIO::instance().savesFolder = (folder.root() / "saves").string();
        SaveGameIO::instance().backupsFolder = (folder.root() / "backups").string();
    }

    ~CoreModFolder()
    {
        resetWorldState();
        unloadModsForTests();
        ModLoader::instance().setAssetRegistry(AssetRegistry::instance());
        GlobalSettings::instance().mods = savedMods;
        SaveGameIO::instance().savesFolder.clear();
        SaveGameIO::instance().backupsFolder.clear();
    }

    CoreModFolder(const CoreModFolder&) = delete;
    CoreModFolder& operator=(const CoreModFolder&) = delete;

    AssetRegistry assets;

  private:
    std::vector<std::string> savedMods;
};
