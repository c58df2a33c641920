// The death screen over the HUD fixture's world, drawn by the real OpenGL backend under Xvfb at
// 1600 x 900 and saved as screenshots/hud_death.png in the build folder.

#include <filesystem>
#include <iostream>

#include <gtest/gtest.h>

#include "HudShotSupport.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/render/OffscreenGl.h"
#include "Kelvane/render/RenderTestSupport.h"
#include "SourceTree.h"
#include "ui/hud/DrawDeathMessage.h"
#include "ui/hud/DrawGlyph.h"

namespace {

// The colours are painted as flat textures and later compared with single pixels. They have to
// stay different from each other, so that one pixel tells the panel, the plain button and the lit
// button apart.
class HudDeathScreenshot : public HudShotTest
{
  protected:
    static constexpr Kelvane::Color kPanelColour{70, 20, 30, 255};
    static constexpr Kelvane::Color kButtonColour{40, 40, 60, 255};
    static constexpr Kelvane::Color kLitButtonColour{90, 90, 140, 255};
};

} // namespace

TEST_F(HudDeathScreenshot, TheDeathScreenOverTheDarkenedWorldThroughTheRealBackend)
{
    REQUIRE_DISPLAY_OR_SKIP();
    // Taken before the TempWorkFolder exists, so the picture's path stays tied to the folder the
    // test was started in.
    const std::filesystem::path screenshot = std::filesystem::current_path() / "screenshots/hud_death.png";
    TempWorkFolder folder;
    std::filesystem::create_directory_symlink(sourceRoot() / "data", "data");
    OffscreenGl gl(kHudShotWidth, kHudShotHeight);
    ASSERT_EQ(gl.error, "");
    settings.resolution = {kHudShotWidth, kHudShotHeight};
    settings.scaling = 3.0f;
    settings.tileDimensions = {32, 32};
    settings.videoMode = false;

    const Kelvane::Color white(255, 255, 255, 255);
    assets.uiImages[1] = solidHudTexture(white);
    assets.uiImages[166] = solidHudTexture(kPanelColour);
    // Two pixels cut into two columns and one row: cell 0 is the plain button, cell 1 the lit one.
    // The button check at the end expects the plain colour.
    assets.tileSheets[53] =
        Kelvane::TileSheet(textureOfPixels(2, 1, {kButtonColour, kLitButtonColour}), 2, 1);
    const Kelvane::TileSheet cells(textureOfPixels(4, 4, std::vector<Kelvane::Color>(16, white)), 2, 2);
    assets.glyphTileSheets["floor"] = cells;
    assets.glyphTileSheets["creature"] = cells;
    // Taking the larger size leaves a longer list whole and grows a short one, so that indexes
    // 127, 128 and 193 exist before they are written.
    messages.messages.resize(std::max<std::size_t>(messages.messages.size(), 706));
    messages.messages[127] = Kelvane::TextLabel("You Died", white, 1);
    messages.messages[128] = Kelvane::TextLabel("Cause of death", white, 0);
    messages.messages[193] = Kelvane::TextLabel("Main Menu", white, 1);

    buildHudWorld();
    const int wolf = addCreature({11, 10, 0}, 30.0f, 30.0f);
    Name named;
    named.name = "Grey Wolf";
    named.prefix = "Old";
    manager.addComponent(wolf, named);
    // The killer is stored as an entity id, so the wolf has to be created first.
    manager.getComponent<Health>(player).killer = wolf;
    manager.getComponent<Player>(player).state = PlayerState::DeathMessage;

    Kelvane::Renderer renderer;
    for (int font : {0, 1, 3, 5})
        renderer.loadFont(font, dejaVuPath, 14);
    DrawGlyph world(manager);
    DrawDeathMessage death(manager);
    death.update(5000.0f);

    Kelvane::Camera2D camera;
    camera.init(Kelvane::Rect(0, 0, kHudShotWidth, kHudShotHeight));
    camera.centerOn({10 * 32 + 16, 10 * 32 + 16});
    camera.updateMatrix();
    renderer.begin(camera.cameraMatrix, Kelvane::Rect(0, 0, kHudShotWidth, kHudShotHeight));
    world.drawWorld(renderer, camera);
    renderer.end();

    Kelvane::Camera2D interfaceCamera;
    interfaceCamera.init(Kelvane::Rect(0, 0, kHudShotWidth, kHudShotHeight));
    // Centred on half the window, (800, 450), so that interface coordinates run from 0 to 1600 and
    // from 0 to 900 and the button's rectangle can be compared directly with pixel positions.
    interfaceCamera.centerOn({kHudShotWidth / 2.0f, kHudShotHeight / 2.0f});
    interfaceCamera.updateMatrix();
    renderer.begin(interfaceCamera.cameraMatrix, Kelvane::Rect(0, 0, kHudShotWidth, kHudShotHeight));
    death.drawUI(renderer);
    renderer.end();
    glFinish();
    saveHudShot(screenshot, gl.pixels());

    // At scale 3 the panel is 1182 x 819 from (209, 81): raised by 60 it would leave the window's top.
    EXPECT_TRUE(rectNear(death.button, 650.0f, 81.0f + 51.0f, 300.0f, 42.0f));
    EXPECT_EQ(gl.pixel(260, 700), kPanelColour) << "panel";
    // The point lies 10 pixels right of and 8 above the button's lower-left corner (650, 132),
    // inside its 300 x 42 area but away from the centre.
    EXPECT_EQ(gl.pixel(660, 140), kButtonColour) << "button";
    // The world beside the panel lies under the darkening backdrop.
    const Kelvane::Color beside = gl.pixel(100, 450);
    // Red, green and blue together must stay below 240, an average under 80 a channel; plain white
    // would give 765.
    EXPECT_LT(static_cast<int>(beside.r) + beside.g + beside.b, 3 * 80) << "darkened world";
    std::cout << "screenshot: " << screenshot.string() << "\n";
}
