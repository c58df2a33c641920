// The HUD fixture's world and panels drawn by the real OpenGL backend into an offscreen framebuffer
// under Xvfb at 1600 x 900, saved in the build folder: screenshots/hud_world.png shows the levels with
// the player in the middle, a wounded wolf's health bar, the four status bars and the message log;
// screenshots/hud_fight.png the ability bar, an area ability's disc aimed right of the player and the
// exit menu over the same world.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>

#include <gtest/gtest.h>

#include "HudShotSupport.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/render/OffscreenGl.h"
#include "Kelvane/render/RenderTestSupport.h"
#include "SourceTree.h"
#include "components/AbilityUser.h"
#include "components/Consumer.h"
#include "data/texts/MessageDatabase.h"
#include "ui/hud/DrawActionBar.h"
#include "ui/hud/DrawExitMenu.h"
#include "ui/hud/DrawGlyph.h"
#include "ui/hud/DrawHealthBars.h"
#include "ui/hud/DrawMessageLog.h"
#include "ui/hud/DrawResourceBars.h"
#include "ui/hud/DrawTargeting.h"
#include "core/drawing/HighlightMarker.h"

namespace {

class HudScreenshot : public HudShotTest
{
  protected:
    // The fight picture's world and panels: the fixture's levels with a wolf beside the player and
    // another right of the menu, where the player aims the fire disc of the bar's first slot.
    void setUpFightScene()
    {
        settings.resolution = {kHudShotWidth, kHudShotHeight};
        settings.scaling = 3.0f;
        settings.tileDimensions = {32, 32};
        settings.videoMode = false;
        settings.graphics3d = false;
        const Kelvane::TileSheet white(solidHudTexture(Kelvane::Color(255, 255, 255, 255)), 1, 1);
        for (int image : {1, 4, 14, 17, 60, 63, 65, 67, 146})
            assets.uiImages[image] = solidHudTexture(Kelvane::Color(255, 255, 255, 255));
        assets.uiImages[10] = solidHudTexture(kFightBarColour);
        assets.uiImages[11] = solidHudTexture(kFightEmptySlotColour);
        // Slot frames and the hover mark are see-through in their middle; here wholly.
        assets.uiImages[12] = solidHudTexture(Kelvane::Color(0, 0, 0, 0));
        assets.uiImages[13] = solidHudTexture(Kelvane::Color(0, 0, 0, 0));
        assets.uiImages[72] = solidHudTexture(kFightMenuColour);
        assets.tileSheets[44] = Kelvane::TileSheet(solidHudTexture(kFightBarColour), 12, 4);
        assets.tileSheets[54] = Kelvane::TileSheet(solidHudTexture(kFightButtonColour), 4, 2);
        // The tile marker at full brightness (cell 8): a frame one texel wide round a clear middle.
        assets.tileSheets[10] = Kelvane::TileSheet(markerFrames(), 3, 3);
        assets.tileSheets[52] = white;
        // A sheet the scene leaves unset is drawn with the lowest one set: the map's edge marks (46) too.
        for (int sheet : {14, 41, 46})
            assets.tileSheets[sheet] = white;
        assets.glyphTileSheets["floor"] = white;
        assets.glyphTileSheets["creature"] = white;
        assets.portraitPartTileSheets["head"] = white;
        assets.abilityTileSheets["burning"] = Kelvane::TileSheet(solidHudTexture(kFightIconColour), 1, 1);
        messages.messages.resize(std::max<std::size_t>(messages.messages.size(), 200));
        const std::pair<int, const char*> labels[] = {
            {189, "Settings"}, {190, "Quit Game"}, {191, "Resume"}, {193, "Main Menu"}};
        for (const auto& [id, text] : labels)
            messages.messages[static_cast<std::size_t>(id)] = Kelvane::TextLabel(text, Kelvane::WHITE, 1);

        buildHudWorld();
        addCreature({11, 10, 0}, 30.0f, 40.0f);
        addCreature(kFightDiscCentre, 25.0f, 40.0f);
        AbilityUser user;
        Ability burning;
        burning.id = "burning";
        burning.name = "Burning";
        burning.target = 9;
        burning.range = 10;
        burning.effects = {{EffectKind::AoeShape, EffectValue::ofInt(1)}, {EffectKind::AoeRange, EffectValue::ofInt(3)}};
        user.abilities.push_back(burning);
        user.slots[0] = 0;
        manager.addComponent(player, user);
        // A copy leaves the choice behind.
        manager.getComponent<AbilityUser>(player).selectedSlot = 0;
        manager.getComponent<Player>(player).state = 2;
        map.mouseTile = kFightDiscCentre;
        HighlightMarker::instance().alpha = 0.4f;
    }

