/*
 * Checks where a window is placed, what a real window shows and how queued events reach the
 * screens. The placement test is plain arithmetic and needs no display; the others open a real
 * window and are skipped without a DISPLAY. In those, WindowGame creates the window as the game
 * starts, init or run drives it, and the fixture destroys it before SDL is shut down.
 */
#include <GL/glew.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "Kelvane/app/AppTestSupport.h"
#include "Kelvane/app/Window.h"
#include "Kelvane/io/TempWorkFolder.h"

using Kelvane::placeWindow;
using Kelvane::WindowPlacement;

TEST(Window, PlacementKeepsTheWindowOnItsDisplay)
{
    const std::vector<SDL_Rect> twoDisplays = {{0, 0, 2560, 1440}, {2560, 0, 1920, 1080}};
    // Without bounds there is nothing to compare a request with; taking 0 by 0 as a real size
    // would make the window count as too large.
    const std::vector<SDL_Rect> unknownBounds = {{0, 0, 0, 0}};
    struct Case
    {
        const char* name;
        std::vector<SDL_Rect> displays;
        int width, height;
        unsigned flags;
        int display;
        WindowPlacement expected;
    };
    // Plain windows get SDL's centring mark for a display; full screen and borderless ones get
    // real coordinates where the display is known. For 1280 by 720 on display 1 these are 2560 +
    // (1920 - 1280) / 2 = 2880 and (1080 - 720) / 2 = 180. A request too large in one direction
    // takes both sizes of the display: 3000 by 1000 becomes 2560 by 1440.
    const int centred0 = SDL_WINDOWPOS_CENTERED_DISPLAY(0);
    const int centred1 = SDL_WINDOWPOS_CENTERED_DISPLAY(1);
    const std::uint32_t gl = SDL_WINDOW_OPENGL;
    const std::uint32_t desktop = gl | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_ALLOW_HIGHDPI;
    using Kelvane::WINDOW_BORDERLESS;
    using Kelvane::WINDOW_FULLSCREEN;
    using Kelvane::WINDOW_HIDDEN;
    // clang-format off
    const std::vector<Case> cases = {
        {"windowed on display 1", twoDisplays, 1280, 720, 0, 1, {centred1, centred1, 1280, 720, gl}},
        {"display 5 of 2 is display 0", twoDisplays, 1280, 720, 0, 5, {centred0, centred0, 1280, 720, gl}},
        {"negative display is display 0", twoDisplays, 800, 600, 0, -1, {centred0, centred0, 800, 600, gl}},
        {"too wide takes the whole display", twoDisplays, 3000, 1000, 0, 0, {centred0, centred0, 2560, 1440, gl}},
        {"full screen centred by coordinates", twoDisplays, 1280, 720, WINDOW_FULLSCREEN, 1,
            {2560 + 320, 180, 1280, 720, desktop}},
        {"borderless centred by coordinates", twoDisplays, 1366, 768, WINDOW_BORDERLESS, 0,
            {597, 336, 1366, 768, gl | SDL_WINDOW_BORDERLESS}},
        {"hidden", twoDisplays, 640, 480, WINDOW_HIDDEN, 0, {centred0, centred0, 640, 480, gl | SDL_WINDOW_HIDDEN}},
        {"no display known", {}, 1280, 720, WINDOW_BORDERLESS, 2,
            {centred0, centred0, 1280, 720, gl | SDL_WINDOW_BORDERLESS}},
        {"display without bounds", unknownBounds, 1280, 720, 0, 0, {centred0, centred0, 1280, 720, gl}},
    };
    // clang-format on
    for (const Case& c : cases) {
        const WindowPlacement p = placeWindow(c.displays, c.width, c.height, c.flags, c.display);
        EXPECT_EQ(p.x, c.expected.x) << c.name;
        EXPECT_EQ(p.y, c.expected.y) << c.name;
        EXPECT_EQ(p.width, c.expected.width) << c.name;
        EXPECT_EQ(p.height, c.expected.height) << c.name;
        EXPECT_EQ(p.sdlFlags, c.expected.sdlFlags) << c.name;
    }
}

