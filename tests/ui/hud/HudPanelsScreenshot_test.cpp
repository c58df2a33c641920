// The party panel, the progress bar, a location banner, the action icons and the minimap over the HUD
// fixture's world, drawn by the real OpenGL backend under Xvfb at 1600 x 900 and saved as
// screenshots/hud_panels.png in the build folder.

#include <filesystem>
#include <iostream>

#include <gtest/gtest.h>

#include "HudShotSupport.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/render/OffscreenGl.h"
#include "Kelvane/render/RenderTestSupport.h"
#include "SourceTree.h"
#include "components/ActionNames.h"
#include "components/Party.h"
#include "ui/hud/AnnouncementProcessor.h"
#include "ui/hud/DrawActionIcons.h"
#include "ui/hud/DrawMinimap.h"
#include "ui/hud/DrawGlyph.h"
#include "ui/hud/DrawParty.h"
#include "ui/hud/DrawProgressBar.h"
#include "ui/hud/DrawResourceBars.h"

namespace {

// Flat colours for the progress bar's fill and the banner. They differ from the white and grey
// used around them, so a wrong layer on top shows up in a single pixel.
class HudPanelsScreenshot : public HudShotTest
{
  protected:
    static constexpr Kelvane::Color kFillColour{90, 160, 220, 255};
    static constexpr Kelvane::Color kBannerColour{60, 40, 90, 255};
};

} // namespace