    static Kelvane::Texture markerFrames()
    {
        constexpr int side = 8;
        std::vector<Kelvane::Color> pixels(3 * side * 3 * side, Kelvane::Color(0, 0, 0, 0));
        for (int y = 0; y < 3 * side; ++y)
            for (int x = 0; x < 3 * side; ++x)
                if (x % side == 0 || x % side == side - 1 || y % side == 0 || y % side == side - 1)
                    pixels[static_cast<std::size_t>(y * 3 * side + x)] = Kelvane::Color(255, 255, 255, 255);
        return textureOfPixels(3 * side, 3 * side, pixels);
    }

    static constexpr Kelvane::GridPosition kFightDiscCentre{18, 10, 0};

    static constexpr Kelvane::Color kFightBarColour{70, 50, 40, 255};
    static constexpr Kelvane::Color kFightEmptySlotColour{30, 30, 60, 255};
    static constexpr Kelvane::Color kFightIconColour{230, 120, 20, 255};
    static constexpr Kelvane::Color kFightMenuColour{40, 70, 50, 255};
    static constexpr Kelvane::Color kFightButtonColour{120, 110, 90, 255};
};

} // namespace

TEST_F(HudScreenshot, TheWorldWithItsBarsAndTheLogThroughTheRealBackend)
{
    REQUIRE_DISPLAY_OR_SKIP();
    const std::filesystem::path screenshot = std::filesystem::current_path() / "screenshots/hud_world.png";
    TempWorkFolder folder;
    std::filesystem::create_directory_symlink(sourceRoot() / "data", "data");
    OffscreenGl gl(kHudShotWidth, kHudShotHeight);
    ASSERT_EQ(gl.error, "");
    settings.resolution = {kHudShotWidth, kHudShotHeight};
    settings.scaling = 3.0f;
    settings.tileDimensions = {32, 32};
    settings.videoMode = false;
    settings.graphics3d = false;

    const Kelvane::Color white(255, 255, 255, 255);
    const Kelvane::Color logColour(40, 80, 120, 255);
    for (int image : {1, 4, 34, 60, 65, 78, 79, 80, 81, 82, 83, 146})
        assets.uiImages[image] = solidHudTexture(white);
    assets.uiImages[63] = solidHudTexture(white);
    // The bar frames are see-through in their middle; here wholly.
    assets.uiImages[67] = solidHudTexture(Kelvane::Color(0, 0, 0, 0));
    assets.uiImages[77] = solidHudTexture(logColour);
    const Kelvane::TileSheet cells(textureOfPixels(4, 4, std::vector<Kelvane::Color>(16, white)), 2, 2);
    for (int sheet : {14, 15, 25, 41, 60})
        assets.tileSheets[sheet] = cells;
    assets.glyphTileSheets["floor"] = cells;
    assets.glyphTileSheets["creature"] = cells;
    assets.portraitPartTileSheets["head"] = cells;

    buildHudWorld();
    Consumer needs;
    needs.shownFood = needs.food;
    needs.shownWater = needs.water;
    manager.addComponent(player, needs);
    addCreature({12, 10, 0}, 20.0f, 40.0f);
    MessageLog::instance().add(Kelvane::TextLabel("A wolf howls.", Kelvane::Color(230, 230, 230, 255), 0));

    Kelvane::Renderer renderer;
    for (int font : {0, 5, 6, 8})
        renderer.loadFont(font, dejaVuPath, 14);
    DrawGlyph world(manager);
    DrawHealthBars healthBars(manager);
    DrawResourceBars status(manager);
    DrawMessageLog log(manager);

    Kelvane::Camera2D camera;
    camera.init(Kelvane::Rect(0, 0, kHudShotWidth, kHudShotHeight));
    camera.centerOn({10 * 32 + 16, 10 * 32 + 16});
    camera.updateMatrix();
    renderer.begin(camera.cameraMatrix, Kelvane::Rect(0, 0, kHudShotWidth, kHudShotHeight));
    world.drawWorld(renderer, camera);
    healthBars.drawWorld(renderer, camera);
    renderer.end();

    Kelvane::Camera2D interfaceCamera;
    interfaceCamera.init(Kelvane::Rect(0, 0, kHudShotWidth, kHudShotHeight));
    interfaceCamera.centerOn({kHudShotWidth / 2.0f, kHudShotHeight / 2.0f});
    interfaceCamera.updateMatrix();
    renderer.begin(interfaceCamera.cameraMatrix, Kelvane::Rect(0, 0, kHudShotWidth, kHudShotHeight));
    status.drawUI(renderer);
    log.drawUI(renderer);
    renderer.end();
    glFinish();
    saveHudShot(screenshot, gl.pixels());

    // The camera centres the player's tile (10, 10): the wolf's tile (12, 10) starts 48 pixels right
    // of the middle, its bar along the tile's lower 6 rows.
    EXPECT_EQ(gl.pixel(800 + 48 + 3, 450 - 16 + 3), Kelvane::Color(0x9C, 0x28, 0x28, 255)) << "health bar";
    EXPECT_EQ(gl.pixel(230, 847), Kelvane::Color(176, 57, 48, 255)) << "health row";
    EXPECT_EQ(gl.pixel(230, 811), Kelvane::Color(192, 176, 27, 255)) << "stamina row";
    EXPECT_EQ(gl.pixel(230, 775), Kelvane::Color(53, 176, 43, 255)) << "food row";
    EXPECT_EQ(gl.pixel(230, 739), Kelvane::Color(43, 169, 176, 255)) << "water row";
    EXPECT_EQ(gl.pixel(200, 197), logColour) << "log panel";
    std::cout << "screenshot: " << screenshot.string() << "\n";
}

