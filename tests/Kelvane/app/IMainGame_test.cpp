/*
 * Tests the frame loop of the application object with scripted time and screens that record their
 * calls. FrameLoop calls update and switchScreen directly on a game that was never started, while
 * RunLoop goes through init and run on SDL's dummy drivers. The clock is moved by hand or from a
 * screen's callback, and the recorded steps, calls and sleeps are then compared. The screens
 * belong to the tests, so the game may call their destroy but must not delete them.
 */
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "Kelvane/app/AppTestSupport.h"
#include "Kelvane/io/TempWorkFolder.h"

using Kelvane::IMainGame;
using Kelvane::ScreenState;

namespace {

constexpr float STEP = IMainGame::FIXED_STEP_MS;

std::vector<float> steps(int fullSteps, float last = 0.0f)
{
    std::vector<float> result(static_cast<std::size_t>(fullSteps), STEP);
    if (last > 0.0f)
        result.push_back(last);
    return result;
}

void expectSteps(const std::vector<float>& actual, const std::vector<float>& expected, const char* name)
{
    // Ends only this helper when the counts differ, which keeps the loop below from reading past
    // the shorter list.
    ASSERT_EQ(actual.size(), expected.size()) << name;
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-3) << name << ", step " << i;
}

// Two screens in a game that was never started: update and switchScreen need no SDL.
class FrameLoop : public testing::Test
{
  protected:
    // Leaves `first` current and running. Its calls from being added and entered are cleared, but
    // `second` keeps its "build", which the switch test expects to find.
    void SetUp() override
    {
        game.setFrameClock(clock);
        game.getScreenList().addScreen(&first);
        game.getScreenList().addScreen(&second);
        game.switchScreen(0);
        first.calls.clear();
    }

    // Updates once at `start` (after the time since the clock started), then after `elapsed` more.
    void updateAfter(std::uint32_t start, std::uint32_t elapsed)
    {
        // The cases share one game, so the clock can jump back here, from 1040 to 1000 after the
        // first case. The update at `start` takes up that jump and its steps are thrown away; only
        // the second update is measured.
        clock.now = start;
        game.update();
        first.updates.clear();
        first.calls.clear();
        clock.now += elapsed;
        game.update();
    }

    // The screens and the clock are declared before the game so that they outlive it, as it goes
    // on using them where they stand.
    RecordingScreen first;
    RecordingScreen second;
    ScriptedClock clock;
    TestGame game;
};

} // namespace

TEST_F(FrameLoop, SplitsElapsedTimeIntoFixedStepsWithAShorterLastOne)
{
    struct Case
    {
        const char* name;
        std::uint32_t start;
        std::uint32_t elapsed;
        std::vector<float> expected;
    };
    // The case at 20,000,000 ms guards against keeping the time in a float: beyond 2^24 =
    // 16,777,216 a float holds only even numbers, so 20,000,041 would become 20,000,040 and the
    // frame would measure 40 ms instead of 41.
    const std::vector<Case> cases = {
        {"a 40 ms frame", 1000, 40, steps(2, 40.0f - 2 * STEP)},
        {"a one second stall keeps only seven steps", 1000, 1000, steps(7)},
        {"no time passed", 1000, 0, {}},
        {"less than one step", 1000, 10, {10.0f}},
        {"a 41 ms frame after five and a half hours", 20'000'000, 41, steps(2, 41.0f - 2 * STEP)},
    };
    for (const Case& c : cases) {
        updateAfter(c.start, c.elapsed);
        expectSteps(first.updates, c.expected, c.name);
        // Input comes once per update however many steps ran, even when none did; the steps are
        // recorded in `updates`, not in `calls`.
        EXPECT_EQ(first.calls, std::vector<std::string>{"input"}) << c.name;
    }
}

TEST_F(FrameLoop, FirstUpdateCountsFromTheClockStartAndIsCapped)
{
    clock.now = 5000;
    game.update();
    expectSteps(first.updates, steps(7), "first update");
}