TEST_F(HudPanelsScreenshot, ThePartyTheProgressBarAndABannerThroughTheRealBackend)
{
    REQUIRE_DISPLAY_OR_SKIP();
    const std::filesystem::path screenshot = std::filesystem::current_path() / "screenshots/hud_panels.png";
    TempWorkFolder folder;
    std::filesystem::create_directory_symlink(sourceRoot() / "data", "data");
    // The context is made before the textures, fonts and renderer, since OpenGL objects need a
    // current one.
    OffscreenGl gl(kHudShotWidth, kHudShotHeight);
    ASSERT_EQ(gl.error, "");
    settings.resolution = {kHudShotWidth, kHudShotHeight};
    settings.scaling = 3.0f;
    settings.tileDimensions = {32, 32};
    settings.videoMode = false;
    settings.graphics3d = false;

    const Kelvane::Color white(255, 255, 255, 255);
    for (int image : {1, 4, 60, 63, 64, 66})
        assets.uiImages[image] = solidHudTexture(white);
    // Overwrites the white that the loop above gave image 64, so it must follow the loop. The
    // bar's backing is now dark and can be told from its fill.
    assets.uiImages[64] = solidHudTexture(Kelvane::Color(50, 50, 50, 255));
    assets.uiImages[65] = solidHudTexture(kFillColour);
    // Fully transparent, so that image 67 does not paint over the bar colours checked below.
    assets.uiImages[67] = solidHudTexture(Kelvane::Color(0, 0, 0, 0));
    assets.uiImages[124] = solidHudTexture(kBannerColour);
    const Kelvane::TileSheet cells(textureOfPixels(4, 4, std::vector<Kelvane::Color>(16, white)), 2, 2);
    for (int sheet : {3, 14, 17, 25, 41, 47, 54, 60})
        assets.tileSheets[sheet] = cells;
    for (int image : {13, 42, 46, 93})
        assets.uiImages[image] = solidHudTexture(Kelvane::Color(120, 100, 70, 255));
    // The border is see-through in its middle; here wholly.
    assets.tileSheets[64] =
        Kelvane::TileSheet(textureOfPixels(4, 4, std::vector<Kelvane::Color>(16, Kelvane::Color(0, 0, 0, 0))), 2, 2);
    assets.glyphTileSheets["floor"] = cells;
    assets.glyphTileSheets["creature"] = cells;
    assets.portraitPartTileSheets["head"] = cells;
    messages.messages.resize(std::max<std::size_t>(messages.messages.size(), 620));

    buildHudWorld();
    // The first name makes the member whose bars the pixel checks read: 30 of 60 health and a full
    // stamina of 100.
    for (const char* name : {"Tarn the Hunter", "Ila", "Oru of the Hills"}) {
        const int member = addCreature({12, 10, 0}, 30.0f, 60.0f);
        Name named;
        named.name = name;
        manager.addComponent(member, named);
        manager.addComponent(member, Party{});
        manager.addComponent(member, Stamina(100.0f, 100.0f, 0.0f));
    }
    // The progress bar needs an action to show: sleeping heads the queue, and the fatigue of 50
    // makes the fill half full.
    manager.getComponent<Actor>(player).actionQueue = {Action(ActionType::Sleeping, "sleep")};
    manager.getComponent<Stamina>(player).fatigue = 50.0f;

    Kelvane::Renderer renderer;
    for (int font : {0, 2, 3, 5, 6, 8})
        renderer.loadFont(font, dejaVuPath, 14);
    DrawGlyph world(manager);
    DrawResourceBars status(manager);
    DrawParty party(manager);
    DrawProgressBar progress(manager);
    AnnouncementProcessor banner(manager);
    DrawActionIcons icons(manager);
    DrawMinimap minimap(manager);
    banner.announcements.push_back({Kelvane::TextLabel("You discovered the Old Shrine here.", white, 1),
                                    Kelvane::TextLabel("Danger: Risky", white, 1)});
    banner.shownTime = 2.0f;

    Kelvane::Camera2D camera;
    camera.init(Kelvane::Rect(0, 0, kHudShotWidth, kHudShotHeight));
    // With tiles of 32 pixels, 10 * 32 + 16 = 336 is the middle of tile 10 on both axes, so the
    // player's tile stands in the middle of the picture.
    camera.centerOn({10 * 32 + 16, 10 * 32 + 16});
    camera.updateMatrix();
    renderer.begin(camera.cameraMatrix, Kelvane::Rect(0, 0, kHudShotWidth, kHudShotHeight));
    world.drawWorld(renderer, camera);
    renderer.end();

    Kelvane::Camera2D interfaceCamera;
    interfaceCamera.init(Kelvane::Rect(0, 0, kHudShotWidth, kHudShotHeight));
    // Looking at (800, 450) puts the interface's origin in the window's lower-left corner,
    // wherever the world camera looks, so panel coordinates match the pixels read below.
    interfaceCamera.centerOn({kHudShotWidth / 2.0f, kHudShotHeight / 2.0f});
    interfaceCamera.updateMatrix();
    renderer.begin(interfaceCamera.cameraMatrix, Kelvane::Rect(0, 0, kHudShotWidth, kHudShotHeight));
    // Read before the panels draw and used for the expected health row, which works out as 545 -
    // fontHeight: a height of 17, for example, gives row 528.
    const int fontHeight = renderer.getFontHeight();
    status.drawUI(renderer);
    party.drawUI(renderer);
    progress.drawUI(renderer);
    banner.drawUI(renderer);
    icons.drawUI(renderer);
    minimap.drawUI(renderer);
    renderer.end();
    // Waits until the drawing is complete before the pixels are read back.
    glFinish();
    saveHudShot(screenshot, gl.pixels());

    // The first member's health bar is half full: red at its start, the dark backing past its middle.
    const int healthRow = 900 - 321 - (fontHeight + 12 + 52) + 20 + 10;
    EXPECT_EQ(gl.pixel(90, healthRow), Kelvane::Color(176, 57, 48, 255)) << "member's health";
    EXPECT_EQ(gl.pixel(230, healthRow), Kelvane::Color(27, 30, 34, 255)) << "member's lost health";
    // Rows count upwards, so 22 less is the bar below the health bar.
    EXPECT_EQ(gl.pixel(90, healthRow - 22), Kelvane::Color(192, 176, 27, 255)) << "member's stamina";
    // Half the fatigue slept off: the fill ends halfway along the bar's 294 pixels from x 674.
    EXPECT_EQ(gl.pixel(700, 291), kFillColour) << "progress fill";
    // The fill ends at 674 + 294 / 2 = 821: x 700 above lies inside it, x 830 is 9 pixels beyond.
    EXPECT_EQ(gl.pixel(830, 291), Kelvane::Color(50, 50, 50, 255)) << "progress bar past the fill";
    EXPECT_EQ(gl.pixel(530, 565), kBannerColour) << "banner";
    // The minimap's picture, three pixels a tile: the player's white tile is the 40th from its left and
    // from its top.
    const Kelvane::Rect& picture = minimap.picture;
    // At three pixels a tile, the 39 tiles left of the player take 117 pixels, so the player's
    // tile covers offsets 117 to 119 and 118 is its middle column.
    EXPECT_EQ(gl.pixel(static_cast<int>(picture.x()) + 118, static_cast<int>(picture.y()) + 115), white)
        << "the player on the minimap";
    std::cout << "screenshot: " << screenshot.string() << "\n";
}
