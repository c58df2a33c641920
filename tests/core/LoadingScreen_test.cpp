/*
 * Checks that loading starts only after a first picture, runs as many steps as a frame's time
 * allows, and then hands over to the main menu. The step and service callbacks given to the screen
 * merely record or sleep, so no real assets are loaded. Tests call update or drawProgress directly
 * and set drawnOnce, step or frameStepsBegan by hand in place of real frames.
 */
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/app/AppTestSupport.h"
#include "Kelvane/render/RenderTestSupport.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/TextTestSupport.h"
#include "core/Game.h"
#include "core/LoadingScreen.h"
#include "core/LoadingSteps.h"
#include "core/ScreenId.h"
#include "data/assets/AssetRegistry.h"

namespace {

constexpr float STEP = Kelvane::IMainGame::FIXED_STEP_MS;

// The loading screen of a game that was never started, with recording steps and services and a
// recording main menu to hand over to.
class LoadingSequence : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The callbacks stand in for the real loading work: one notes each step number, the other
        // counts how often the services are started.
        auto loading = std::make_unique<LoadingScreen>([this](int step) { steps.push_back(step); },
                                                       [this] { ++serviceStarts; });
        screen = loading.get();
        game.setLoadingScreen(std::move(loading));
        game.setScreenFactory(ScreenId::MainMenu, [this](Game&) {
            auto menu = std::make_unique<RecordingScreen>();
            mainMenu = menu.get();
            return menu;
        });
        game.addLoadingScreen();
    }

    Game game;
    LoadingScreen* screen = nullptr;
    RecordingScreen* mainMenu = nullptr;
    std::vector<int> steps;
    int serviceStarts = 0;
};

TEST_F(LoadingSequence, NothingLoadsBeforeTheScreenHasBeenDrawn)
{
    // Several updates may come before the first picture. None of them may start a step or the
    // services while drawnOnce is false.
    for (int i = 0; i < 7; ++i)
        screen->update(STEP);

    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(serviceStarts, 0);
    EXPECT_EQ(screen->step, 0);
}