TEST_F(FrameLoop, SwitchInsideAStepSendsTheRemainingStepsToTheNewScreen)
{
    clock.now = 1000;
    game.update();
    first.updates.clear();
    first.calls.clear();
    // The first of the three steps switches the screen, so `second` gets the other full step and
    // the short one. Input follows the steps and so goes to `second` alone.
    first.onUpdate = [this] { game.switchScreen(1); };
    clock.now += 40;
    game.update();

    expectSteps(first.updates, steps(1), "left screen");
    expectSteps(second.updates, steps(1, 40.0f - 2 * STEP), "entered screen");
    EXPECT_EQ(first.calls, std::vector<std::string>{"onExit"});
    EXPECT_EQ(second.calls, (std::vector<std::string>{"build", "onEntry", "input"}));
    EXPECT_EQ(first.getState(), ScreenState::Idle);
    EXPECT_EQ(second.getState(), ScreenState::Running);
    EXPECT_EQ(game.getCurrentScreen(), &second);
    EXPECT_EQ(game.getScreenList().getCurrentIndex(), 1);
}

// A screen left while one of its text boxes held the keyboard (a search box open as the game went to
// the main menu and loaded) must not leave every key of the next screen swallowed.
TEST_F(FrameLoop, ASwitchGivesTheKeyboardBackFromTheScreenLeft)
{
    game.input.keyboardCaptured = true;
    game.input.textEntryActive = true;
    game.switchScreen(1);
    EXPECT_FALSE(game.input.keyboardCaptured);
    EXPECT_FALSE(game.input.textEntryActive);
    game.input.pressKey(SDLK_w);
    EXPECT_TRUE(game.input.isKeyPressed(SDLK_w));
}

TEST_F(FrameLoop, ExitRequestEndsTheGameAndIdleScreenIsSkipped)
{
    clock.now = 1000;
    first.setState(ScreenState::Idle);
    game.update();
    EXPECT_TRUE(first.updates.empty());
    EXPECT_TRUE(first.calls.empty());
    EXPECT_EQ(game.exitCalls, 0);

    first.setState(ScreenState::ExitRequested);
    game.update();
    EXPECT_TRUE(first.updates.empty());
    EXPECT_EQ(game.exitCalls, 1);
}

TEST_F(FrameLoop, SwitchToAnIndexOutsideTheListChangesNothing)
{
    // The index has to be checked before the current screen is left, otherwise `first` would have
    // recorded onExit.
    EXPECT_THROW(game.switchScreen(2), std::out_of_range);
    EXPECT_THROW(game.getScreen(-2), std::out_of_range);
    EXPECT_EQ(game.getCurrentScreen(), &first);
    EXPECT_EQ(first.getState(), ScreenState::Running);
    EXPECT_TRUE(first.calls.empty());
}

TEST_F(FrameLoop, EventsReachTheInputState)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_a;
    game.handleEvent(event);
    EXPECT_TRUE(game.input.isKeyPressed(SDLK_a));
    game.runFrame(); // held into a new frame: down, no longer a press
    EXPECT_TRUE(game.input.isKeyDown(SDLK_a));
    EXPECT_FALSE(game.input.isKeyPressed(SDLK_a));
    event.type = SDL_KEYUP;
    game.handleEvent(event);
    // at() throws for a key with no entry, so the release must leave an entry that is false.
    EXPECT_FALSE(game.input.currentKeys.at(SDLK_a));

    // SDL_Event is a union, so it is zeroed between kinds of event to keep one kind's fields from
    // being read as another's.
    event = SDL_Event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_RIGHT;
    game.handleEvent(event);
    // SDL_BUTTON_RIGHT is 3, and the button is filed under that number in the same map as the
    // keys.
    EXPECT_TRUE(game.input.currentKeys.at(3));

    event = SDL_Event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = 120;
    event.motion.y = 45;
    game.handleEvent(event);
    EXPECT_EQ(game.input.pointer.x, 120.0f);
    EXPECT_EQ(game.input.pointer.y, 45.0f);

    event = SDL_Event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.x = 3; // horizontal only: nothing
    game.handleEvent(event);
    EXPECT_FALSE(game.input.isKeyDown(Kelvane::WHEEL_UP));
    EXPECT_FALSE(game.input.isKeyDown(Kelvane::WHEEL_DOWN));
    event.wheel.y = -1;
    game.handleEvent(event);
    EXPECT_TRUE(game.input.isKeyPressed(Kelvane::WHEEL_DOWN));
    EXPECT_EQ(game.input.lastTypedChar, 27);

    event = SDL_Event{};
    event.type = SDL_TEXTINPUT;
    std::snprintf(event.text.text, sizeof event.text.text, "%s", "Ash");
    game.handleEvent(event);
    EXPECT_EQ(game.input.typedText, "Ash");

    event = SDL_Event{};
    event.type = SDL_QUIT;
    game.handleEvent(event);
    EXPECT_EQ(game.exitCalls, 1);
}

