#pragma once
// A working folder of its own per test with mods written into "data/mods", a mod loader on a test
// asset registry that holds the base tile sheets, and the world, location and skill registries
// emptied before and after.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/log/LogCapture.h"
#include "Kelvane/render/RenderTestSupport.h"
#include "SourceTree.h"
#include "data/assets/AssetRegistry.h"
#include "data/locations/LocationDatabase.h"
#include "data/mods/ModLoader.h"
#include "data/skills/SkillDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "data/world/WorldDatabase.h"

inline void resetLoaders3Registries()
{
    WorldDatabase& world = WorldDatabase::instance();
    world.settings = WorldSettings{};
    world.naturalResources.clear();
    world.worldTiles.clear();
    world.roadTiles.clear();
    world.culturePictures.clear();
    world.mapSettings.clear();
    LocationDatabase& locations = LocationDatabase::instance();
    locations.clearSettlements();
    locations.unknownSpecialImages.clear();
    SkillDatabase::instance().clear();
    MessageDatabase::instance().categoryTexts.clear();
}

class Loaders3Test : public RecordingGpuTest
{
  protected:
    // The sheets definitions copy, each told apart by its column count (its id).
    static constexpr int baseSheets[] = {1, 5, 6, 23, 35, 39, 42, 43, 61, 71};

    Loaders3Test()
    {
        loader.setAssetRegistry(assets);
        for (int id : baseSheets)
            assets.tileSheets[id] = Kelvane::TileSheet(Kelvane::Texture{}, id, 1);
        resetLoaders3Registries();
    }

    ~Loaders3Test() override { resetLoaders3Registries(); }

    static std::string modFolder(const std::string& mod) { return "data/mods/" + mod; }

    static void writeModFile(const std::string& mod, const std::string& file, const std::string& text)
    {
        writeTestFile(std::filesystem::path(modFolder(mod)) / file, text);
    }

    static std::string readModFile(const std::string& mod, const std::string& file)
    {
        return readTestFile(std::filesystem::path(modFolder(mod)) / file);
    }

    // A fixture mod of tests/fixtures/mods/loaders3 as "data/mods/<name>".
    static void installFixture(const std::string& fixture, const std::string& name)
    {
        const std::filesystem::path target = modFolder(name);
        std::filesystem::create_directories(target);
        std::filesystem::copy(sourceRoot() / "tests" / "fixtures" / "mods" / "loaders3" / fixture, target,
                              std::filesystem::copy_options::recursive);
    }

    std::string logText() const { return log.text(); }
    bool logged(const std::string& text) const { return log.text().find(text) != std::string::npos; }
    bool loggedErrors() const { return logged("[error]") || logged("[warning]") || logged("[critical]"); }

    TempWorkFolder folder;
    LogCapture log;
    AssetRegistry assets;
    ModLoader loader;
};