TEST_F(LoadingSequence, QuickStepsRunBackToBackInOneFrameAndTheLastHandsOverToTheMainMenu)
{
    // Set by hand, as drawProgress would do it. The recorded steps take almost no time, so one
    // update gets through them all.
    screen->drawnOnce = true;
    screen->update(STEP);

    std::vector<int> expected(LoadingSteps::addScreens);
    // The callback receives the steps from 0 up to, but not including, addScreens. The screen
    // carries out that one itself, by having the game add its screens.
    for (int i = 0; i < LoadingSteps::addScreens; ++i)
        expected[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(steps, expected);
    // Folders and services are started once, not on every step.
    EXPECT_EQ(serviceStarts, 1);
    EXPECT_EQ(screen->step, LoadingSteps::done);
    EXPECT_EQ(game.getScreenList().size(), ScreenId::count);
    ASSERT_NE(mainMenu, nullptr);
    EXPECT_EQ(game.getCurrentScreen(), mainMenu);
    EXPECT_EQ(mainMenu->getState(), Kelvane::ScreenState::Running);

    // Once done, a further update neither repeats a step nor adds the screens again.
    screen->update(STEP);
    EXPECT_EQ(steps.size(), static_cast<std::size_t>(LoadingSteps::addScreens));
    EXPECT_EQ(game.getScreenList().size(), ScreenId::count);
}

// A step that takes longer than a frame ends the frame's steps: the rest wait for the next picture, so
// the bar still moves while a slow load runs.
TEST(LoadingSequenceOfSlowSteps, EachFrameRunsTheStepsItsTimeHolds)
{
    std::vector<int> steps;
    LoadingScreen screen(
        [&steps](int step) {
            steps.push_back(step);
            // Sleeping 20 ms uses up the frame's allowance, so each frame has room for exactly one
            // step.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        },
        [] {});
    screen.drawnOnce = true;

    screen.update(STEP);
    EXPECT_EQ(steps, (std::vector<int>{0}));
    // The frame's catching-up updates find its time spent.
    screen.update(STEP);
    EXPECT_EQ(steps, (std::vector<int>{0}));

    screen.frameStepsBegan.reset(); // as a drawn picture does
    screen.update(STEP);
    EXPECT_EQ(steps, (std::vector<int>{0, 1}));
    EXPECT_EQ(screen.step, 2);
}

TEST(LoadingMessages, AreShuffledWithoutLosingOrRepeatingOne)
{
    LoadingScreen screen([](int) {}, [] {});
    screen.fillLoadingMessages();

    ASSERT_EQ(loadingMessageTexts().size(), static_cast<std::size_t>(LoadingScreen::messageCount));
    std::vector<std::string> shuffled = screen.loadingMessages;
    // Compared before sorting, when the order must differ. Once both lists are sorted they must be
    // equal, which rules out a lost or repeated message.
    EXPECT_NE(shuffled, loadingMessageTexts());
    std::vector<std::string> sorted = loadingMessageTexts();
    std::sort(shuffled.begin(), shuffled.end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(shuffled, sorted);
}

// The progress bar of a 1366 x 768 window, where the interface scale is 2.
class LoadingProgress : public RecordingGpuTest
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::filesystem::exists(dejaVuPath)) << "install fonts-dejavu-core";
        // The bar is laid out from the resolution, so the pixel positions expected below hold for
        // this size only.
        settings.resolution = {1366, 768};
        // The bar is drawn with interface image 1. Giving it a texture of its own lets plainQuads
        // separate the bar from the text queued with it.
        AssetRegistry::instance().uiImages[1] = plain;
        screen.renderer.loadFont(0, dejaVuPath, 16);
        screen.renderer.initSpriteBatch();
        screen.renderer.spriteBatch->begin();
        screen.fillLoadingMessages();
    }

    void TearDown() override
    {
        settings.resolution = savedResolution;
        AssetRegistry::instance().uiImages.erase(1);
    }

    std::vector<Kelvane::QueuedQuad> plainQuads() const
    {
        std::vector<Kelvane::QueuedQuad> found;
        for (const Kelvane::QueuedQuad& quad : screen.renderer.queuedQuads())
            if (quad.texture == plain.id)
                found.push_back(quad);
        return found;
    }

    GlobalSettings& settings = GlobalSettings::instance();
    // Read during construction, before SetUp changes the resolution, so that TearDown can restore
    // it.
    const glm::ivec2 savedResolution = settings.resolution;
    const Kelvane::Texture plain{9001, 32, 32, {}};
    LoadingScreen screen{[](int) {}, [] {}};
};

TEST_F(LoadingProgress, TheFillGrowsFromNothingToTheWholeInsideOfTheBar)
{
    screen.drawProgress();
    EXPECT_TRUE(screen.drawnOnce);
    std::vector<Kelvane::QueuedQuad> quads = plainQuads();
    ASSERT_EQ(quads.size(), 1u) << "an empty fill queues nothing";
    // The bar is centred: 499 + 368 / 2 = 683, half of 1366.
    EXPECT_TRUE(rectNear(quads[0].destination, 499, 153, 368, 44));
    EXPECT_FLOAT_EQ(quads[0].depth, 5.2f);
    EXPECT_EQ(quads[0].color, Kelvane::Color(11, 11, 11, 255));

    // Starts an empty queue. Otherwise the frame quad of the first drawing would be counted again.
    screen.renderer.spriteBatch->begin();
    screen.step = LoadingSteps::done;
    screen.drawProgress();
    quads = plainQuads();
    ASSERT_EQ(quads.size(), 2u);
    // The full fill lies 2 pixels inside the bar on every side: 368 - 4 = 364 wide and 44 - 4 = 40
    // high. Its depth of 5.3 puts it over the bar's 5.2.
    EXPECT_TRUE(rectNear(quads[1].destination, 501, 155, 364, 40));
    EXPECT_FLOAT_EQ(quads[1].depth, 5.3f);
    EXPECT_EQ(quads[1].color, Kelvane::Color(40, 110, 180, 255));
}

} // namespace