TEST_F(HudScreenshot, TheAbilityBarAnAimedDiscAndTheExitMenuThroughTheRealBackend)
{
    REQUIRE_DISPLAY_OR_SKIP();
    const std::filesystem::path screenshot = std::filesystem::current_path() / "screenshots/hud_fight.png";
    TempWorkFolder folder;
    std::filesystem::create_directory_symlink(sourceRoot() / "data", "data");
    OffscreenGl gl(kHudShotWidth, kHudShotHeight);
    ASSERT_EQ(gl.error, "");
    setUpFightScene();

    Kelvane::Renderer renderer;
    for (int font : {0, 5, 6, 8})
        renderer.loadFont(font, dejaVuPath, 14);
    DrawGlyph world(manager);
    DrawHealthBars healthBars(manager);
    DrawActionBar bar(manager);
    DrawExitMenu menu(manager);
    DrawTargeting targeting(manager);

    Kelvane::Camera2D camera;
    camera.init(Kelvane::Rect(0, 0, kHudShotWidth, kHudShotHeight));
    camera.centerOn({10 * 32 + 16, 10 * 32 + 16});
    camera.updateMatrix();
    renderer.begin(camera.cameraMatrix, Kelvane::Rect(0, 0, kHudShotWidth, kHudShotHeight));
    world.drawWorld(renderer, camera);
    healthBars.drawWorld(renderer, camera);
    targeting.drawWorld(renderer, camera);
    renderer.end();
    // The aimed disc's tiles, the hovered one last; the menu then opens over the aiming.
    const Kelvane::PositionList aimed = manager.getComponent<AbilityUser>(player).targetPositions;
    manager.getComponent<Player>(player).state = 7;

    Kelvane::Camera2D interfaceCamera;
    interfaceCamera.init(Kelvane::Rect(0, 0, kHudShotWidth, kHudShotHeight));
    interfaceCamera.centerOn({kHudShotWidth / 2.0f, kHudShotHeight / 2.0f});
    interfaceCamera.updateMatrix();
    renderer.begin(interfaceCamera.cameraMatrix, Kelvane::Rect(0, 0, kHudShotWidth, kHudShotHeight));
    bar.drawUI(renderer);
    menu.drawUI(renderer);
    renderer.end();
    glFinish();
    saveHudShot(screenshot, gl.pixels());

    // At scale 3 in a 1600-pixel window the bar (scale 2) fills the bottom-right corner from x 800, its
    // first slot's picture from (858, 30), the second's from (916, 30); the menu's panel stands at
    // (650, 270), its buttons from x 677, the settings button from y 564.
    EXPECT_EQ(gl.pixel(870, 86), kFightBarColour) << "bar";
    EXPECT_EQ(gl.pixel(862, 34), kFightIconColour) << "ability in the first slot";
    EXPECT_EQ(gl.pixel(920, 34), kFightEmptySlotColour) << "empty second slot";
    EXPECT_EQ(gl.pixel(660, 300), kFightMenuColour) << "menu panel";
    EXPECT_EQ(gl.pixel(680, 567), kFightButtonColour) << "settings button";
    // The disc around the hovered wolf at (18, 10), eight tiles right of the player: its tile from
    // (1040, 434), framed in the colour of a tile the ability cannot land on; the empty tile left of it
    // framed in the free colour and clear in its middle; a tile five rows off is no part of it.
    ASSERT_FALSE(aimed.empty());
    EXPECT_EQ(aimed.back(), kFightDiscCentre);
    EXPECT_EQ(gl.pixel(1041, 464), assets.invalidBorderColor) << "hovered tile's frame";
    const Kelvane::Color floor = gl.pixel(1024, 450);
    const Kelvane::Color free = gl.pixel(1009, 464);
    EXPECT_NE(free, floor) << "free tile's frame";
    EXPECT_GT(free.g, free.r) << "free tile's frame";
    EXPECT_EQ(gl.pixel(1041, 464 - 5 * 32), floor) << "outside the disc";
    EXPECT_EQ(gl.pixel(1041, 464 + 5 * 32), floor) << "outside the disc";
    std::cout << "screenshot: " << screenshot.string() << "\n";
}
