// The world generation screen on the core mod, drawn by the real OpenGL backend into an offscreen
// framebuffer under Xvfb: a world of size 5 with the pointer over one of its regions, so the region's
// card shows. Saved as screenshots/world_generation.png in the build folder.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include <gtest/gtest.h>

#include "FrontEndTestSupport.h"
#include "Kelvane/app/AppTestSupport.h"
#include "Kelvane/render/OffscreenGl.h"
#include "SourceTree.h"
#include "core/Game.h"
#include "core/ScreenId.h"
#include "core/WorldReset.h"
#include "core/save/SaveGameIO.h"
#include "data/mods/ModLoader.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/frontend/WorldGenerationScreen.h"
#include "worldgen/WorldgenTestSupport.h"

namespace {

// The offscreen buffer, the game's resolution setting and the saved picture share this size. The
// pixel lookups in the test also use the width as the row length, so they depend on all of these
// agreeing.
constexpr int worldShotWidth = 1366;
constexpr int worldShotHeight = 768;

// Takes the pixels row by row from the lowest row up, the order in which the buffer hands them
// out.
void saveWorldShot(const std::filesystem::path& file, const std::vector<Kelvane::Color>& bottomUp)
{
    // An ofstream does not create missing folders, so the folder has to exist first.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << makePngOfFrame(worldShotWidth, worldShotHeight, bottomUp);
}

} // namespace

TEST(WorldGenerationScreenshot, AWorldOfSizeFiveWithTheCardOfTheRegionUnderThePointer)
{
    REQUIRE_DISPLAY_OR_SKIP();
    // Worked out as a full path before the temporary work folder comes into play, so a later
    // change of the current folder cannot move the picture.
    const std::filesystem::path screenshot =
        std::filesystem::current_path() / "screenshots/world_generation.png";
    TempWorkFolder folder;
    std::filesystem::create_directory_symlink(sourceRoot() / "data", "data");
    std::filesystem::create_directory_symlink(sourceRoot() / "data/Assets", "Assets");
    OffscreenGl gl(worldShotWidth, worldShotHeight);
    ASSERT_EQ(gl.error, "");
    QuietWorldLog quiet;
    GlobalSettings& settings = GlobalSettings::instance();
    // The settings are a singleton shared with other tests, so the old values are kept here and
    // put back at the end.
    const glm::ivec2 savedResolution = settings.resolution;
    const std::vector<std::string> savedMods = settings.mods;
    settings.resolution = {worldShotWidth, worldShotHeight};
    settings.mods = {"core_2"};
    AssetRegistry& assets = AssetRegistry::instance();
    assets.setCursorLoader([](AssetRegistry::CursorTable&, std::int32_t, const std::string&, int, int) {});
    // Static, so the object outlives this test, as does the registry singleton it is handed to.
    static RecordingMusicOutput music;
    assets.setMusicOutput(music);
    MenuBackground::instance().setMusicPlaying([] { return true; });
    SaveGameIO& io = SaveGameIO::instance();
    io.savesFolder = (folder.root() / "saves").string();
    io.backupsFolder = (folder.root() / "backups").string();

    ModLoader::instance().loadMods({"core_2"});
    {
        // The inner block ends the game's life before the world is reset and the mods are unloaded
        // below.
        Game game;
        WorldGenerationScreen* screen = nullptr;
        game.setLoadingScreen(std::make_unique<RecordingScreen>());
        // Keeps a raw pointer before ownership passes to the caller, so the test can reach the
        // screen's fields.
        game.setScreenFactory(ScreenId::WorldGeneration, [&screen](Game&) {
            auto made = std::make_unique<WorldGenerationScreen>();
            screen = made.get();
            return made;
        });
        game.addLoadingScreen();
        game.addScreens();
        game.switchScreen(ScreenId::WorldGeneration);
        ASSERT_NE(screen, nullptr);
        screen->seedBox.text = "abcdefghi";
        screen->worldSizeBox.selectById(5);
        screen->buttonGenerate();
        // The region squares of 32 pixels used below go with this zoom.
        ASSERT_EQ(screen->zoom, 2.0f);

        // Region (5, 5): squares of 32 from the viewport's corner.
        const glm::vec2 over(screen->mapViewport.x() + 5 * 32 + 16, screen->mapViewport.y() + 5 * 32 + 16);
        game.input.beginFrame();
        // The pointer counts y down from the top while the point counts up from the bottom, hence
        // the flip.
        game.input.pointer = {over.x, worldShotHeight - over.y};
        screen->draw();
        // Waits until the drawing is complete before the pixels are read back.
        glFinish();
        const std::vector<Kelvane::Color> pixels = gl.pixels();
        // Saved ahead of the expectations, so the picture is there to look at even when they fail.
        saveWorldShot(screenshot, pixels);

        // The card lies right of the square, over the map: not the map's own colours there.
        int cardPixels = 0;
        // The sample, 40 pixels right of the pointer and 10 above it, stands for the card's
        // background.
        const Kelvane::Color card = pixels[static_cast<std::size_t>(over.y + 10) * worldShotWidth +
                                           static_cast<std::size_t>(over.x + 40)];
        // Walks 270 pixels along the sample's row and counts exact matches in red, green and blue.
        // Text or edges may differ, so more than 50 matches are enough.
        for (int x = static_cast<int>(over.x) + 30; x < static_cast<int>(over.x) + 300; ++x) {
            const Kelvane::Color c =
                pixels[static_cast<std::size_t>(over.y + 10) * worldShotWidth + static_cast<std::size_t>(x)];
            cardPixels += c.r == card.r && c.g == card.g && c.b == card.b ? 1 : 0;
        }
        EXPECT_GT(cardPixels, 50) << "the card's background";
        int lit = 0;
        for (const Kelvane::Color& c : pixels)
            lit += c.r + c.g + c.b > 30 ? 1 : 0;
        // More than half of the 1,049,088 pixels, that is over 524,544, must be brighter than near
        // black, which a blank frame would fail.
        EXPECT_GT(lit, worldShotWidth * worldShotHeight / 2);
        std::cout << "screenshot: " << screenshot.string() << "\n";
    }
    resetWorldState();
    unloadModsForTests();
    io.savesFolder.clear();
    io.backupsFolder.clear();
    settings.resolution = savedResolution;
    settings.mods = savedMods;
}