namespace {

// True when the test has to be skipped. With TOLVREN_REQUIRE_DISPLAY set the lack of a display
// also counts as a failure, so a run meant to cover these tests can't pass by skipping them.
bool needsDisplay()
{
    if (std::getenv("DISPLAY"))
        return false;
    if (std::getenv("TOLVREN_REQUIRE_DISPLAY"))
        ADD_FAILURE() << "TOLVREN_REQUIRE_DISPLAY is set but there is no DISPLAY";
    return true;
}

// Clears to one colour and reads the middle pixel back before the frame is shown.
class ClearScreen : public RecordingScreen
{
  public:
    void draw() override
    {
        glClearColor(0.2f, 0.4f, 0.8f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        Kelvane::Window& window = getOwner()->window;
        // After a swap the back buffer's content is undefined, so the read has to come before it.
        glReadPixels(window.width / 2, window.height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        if (++frames == 3)
            setState(Kelvane::ScreenState::ExitRequested);
    }

    std::array<unsigned char, 4> pixel{};
    int frames = 0;
};

class WindowGame : public TestGame
{
  public:
    void start() override
    {
        // Comes first because adding a screen calls its build, which may already need the GL
        // context.
        window.create("Kelvane window test", width, height, 0, 0);
        TestGame::start();
    }

    int width = 64;
    int height = 48;
};

class RealWindow : public testing::Test
{
  protected:
    // Runs after a skipped test too, so restart has to manage without a window. It comes before
    // SDL_Quit because closing the window and its context still needs SDL.
    void TearDown() override
    {
        game.restart(); // destroys the context and the window
        SDL_Quit();
    }

    TempWorkFolder folder;
    ScopedEnv sound{"SDL_AUDIODRIVER", "dummy"};
    ClearScreen screen;
    WindowGame game;
};

} // namespace

TEST_F(RealWindow, RunsFramesThatClearToAColour)
{
    if (needsDisplay())
        GTEST_SKIP() << "no DISPLAY";
    game.screensToAdd = {&screen};
    game.run();

    EXPECT_EQ(screen.frames, 3);
    EXPECT_GT(game.getFps(), 0.0f);
    ASSERT_NE(game.window.window, nullptr);
    EXPECT_EQ(game.window.width, 64);
    EXPECT_EQ(game.window.height, 48);
    EXPECT_FALSE(game.window.displays.empty());
    // 0.2, 0.4 and 0.8 of 255 are 51, 102 and 204; the tolerance allows for rounding by one.
    EXPECT_NEAR(screen.pixel[0], 51, 1);
    EXPECT_NEAR(screen.pixel[1], 102, 1);
    EXPECT_NEAR(screen.pixel[2], 204, 1);
    EXPECT_EQ(screen.pixel[3], 255);
}

TEST_F(RealWindow, OversizedRequestTakesTheDisplaySize)
{
    if (needsDisplay())
        GTEST_SKIP() << "no DISPLAY";
    game.screensToAdd = {&screen};
    // Only the width is too large, yet the height of 10 is replaced as well.
    game.width = 30000;
    game.height = 10;
    ASSERT_TRUE(game.init());

    const SDL_Rect& display = game.window.displays.at(0);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(game.window.window, &width, &height);
    EXPECT_EQ(width, display.w);
    EXPECT_EQ(height, display.h);
    game.restart();
    EXPECT_EQ(game.window.window, nullptr);
    EXPECT_EQ(game.window.glContext, nullptr);
}

namespace {

SDL_Event windowKeyEvent(SDL_Keycode key, bool down, bool repeat = false)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    // Marks the repeats sent while a key is held, which are not new presses.
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    return event;
}

SDL_Event windowButtonEvent(bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    return event;
}

SDL_Event windowTextEvent(const char* text)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // Cuts text longer than the event's fixed array and still ends it with a zero.
    std::snprintf(event.text.text, sizeof event.text.text, "%s", text);
    return event;
}

} // namespace

// The presses of a player's hand through the window's own event queue, each frame's events arriving
// together: a quick click, a key pressed twice, fast typing, and Return held while the screen it opened
// takes over.
TEST_F(RealWindow, EveryPressReachesTheScreenItWasMeantFor)
{
    if (needsDisplay())
        GTEST_SKIP() << "no DISPLAY";
    // Entry n arrives while `frame` is n + 1, the number written to `seen`. The second press of
    // "a" in frame 2 is reported in frame 3, as one frame reports a key once. The Return held
    // through frames 4 and 5 opens the next screen but gives it no press; the release and new
    // press in frame 6 do.
    const std::vector<std::vector<SDL_Event>> frames = {
        {windowButtonEvent(true), windowButtonEvent(false)},
        {windowKeyEvent(SDLK_a, true), windowKeyEvent(SDLK_a, false), windowKeyEvent(SDLK_a, true),
         windowKeyEvent(SDLK_a, false)},
        {windowTextEvent("Ash"), windowTextEvent("fall")},
        {windowKeyEvent(SDLK_RETURN, true)},
        {windowKeyEvent(SDLK_RETURN, true, true)},
        {windowKeyEvent(SDLK_RETURN, false), windowKeyEvent(SDLK_RETURN, true)},
    };
    std::vector<std::string> seen;
    std::size_t frame = 0;
    Kelvane::InputManager& input = game.input;
    const auto take = [&](std::uint32_t key, const std::string& what) {
        if (!input.isKeyPressed(key))
            return false;
        input.consumeKey(key);
        seen.push_back(std::to_string(frame) + " " + what);
        return true;
    };
    const auto poll = [&] {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0)
            game.handleEvent(event);
    };
    // These die before the fixture's game. By then the game's exit has emptied the screen list, so
    // TearDown no longer reaches them.
    RecordingScreen menu;
    RecordingScreen next;
    menu.onInput = [&] {
        poll();
        take(Kelvane::LEFT_MOUSE_BUTTON, "menu click");
        take(SDLK_a, "menu a");
        if (!input.typedText.empty())
            seen.push_back(std::to_string(frame) + " menu text " + input.takeTypedText());
        if (take(SDLK_RETURN, "menu return"))
            game.switchScreen(1);
    };
    next.onInput = [&] {
        poll();
        take(SDLK_RETURN, "next return");
    };
    // Runs ahead of the frame's input. The six entries are followed by one empty frame, the
    // seventh, which would show a press that comes late; the eighth asks for exit.
    game.setFrameHook([&] {
        if (frame < frames.size())
            for (SDL_Event event : frames[frame])
                ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        if (++frame > frames.size() + 1)
            game.getCurrentScreen()->setState(Kelvane::ScreenState::ExitRequested);
    });
    game.screensToAdd = {&menu, &next};
    game.run();

    EXPECT_EQ(seen, (std::vector<std::string>{"1 menu click", "2 menu a", "3 menu a", "3 menu text Ashfall",
                                              "4 menu return", "6 next return"}));
}
