#pragma once
// A mod loader of its own for each test: the fixture mods under tests/fixtures/mods/loader copied into
// "data/mods" of a fresh working folder, a test asset registry whose base tile sheets the clearing puts
// back, and the store wrapper on a recording store client.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/log/LogCapture.h"
#include "Kelvane/render/RenderTestSupport.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "SourceTree.h"
#include "data/assets/AssetRegistry.h"
#include "data/mods/ModLoader.h"
#include "platform/RecordingStoreClient.h"
#include "platform/SteamWrapper.h"

inline std::filesystem::path loaderFixture(const std::string& name)
{
    return (sourceRoot() / "tests" / "fixtures" / "mods" / "loader" / name).lexically_normal();
}

class ModLoaderTest : public RecordingGpuTest
{
  protected:
    // The ten sheets definitions copy, each told apart by its column count (the id).
    static constexpr int baseSheets[] = {1, 5, 6, 23, 35, 39, 42, 43, 61, 71};

    ModLoaderTest()
    {
        loader.setAssetRegistry(assets);
        loader.setSteamWrapper(steam);
        loader.setCoreAssetLoader([this] {
            for (int id : baseSheets)
                assets.tileSheets[id] = Kelvane::TileSheet(Kelvane::Texture{}, id, 1);
        });
        savedFlags = {settings.drawAllGlyphs, settings.transitionTiles, settings.disablePortraits};
    }

    ~ModLoaderTest() override
    {
        settings.drawAllGlyphs = savedFlags[0];
        settings.transitionTiles = savedFlags[1];
        settings.disablePortraits = savedFlags[2];
    }

    // The fixture mod `fixture` as "data/mods/<name>".
    void installMod(const std::string& fixture, const std::string& name = "")
    {
        const std::filesystem::path target =
            std::filesystem::path("data/mods") / (name.empty() ? fixture : name);
        std::filesystem::create_directories(target);
        std::filesystem::copy(loaderFixture(fixture), target, std::filesystem::copy_options::recursive);
    }

    void installMods(const std::vector<std::string>& fixtures)
    {
        for (const std::string& fixture : fixtures)
            installMod(fixture);
    }

    TempWorkFolder folder;
    // Made before the log is captured: its first use may log that there is no display.
    GlobalSettings& settings = GlobalSettings::instance();
    LogCapture log;
    AssetRegistry assets;
    platform::RecordingStoreClient store;
    Kelvane::SteamWrapper steam{store};
    ModLoader loader;

  private:
    std::vector<bool> savedFlags;
};
