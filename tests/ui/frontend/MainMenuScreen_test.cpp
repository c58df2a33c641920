#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "FrontEndTestSupport.h"
#include "Kelvane/app/AppTestSupport.h"
#include "core/Game.h"
#include "core/ScreenId.h"
#include "data/manager/Manager.h"
#include "ui/frontend/MainMenuScreen.h"
#include "ui/frontend/MenuBackground.h"

namespace {

constexpr std::uint32_t leftButton = 1;

// The main menu of a game that has it and a world generation screen, entered as the loading screen
// enters it.
class MainMenu : public FrontEndTest
{
  protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        MenuBackground::instance().setMusicPlaying([] { return true; });
        game.setLoadingScreen(std::make_unique<RecordingScreen>());
        game.setScreenFactory(ScreenId::MainMenu, [this](Game&) {
            auto screen = std::make_unique<MainMenuScreen>();
            menu = screen.get();
            return screen;
        });
        game.setScreenFactory(ScreenId::WorldGeneration, [this](Game&) {
            auto screen = std::make_unique<RecordingScreen>();
            worldGeneration = screen.get();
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
        if (held != 0)
            game.input.releaseKey(held);
        game.input.beginFrame();
        game.input.pointer = {point.x, 768.0f - point.y};
        if (key != 0)
            game.input.pressKey(key);
        held = key;
        menu->processInput();
    }

    void press(std::uint32_t key) { frame(away, key); }

    Game game;
    MainMenuScreen* menu = nullptr;
    RecordingScreen* worldGeneration = nullptr;
    const glm::vec2 away{700.0f, 100.0f};
    std::uint32_t held = 0;
};

TEST_F(MainMenu, PanelHangsFromTheTopAndItemsStackDownwardInside)
{
    EXPECT_TRUE(rectNear(menu->panel, 80, 312, 252, 456));
    EXPECT_EQ(menu->itemLabels,
              (std::vector<std::string>{"To Adventure!", "Options", "Mods", "Credits", "Quit"}));
    const float L = static_cast<float>(menu->renderer.getFontHeight());
    const float h = std::min(std::floor(1.7f * L), 80.0f);
    ASSERT_EQ(menu->itemRects.size(), 5u);
    for (int i = 1; i <= 5; ++i)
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
    const Case cases[] = {
        {0, SDLK_DOWN, 1}, {3, SDLK_DOWN, 4}, {4, SDLK_DOWN, 4}, {0, SDLK_UP, 0}, {3, SDLK_UP, 2}};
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
    frame(menu->itemRects[1].center(), leftButton); // Options: not in this build
    EXPECT_EQ(game.getCurrentScreen(), menu);
    EXPECT_FALSE(game.input.isKeyPressed(leftButton)) << "the click is consumed";

    menu->selected = 0;
    press(SDLK_RETURN);
    ASSERT_NE(worldGeneration, nullptr);
    EXPECT_EQ(game.getCurrentScreen(), worldGeneration);
    EXPECT_EQ(menu->getState(), Kelvane::ScreenState::Idle);
}

TEST_F(MainMenu, QuitEndsTheGame)
{
    frame(menu->itemRects[4].center(), leftButton);
    EXPECT_EQ(game.getScreenList().size(), 0);
    EXPECT_FALSE(game.isRunning());
}

TEST_F(MainMenu, EnteringDropsTheWorldAndForcesTheInterfaceScale)
{
    Manager& manager = Manager::instance();
    const int entity = manager.createEntity();
    settings.scaling = 1.5f;
    menu->selected = 2;

    game.switchScreen(ScreenId::MainMenu);

    EXPECT_FALSE(manager.entities.contains(entity));
    EXPECT_EQ(manager.inputManager, &game.input);
    EXPECT_FLOAT_EQ(settings.scaling, 3.0f);
    EXPECT_EQ(menu->selected, 2u) << "kept between visits";
}

} // namespace
