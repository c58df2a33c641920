// The Look key held over a wolf beside the player, drawn by the real OpenGL backend into an offscreen
// framebuffer under Xvfb at 1600 x 900 and saved in the build folder as screenshots/tile_tooltip.png:
// the world with the marked tile and, left of it, the wolf's card telling what it is doing.

#include <filesystem>
#include <fstream>
#include <iostream>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "CardTestSupport.h"
#include "Kelvane/app/AppTestSupport.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/render/OffscreenGl.h"
#include "Kelvane/render/RenderTestSupport.h"
#include "SourceTree.h"
#include "core/drawing/HighlightMarker.h"
#include "ui/hud/DrawGlyph.h"
#include "ui/hud/HudShotSupport.h"
#include "ui/tooltips/TileTooltip.h"

namespace {

constexpr Kelvane::Color kLookCardColour{52, 44, 38, 255};
constexpr Kelvane::Color kLookSlotColour{120, 96, 60, 255};

using TileTooltipScreenshot = HudShotTest;

} // namespace

TEST_F(TileTooltipScreenshot, TheCardsOfALookedAtTileThroughTheRealBackend)
{
    REQUIRE_DISPLAY_OR_SKIP();
    const std::filesystem::path screenshot = std::filesystem::current_path() / "screenshots/tile_tooltip.png";
    TempWorkFolder folder;
    ScopedEnv userFolder{"XDG_DATA_HOME", (folder.root() / "user").string().c_str()};
    std::filesystem::create_directory_symlink(sourceRoot() / "data", "data");
    OffscreenGl gl(kHudShotWidth, kHudShotHeight);
    ASSERT_EQ(gl.error, "");
    settings.resolution = {kHudShotWidth, kHudShotHeight};
    settings.scaling = 3.0f;
    settings.tileDimensions = {32, 32};
    settings.videoMode = false;
    settings.graphics3d = false;
    const CardMessages texts;

    const Kelvane::Color white(255, 255, 255, 255);
    for (int image : {1, 17, 21, 146})
        assets.uiImages[image] = solidHudTexture(white);
    assets.uiImages[15] = solidHudTexture(kLookCardColour);
    assets.uiImages[4] = solidHudTexture(kLookSlotColour);
    const Kelvane::TileSheet cells(textureOfPixels(4, 4, std::vector<Kelvane::Color>(16, white)), 2, 2);
    for (int sheet : {14, 25, 41})
        assets.tileSheets[sheet] = cells;
    assets.glyphTileSheets["floor"] = cells;
    assets.glyphTileSheets["creature"] = cells;
    assets.portraitPartTileSheets["head"] = cells;

    buildHudWorld();
    const int wolf = addCreature({11, 10, 0}, 20.0f, 40.0f);
    manager.addComponent(wolf, Name("creature", "Grey Wolf", "", "", ""));
    texts.db.actionPlanDescriptions = {{"Chasing", "Chasing ::target"}};
    manager.getComponent<Actor>(wolf).actionQueue.emplace_back(7, "Chasing", player);
    manager.addComponent(player, Name("creature", "Maren", "", "", ""));
    map.mouseTile = {11, 10, 0};
    input.pressKey(SDLK_LSHIFT);

    Kelvane::Renderer renderer;
    for (int font : {0, 5, 6, 7, 8})
        renderer.loadFont(font, dejaVuPath, 14);
    DrawGlyph world(manager);
    TileTooltip tooltip(manager);
    Kelvane::Camera2D camera;
    camera.init(Kelvane::Rect(0, 0, kHudShotWidth, kHudShotHeight));
    camera.centerOn({10 * 32 + 16, 10 * 32 + 16});
    camera.updateMatrix();
    renderer.begin(camera.cameraMatrix, Kelvane::Rect(0, 0, kHudShotWidth, kHudShotHeight));
    world.drawWorld(renderer, camera);
    tooltip.drawWorld(renderer, camera);
    renderer.end();

    Kelvane::Camera2D interfaceCamera;
    interfaceCamera.init(Kelvane::Rect(0, 0, kHudShotWidth, kHudShotHeight));
    interfaceCamera.centerOn({kHudShotWidth / 2.0f, kHudShotHeight / 2.0f});
    interfaceCamera.updateMatrix();
    renderer.begin(interfaceCamera.cameraMatrix, Kelvane::Rect(0, 0, kHudShotWidth, kHudShotHeight));
    tooltip.drawUI(renderer);
    renderer.end();
    glFinish();
    saveHudShot(screenshot, gl.pixels());

    // The wolf's tile (11, 10) lies a tile right of the middle: the cards hang from (844, 446), 450
    // wide, their left edge a tile and a card left of it; the slot frame stands 21 in and 9 down.
    EXPECT_EQ(tooltip.anchor, glm::vec2(844.0f, 446.0f));
    EXPECT_EQ(gl.pixel(362 + 445, 446 - 3), kLookCardColour) << "the wolf's card";
    EXPECT_EQ(gl.pixel(362 + 22, 446 - 10), kLookSlotColour) << "the picture's slot frame";
    EXPECT_NE(gl.pixel(362 + 445, 446 + 3), kLookCardColour) << "nothing above the card";
    std::cout << "screenshot: " << screenshot.string() << "\n";
}