TEST(ScreenList, AddsBuildsAndDestroysInOrder)
{
    // Records the list's size while being built.
    struct SizeProbe : RecordingScreen
    {
        Kelvane::ScreenList* list = nullptr;
        // Tells a build that never ran from one that saw an empty list.
        int sizeWhileBuilt = -1;
        void build() override { sizeWhileBuilt = list->size(); }
    };
    RecordingScreen a;
    SizeProbe probe;
    TestGame game;
    Kelvane::ScreenList& list = game.getScreenList();
    probe.list = &list;
    list.addScreen(&a);
    list.addScreen(&probe);

    EXPECT_EQ(probe.sizeWhileBuilt, 1); // built before it is appended
    EXPECT_EQ(probe.getIndex(), 1);
    EXPECT_EQ(probe.getOwner(), &game);
    EXPECT_EQ(list.getScreen(1), &probe);

    list.setCurrentIndex(1);
    list.destroyAll();
    EXPECT_EQ(a.calls, (std::vector<std::string>{"build", "destroy"}));
    EXPECT_EQ(probe.calls, std::vector<std::string>{"destroy"});
    EXPECT_EQ(list.size(), 0);
    EXPECT_EQ(list.getCurrentIndex(), -1);
}

// The loop itself, on SDL's dummy drivers and a scripted clock.
class RunLoop : public testing::Test
{
  protected:
    void SetUp() override
    {
        game.setFrameClock(clock);
        game.screensToAdd = {&screen};
        clock.now = 1000;
    }

    // Members are destroyed from the last up: the game goes first, SDL is shut down after it, and
    // the work folder goes last.
    TempWorkFolder folder;
    HeadlessSdl sdl;
    RecordingScreen screen;
    RecordingScreen other;
    ScriptedClock clock;
    TestGame game;
};

TEST_F(RunLoop, SleepsOutTheFrameAndEndsAfterTheScreenAsksToExit)
{
    const std::vector<std::uint32_t> work = {10, 30, 10}; // ms each frame's draw takes
    int frame = 0;
    // The request made in the third draw takes effect in the fourth frame's update, before another
    // draw, so `work` is not read past its end.
    screen.onDraw = [&] {
        clock.now += work[static_cast<std::size_t>(frame)];
        if (++frame == 3)
            screen.setState(ScreenState::ExitRequested);
    };
    game.run();

    // Frames are filled up to 16 ms: 10 ms of work sleeps 6, the 30 ms frame does not sleep, and
    // the exit frame, which draws nothing, sleeps all 16.
    EXPECT_EQ(frame, 3);
    EXPECT_EQ(game.exitCalls, 1);
    EXPECT_FALSE(game.isRunning());
    // Frame times 0, 36, 10 and 6 (the exit frame); sleeps fill the frames that ended early.
    EXPECT_EQ(clock.delays, (std::vector<std::uint32_t>{6, 6, 16}));
    // The mean is 52 / 4 = 13 ms, about 76.9 frames a second.
    EXPECT_NEAR(game.getFps(), 1000.0f / ((0 + 36 + 10 + 6) / 4.0f), 1e-3);
}

