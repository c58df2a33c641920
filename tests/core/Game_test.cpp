/*
 * Checks the window flags and how a game keeps, switches and destroys its screens. The fixture
 * installs a loading screen and two factories, and the recording screens note each call made on
 * them. Tests then switch or exit and compare those notes with the expected order.
 */
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/app/AppTestSupport.h"
#include "Kelvane/log/LogCapture.h"
#include "core/Game.h"
#include "core/ScreenId.h"

namespace {

struct FlagCase
{
    bool fullscreen;
    bool borderless;
    unsigned int flags;
};

TEST(WindowFlags, FollowTheViewportSettings)
{
    // Fullscreen contributes 2 and borderless 4. The two combine as bits, so both together give 6.
    const FlagCase cases[] = {{false, false, 0}, {true, false, 2}, {false, true, 4}, {true, true, 6}};
    for (const FlagCase& c : cases)
        EXPECT_EQ(windowFlags(c.fullscreen, c.borderless), c.flags)
            << "fullscreen " << c.fullscreen << ", borderless " << c.borderless;
}

// A game that was never started: its loading screen and the screens of the installed factories, made
// the way the loading screen's last step makes them.
class GameScreens : public testing::Test
{
  protected:
    // Factories must be installed before addScreens, which calls them and thereby sets the raw
    // pointers. The game owns the screens.
    void SetUp() override
    {
        auto loading = std::make_unique<RecordingScreen>();
        loadingScreen = loading.get();
        game.setLoadingScreen(std::move(loading));
        game.setScreenFactory(ScreenId::MainMenu, [this](Game&) {
            auto screen = std::make_unique<RecordingScreen>();
            mainMenu = screen.get();
            return screen;
        });
        game.setScreenFactory(ScreenId::WorldGeneration, [this](Game&) {
            auto screen = std::make_unique<RecordingScreen>();
            worldGeneration = screen.get();
            return screen;
        });
        game.addLoadingScreen();
        game.addScreens();
    }

    Game game;
    RecordingScreen* loadingScreen = nullptr;
    RecordingScreen* mainMenu = nullptr;
    RecordingScreen* worldGeneration = nullptr;
};

TEST_F(GameScreens, EveryScreenKeepsItsIdWhetherOrNotThisBuildHasIt)
{
    // The list has its full length although only three screens were supplied. The gaps keep each
    // id equal to its index.
    ASSERT_EQ(game.getScreenList().size(), ScreenId::count);
    EXPECT_EQ(game.getScreen(ScreenId::Loading), loadingScreen);
    EXPECT_EQ(game.getScreen(ScreenId::WorldGeneration), worldGeneration);
    EXPECT_EQ(game.getScreen(ScreenId::MainMenu), mainMenu);
    EXPECT_EQ(mainMenu->getIndex(), ScreenId::MainMenu);
    // Adding a screen builds it but does not enter it.
    EXPECT_EQ(mainMenu->calls, std::vector<std::string>{"build"});
    EXPECT_THROW(game.getScreen(ScreenId::count), std::out_of_range);

    EXPECT_TRUE(game.hasScreen(ScreenId::Loading));
    EXPECT_TRUE(game.hasScreen(ScreenId::MainMenu));
    EXPECT_FALSE(game.hasScreen(ScreenId::Options));
    EXPECT_FALSE(game.hasScreen(ScreenId::Game));
    // hasScreen answers false for an id outside the list, where getScreen throws.
    EXPECT_FALSE(game.hasScreen(-1));
    EXPECT_FALSE(game.hasScreen(ScreenId::count));
}

TEST_F(GameScreens, AScreenThisBuildLacksSendsThePlayerBackToTheMainMenu)
{
    LogCapture log;
    game.switchScreen(ScreenId::MainMenu);
    // No factory was installed for Credits, so the switch logs an error and ends on a running main
    // menu.
    game.switchScreen(ScreenId::Credits);

    EXPECT_EQ(game.getCurrentScreen(), mainMenu);
    EXPECT_EQ(mainMenu->getState(), Kelvane::ScreenState::Running);
    EXPECT_NE(log.text().find("[error] Screen 5 is not part of this version of the game"), std::string::npos)
        << log.text();
}

TEST_F(GameScreens, ExitLeavesTheCurrentScreenAndDestroysEveryScreenOnce)
{
    game.switchScreen(ScreenId::MainMenu);
    // Drops the calls from building and entering, so that just those of the exit are compared.
    mainMenu->calls.clear();

    game.exitGame();
    // The second exit must change nothing: destroy appears once in the notes. Reading them here
    // relies on the game keeping the screen objects after its list is emptied.
    game.exitGame();

    EXPECT_EQ(mainMenu->calls, (std::vector<std::string>{"onExit", "destroy"}));
    EXPECT_EQ(loadingScreen->calls.back(), "destroy");
    EXPECT_EQ(game.getScreenList().size(), 0);
    EXPECT_FALSE(game.isRunning());
}

} // namespace
