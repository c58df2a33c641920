#pragma once
// The map editor on the core mod's content in a throw-away work folder: core_2, its pictures and the
// shaders linked in, and the scratch mod "scratch" (which requires core_2) to save into.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "Kelvane/app/AppTestSupport.h"
#include "Kelvane/io/Files.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/render/GpuBackend.h"
#include "Kelvane/render/RecordingGpuBackend.h"
#include "Kelvane/render/TextureCache.h"
#include "Kelvane/render/TextureLoader.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "SourceTree.h"
#include "core/Game.h"
#include "core/ScreenId.h"
#include "core/WorldReset.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/manager/Manager.h"
#include "data/mods/ModLoader.h"
#include "editors/EditorScreens.h"
#include "editors/map/MapEditState.h"
#include "editors/map/MapMakerScreen.h"

inline constexpr const char* kScratchMod = "scratch";

inline std::string readWhole(const std::filesystem::path& path)
{
    std::string text;
    Kelvane::readFile(path.string(), text);
    return text;
}

class MapEditing : public ::testing::Test
{
  protected:
    // Without the recording backend, pictures go to whatever OpenGL context the test made first.
    explicit MapEditing(bool recordingBackend = true)
    {
        if (recordingBackend)
            scope.emplace(gpu);
        // Pictures an earlier test loaded name textures of another backend; their pixels stay decoded.
        Kelvane::TextureCache::clear();
        Kelvane::keepDecodedPictures(true);
        std::filesystem::create_directories(temp.root() / "data" / "mods" / kScratchMod);
        std::filesystem::create_directory_symlink(sourceRoot() / "data" / "mods" / "core_2", temp.root() / "data" / "mods" / "core_2");
        std::filesystem::create_directory_symlink(sourceRoot() / "data" / "Assets", temp.root() / "Assets");
        std::filesystem::create_directory_symlink(sourceRoot() / "data" / "Shaders", temp.root() / "data" / "Shaders");
        Kelvane::writeFile(R"({"name": "scratch", "mods_required": ["core_2"]})",
                           (temp.root() / "data" / "mods" / kScratchMod / "mod.json").string());
        AssetRegistry::instance().setCursorLoader(
            [](AssetRegistry::CursorTable&, std::int32_t, const std::string&, int, int) {});
        GlobalSettings::instance().mods = {"core_2"};
        resetWorldState();
        ModLoader::instance().loadMods({"core_2"});
        Manager::instance().rebuild();
    }

    ~MapEditing() override
    {
        resetWorldState();
        Kelvane::TextureCache::clear();
    }

    // The first 64 × 64 core map, in id order.
    static std::string someCoreMap()
    {
        for (const auto& [id, map] : BuildingRegistry::instance().buildingMaps)
            if (map.width == kEditorMapSide && map.height == kEditorMapSide && !map.levels.empty())
                return id;
        return {};
    }

    // A plain tile definition and one made as a live entity, both of the core mod.
    static std::pair<std::string, std::string> tileAndEntityIds()
    {
        const EntityDatabase& database = EntityDatabase::instance();
        std::string tile, entity;
        for (const auto& [id, definition] : database.definitions()) {
            if (tile.empty() && database.isLayerDefinition(id) && !database.needsEntity(id))
                tile = id;
            if (entity.empty() && database.needsEntity(id))
                entity = id;
        }
        return {tile, entity};
    }

    std::filesystem::path scratchMaps() const { return temp.root() / "data" / "mods" / kScratchMod / "building_maps"; }

    Kelvane::RecordingGpuBackend gpu;
    std::optional<Kelvane::ScopedGpuBackend> scope;
    TempWorkFolder temp;
};

// The editor as the mods screen opens it on the scratch mod, in a game whose main menu records visits.
class MapEditorScreen : public MapEditing
{
  protected:
    explicit MapEditorScreen(bool recordingBackend = true) : MapEditing(recordingBackend)
    {
        settings.resolution = {1366, 768};
        game.setLoadingScreen(std::make_unique<RecordingScreen>());
        game.setScreenFactory(ScreenId::MainMenu, [this](Game&) {
            auto screen = std::make_unique<RecordingScreen>();
            menu = screen.get();
            return screen;
        });
        installEditorScreens(game);
        game.addLoadingScreen();
        game.addScreens();
        EXPECT_TRUE(openModForEditing(game, kScratchMod));
        editor = dynamic_cast<MapMakerScreen*>(game.getCurrentScreen());
    }

    ~MapEditorScreen() override
    {
        ModLoader::instance().currentMod.clear();
        settings.resolution = savedResolution;
        settings.windowSize = savedWindowSize;
        settings.applyFontDefaults();
    }

    // One frame of the editor with the key just pressed.
    void press(SDL_Keycode key)
    {
        game.input.beginFrame();
        game.input.pressKey(static_cast<std::uint32_t>(key));
        editor->input();
        game.input.releaseKey(static_cast<std::uint32_t>(key));
    }

    bool inEditor() { return game.getCurrentScreen() == editor; }

    GlobalSettings& settings = GlobalSettings::instance();
    const glm::ivec2 savedResolution = settings.resolution;
    const glm::ivec2 savedWindowSize = settings.windowSize;
    Game game;
    RecordingScreen* menu = nullptr;
    MapMakerScreen* editor = nullptr;
};