TEST_F(RunLoop, AveragesTheFrameRateOverTheLastSixtyFrames)
{
    std::vector<float> fpsSeen; // the rate stored by the frames before each draw
    screen.onDraw = [&] {
        fpsSeen.push_back(game.getFps());
        // Longer than the 16 ms a frame is filled up to, so no sleep adds to the measured time.
        clock.now += 20;
        if (fpsSeen.size() == 62)
            screen.setState(ScreenState::ExitRequested);
    };
    game.run();

    ASSERT_EQ(fpsSeen.size(), 62u);
    EXPECT_EQ(fpsSeen[0], 0.0f);                    // nothing measured yet
    EXPECT_EQ(fpsSeen[1], 60.0f);                   // the first frame has no length: a zero mean
    EXPECT_NEAR(fpsSeen[2], 1000.0f / 10.0f, 1e-3); // frames so far: 0 and 20 ms
    // Sixty frames, one of 0 ms and 59 of 20 ms: 1180 / 60 = 19.67 ms, about 50.85 frames a
    // second.
    EXPECT_NEAR(fpsSeen[60], 1000.0f / (59 * 20 / 60.0f), 1e-3);
    EXPECT_NEAR(fpsSeen[61], 50.0f, 1e-3); // the first frame has left the ring
}

TEST_F(RunLoop, QuitDuringInputSkipsThatFramesDraw)
{
    int inputs = 0;
    screen.onInput = [&] {
        // The first frame runs whole and gives the one draw; the quit in the second empties the
        // screen list before its draw is due.
        if (++inputs == 2) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            game.handleEvent(quit);
        }
    };
    game.run();

    EXPECT_EQ(inputs, 2);
    EXPECT_EQ(std::count(screen.calls.begin(), screen.calls.end(), "draw"), 1);
    EXPECT_EQ(game.exitCalls, 1);
}

TEST_F(RunLoop, InitEntersTheFirstScreenOnce)
{
    game.screensToAdd = {&other, &screen};
    game.firstIndex = 1;
    ASSERT_TRUE(game.init());
    EXPECT_TRUE(game.isInitialised());
    EXPECT_EQ(game.getCurrentScreen(), &screen);
    EXPECT_EQ(screen.getState(), ScreenState::Running);
    // A second init succeeds without starting again, or the list would hold four screens and the
    // calls would repeat.
    EXPECT_TRUE(game.init());
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"build", "onEntry"}));
    EXPECT_EQ(game.getScreenList().size(), 2);
}

TEST_F(RunLoop, RunsSilentlyWithoutASoundDevice)
{
    // Replaces the fixture's dummy driver until the test ends, then puts it back.
    ScopedEnv noSound("SDL_AUDIODRIVER", "no_such_sound_driver");
    ASSERT_TRUE(game.init());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_EQ(screen.getState(), ScreenState::Running);
}

TEST(IMainGameDeathTest, EndsWithoutAFirstScreen)
{
    // In this style gtest runs the test program again for each death statement, so the child does
    // not inherit threads left by earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempWorkFolder folder;
    EXPECT_EXIT(
        {
            HeadlessSdl sdl;
            TestGame game;
            game.firstIndex = -1;
            game.init();
        },
        testing::ExitedWithCode(2), "No screens defined!");
    EXPECT_EXIT(
        {
            TestGame game;
            game.switchScreen(-1);
        },
        testing::ExitedWithCode(2), "No screens defined!");
    // With an empty list even index 0 ends the process, while a filled list throws for an index
    // outside it.
    EXPECT_EXIT(
        {
            TestGame game;
            game.switchScreen(0);
        },
        testing::ExitedWithCode(2), "No screens defined!");
}
