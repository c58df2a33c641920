/*
 * Drives the main menu through a real Game: each test feeds pointer and key input one frame at a
 * time and then looks at the selection, the current screen or the settings. The game owns the
 * screens, while the fixture keeps plain pointers to them, taken in the screen factories. A second
 * fixture adds the core mod's font and button sheet, rebuilds the menu for each window size and
 * measures the labels from the quads queued for drawing.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "FrontEndTestSupport.h"
#include "Kelvane/app/AppTestSupport.h"
#include "SourceTree.h"
#include "core/Game.h"
#include "core/ScreenId.h"
#include "data/assets/AssetFile.h"
#include "data/manager/Manager.h"
#include "ui/frontend/MainMenuScreen.h"
#include "ui/frontend/MenuBackground.h"

namespace {

// The main menu of a game that has it and a world generation screen, entered as the loading screen
// enters it.
class MainMenu : public FrontEndTest
{
  protected:
    // The factories must be in place before addScreens(), and the switch comes last because it
    // needs the menu. Options, Mods and Credits get no factory, and one test relies on Options
    // leading nowhere.
    void SetUp() override
    {
        FrontEndTest::SetUp();
        MenuBackground::instance().setMusicPlaying([] { return true; });
        game.setLoadingScreen(std::make_unique<RecordingScreen>());
        game.setScreenFactory(ScreenId::MainMenu, [this](Game&) {
            // The plain pointer is taken before ownership passes to the game, and is good only as
            // long as the game keeps the screen.
            auto screen = std::make_unique<MainMenuScreen>();
            menu = screen.get();
            return screen;
        });
        game.setScreenFactory(ScreenId::WorldGeneration, [this](Game&) {
            auto screen = std::make_unique<RecordingScreen>();
            worldGeneration = screen.get();
            return screen;
        });
        game.setScreenFactory(ScreenId::Cemetery, [this](Game&) {
            auto screen = std::make_unique<RecordingScreen>();
            cemetery = screen.get();
            return screen;
        });
        game.addLoadingScreen();
        game.addScreens();
        game.switchScreen(ScreenId::MainMenu);
    }

    // A new frame with the pointer at interface point (x, y) and the key pressed (0 for none); the key
    // of the frame before is released first.
    void frame(glm::vec2 point, std::uint32_t key = 0)
    {
        // Releasing first lets the same key in successive calls count as a new press each time, as
        // with the three Down cases in a row in the arrow test.
        if (held != 0)
            game.input.releaseKey(held);
        game.input.beginFrame();
        // Interface points count y upward and the pointer counts it downward from the window's
        // top, so (700, 100) becomes (700, 668).
        game.input.pointer = {point.x, 768.0f - point.y};
        if (key != 0)
            game.input.pressKey(key);
        held = key;
        menu->processInput();
    }

    // Keeps the pointer off the items, so that hovering cannot change the selection the key is
    // meant to act on.
    void press(std::uint32_t key) { frame(away, key); }

    Game game;
    MainMenuScreen* menu = nullptr;
    RecordingScreen* worldGeneration = nullptr;
    RecordingScreen* cemetery = nullptr;
    // The items reach from x 105 to 306 in this window, so a point at x 700 touches none of them.
    const glm::vec2 away{700.0f, 100.0f};
    std::uint32_t held = 0;
};

TEST_F(MainMenu, PanelHangsFromTheTopAndItemsStackDownwardInside)
{
    EXPECT_TRUE(rectNear(menu->panel, 80, 312, 252, 456));
    EXPECT_EQ(menu->itemLabels,
              (std::vector<std::string>{"To Adventure!", "Options", "Mods", "Credits", "Cemetery", "Quit"}));
    const float L = static_cast<float>(menu->renderer.getFontHeight());
    // The height follows the font but is capped at a sixth of the 400 left after 56 is taken from
    // the panel's 456, which is 66. With a font height of 25 it is 42, so the first item's y is
    // 728 - 50 = 678 and the sixth's is 728 - 300 = 428.
    const float h = std::min(std::floor(1.7f * L), std::floor((456.0f - 56.0f) / 6.0f));
    ASSERT_EQ(menu->itemRects.size(), 6u);
    for (int i = 1; i <= 6; ++i)
        EXPECT_TRUE(rectNear(menu->itemRects[static_cast<std::size_t>(i - 1)], 105,
                             std::floor(768 - 40 - (8 + h) * static_cast<float>(i)), 201, h))
            << "item " << i;
}

TEST_F(MainMenu, ArrowsMoveTheSelectionWithinTheItems)
{
    struct Case
    {
        std::size_t from;
        SDL_Keycode key;
        std::size_t to;
    };
    // The selection stops at both ends and does not wrap: Down at 5 stays at 5 and Up at 0 stays
    // at 0. Each case sets its own starting item, so the order of the cases does not matter.
    const Case cases[] = {
        {0, SDLK_DOWN, 1}, {4, SDLK_DOWN, 5}, {5, SDLK_DOWN, 5}, {0, SDLK_UP, 0}, {3, SDLK_UP, 2}};
    for (const Case& c : cases) {
        menu->selected = c.from;
        press(static_cast<std::uint32_t>(c.key));
        EXPECT_EQ(menu->selected, c.to) << "from " << c.from << " with key " << c.key;
    }
}

TEST_F(MainMenu, HoverSelectsAndTheSelectionStaysWhenThePointerLeaves)
{
    frame(menu->itemRects[3].center());
    EXPECT_EQ(menu->selected, 3u);
    frame(away);
    EXPECT_EQ(menu->selected, 3u);
    EXPECT_EQ(game.getCurrentScreen(), menu);
}

TEST_F(MainMenu, ChosenItemsLeadToTheirScreensOrDoNothingWhenTheScreenIsMissing)
{
    frame(menu->itemRects[1].center(), Kelvane::LEFT_MOUSE_BUTTON); // Options: not in this build
    EXPECT_EQ(game.getCurrentScreen(), menu);
    EXPECT_FALSE(game.input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) << "the click is consumed";

    // The pointer was last on Options; press() moves it away, so hovering cannot take the
    // selection from the first item before Return is handled.
    menu->selected = 0;
    press(SDLK_RETURN);
    ASSERT_NE(worldGeneration, nullptr);
    EXPECT_EQ(game.getCurrentScreen(), worldGeneration);
    EXPECT_EQ(menu->getState(), Kelvane::ScreenState::Idle);
    // Still held, and repeating, the Return belongs to the menu, not to the screen it opened.
    game.input.beginFrame();
    // Pressed again with no release between, as a keyboard's repeat does.
    game.input.pressKey(SDLK_RETURN);
    EXPECT_FALSE(game.input.isKeyPressed(SDLK_RETURN));
    EXPECT_FALSE(game.input.isKeyDown(SDLK_RETURN));
}

TEST_F(MainMenu, TheCemeteryBesideTheCreditsOpensItsScreen)
{
    // The click below goes by index, so a changed item order fails here with the label instead of
    // opening some other screen.
    ASSERT_EQ(menu->itemLabels[4], "Cemetery");
    frame(menu->itemRects[4].center(), Kelvane::LEFT_MOUSE_BUTTON);
    ASSERT_NE(cemetery, nullptr);
    EXPECT_EQ(game.getCurrentScreen(), cemetery);
}

TEST_F(MainMenu, QuitEndsTheGame)
{
    frame(menu->itemRects[5].center(), Kelvane::LEFT_MOUSE_BUTTON);
    // Only the game is asked from here on, since the menu has left the list and its pointer may no
    // longer be used.
    EXPECT_EQ(game.getScreenList().size(), 0);
    EXPECT_FALSE(game.isRunning());
}

TEST_F(MainMenu, EnteringDropsTheWorldAndForcesTheInterfaceScale)
{
    Manager& manager = Manager::instance();
    const int entity = manager.createEntity();
    // The scale and the selection are set to values a fresh entry would have to change or keep
    // visibly: 1.5 must become 3, while 2 must stay.
    settings.scaling = 1.5f;
    menu->selected = 2;

    // The menu is already the current screen, so this also shows that switching to it again runs
    // its entry steps.
    game.switchScreen(ScreenId::MainMenu);

    EXPECT_FALSE(manager.entities.contains(entity));
    EXPECT_EQ(manager.inputManager, &game.input);
    EXPECT_FLOAT_EQ(settings.scaling, 3.0f);
    EXPECT_EQ(menu->selected, 2u) << "kept between visits";
}

// The core mod's own main font and menu buttons, so a label is measured as a player sees it.
class MainMenuWithCoreArt : public MainMenu
{
  protected:
    static constexpr int buttonSheet = 53;
    static constexpr const char* coreMainFont = "core_2 Romulus";

    // The base class has already built and entered the menu by the time the font and the sheet
    // arrive, so a test must call openIn() before it measures anything.
    void SetUp() override
    {
        MainMenu::SetUp();
        const std::filesystem::path core = sourceRoot() / "data/mods/core_2";
        // Under a name of its own: the registry keeps the first path given for a name, and the other
        // front-end tests give "Romulus" a system font.
        assets.addFont(coreMainFont, (core / "assets/fonts/romulus.ttf").string());
        std::ifstream in(core / "assets.json");
        const AssetFile file = readAssetFile(nlohmann::json::parse(in), core.string(), "assets.json");
        for (const TileSheetEntry& sheet : file.tileSheets)
            if (sheet.id == buttonSheet)
                assets.tileSheets[buttonSheet] = Kelvane::TileSheet(
                    Kelvane::TextureCache::getTexture(sheet.path), sheet.columns, sheet.rows, sheet.regions);
        // Stops the setup with a clear failure if assets.json lists no sheet under this id;
        // otherwise labelExtents() would throw from at().
        ASSERT_TRUE(assets.tileSheets.contains(buttonSheet));
    }

    void TearDown() override
    {
        assets.tileSheets.erase(buttonSheet);
        // The document goes back first, because readFonts() then takes the font settings from it
        // again. Resolution and scaling are restored by the base class.
        settings.document = savedDocument;
        settings.windowSize = savedWindow;
        settings.readFonts();
        MainMenu::TearDown();
    }

    // The menu as it would be built and entered in a window of that size, with the settings' default
    // fonts for it.
    void openIn(glm::ivec2 size)
    {
        // The size is set before the font defaults, which depend on it, and the core font after
        // them, so that they cannot replace it. build() comes only when all of this is settled.
        settings.resolution = size;
        settings.windowSize = size;
        settings.applyFontDefaults();
        settings.mainFont = coreMainFont;
        // Entering the menu forces this value anyway, but build() runs before the entry and must
        // already lay out with it.
        settings.scaling = 3.0f;
        menu->build();
        game.switchScreen(ScreenId::MainMenu);
    }

    // Starts inside out, so the first quad sets all four edges. An item that gets no label quads
    // keeps left greater than right, which the test reports as no label drawn.
    struct Extent
    {
        float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    };

    // The extent of each item's label, from the quads of one drawing: a button's quads start an item,
    // the label quads after them belong to it.
    std::vector<Extent> labelExtents()
    {
        const std::uint32_t buttonTexture = assets.tileSheets.at(buttonSheet).texture.id;
        menu->renderer.begin(menu->camera.cameraMatrix, menu->camera.view);
        menu->drawMenu();
        std::vector<Extent> extents;
        bool inButton = false;
        for (const Kelvane::QueuedQuad& quad : menu->renderer.queuedQuads()) {
            const bool isButton = quad.texture == buttonTexture;
            // A button may be drawn as several quads, so only the first after something else opens
            // a new item: button, button, text, text, button, text gives two extents.
            if (isButton && !inButton)
                extents.emplace_back();
            inButton = isButton;
            // Labels are recognised by depth 10; quads at other depths, and whatever comes before
            // the first button, are not measured.
            if (quad.depth != 10.0f || extents.empty())
                continue;
            const Kelvane::Rect& d = quad.destination;
            Extent& e = extents.back();
            e.left = std::min(e.left, d.x());
            e.right = std::max(e.right, d.x() + d.width);
            e.bottom = std::min(e.bottom, d.y());
            e.top = std::max(e.top, d.y() + d.height);
        }
        // Ends the drawing only after the queue has been read.
        menu->renderer.end();
        return extents;
    }

    const nlohmann::json savedDocument = settings.document;
    const glm::ivec2 savedWindow = settings.windowSize;
};

TEST_F(MainMenuWithCoreArt, EveryLabelStaysInsideItsButtonsFrameAtEveryWindowSize)
{
    const Kelvane::TileSheet& buttons = assets.tileSheets.at(buttonSheet);
    // The sheet's first region is the middle of a button, and what lies left and right of it is
    // the frame. For a tile 32 wide with a middle at x 4 and 20 wide, the frame is 4 on the left
    // and 8 on the right, in sheet pixels, hence the factor s below.
    const Kelvane::Rect centre = buttons.regions.at(0);
    const float leftFrame = centre.x();
    const float rightFrame = static_cast<float>(buttons.tileWidth) - centre.x() - centre.width;
    for (const auto& entry : settings.resolutions) {
        const glm::ivec2 size = entry.second;
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        openIn(size);
        const float s = settings.getUiScale();
        const std::vector<Extent> labels = labelExtents();
        // Labels and buttons are paired by index, so the counts must agree before any pair is
        // compared.
        ASSERT_EQ(labels.size(), menu->itemRects.size());
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const Kelvane::Rect& button = menu->itemRects[i];
            const Extent& label = labels[i];
            SCOPED_TRACE(menu->itemLabels[i]);
            ASSERT_LT(label.left, label.right) << "no label drawn";
            // Sideways a label must clear the frame, while above and below it need only stay
            // within the whole button.
            EXPECT_GE(label.left, button.x() + leftFrame * s);
            EXPECT_LE(label.right, button.x() + button.width - rightFrame * s);
            EXPECT_GE(label.bottom, button.y());
            EXPECT_LE(label.top, button.y() + button.height);
        }
    }
}

} // namespace
