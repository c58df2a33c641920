// The console as the player meets it: its key, its box, what closing returns to, and where it is drawn.

#include <filesystem>
#include <fstream>
#include <sstream>

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "platform/CrashHandler.h"
#include "ui/console/CheatConsoleTestSupport.h"

// Plays the console a frame at a time: a test binds the console's key, hands presses and typed
// text to consoleFrame, and reads back the player's state, the box and the menu behind it. The
// menu and the console share the input and the player's state, so what one frame leaves there
// decides who answers in the next. The layout test skips the frames and draws a fresh console into
// a measuring renderer at each window size. The crash test calls execute directly and needs a
// child process, since the command ends the program.
class CheatConsoleInputTest : public CheatConsoleTest
{
  protected:
    // One frame of the game screen with the console last: input, then drawing.
    void consoleFrame(std::uint32_t key = 0, const std::string& typed = "")
    {
        nextFrame();
        // Key 0 stands for no key, so a frame can carry typed text alone, or nothing at all.
        if (key != 0)
            input.pressKey(key);
        if (!typed.empty())
            input.typeText(typed);
        // The console comes after the menu both in input and in drawing, so its box lies on top of
        // an open menu.
        menu->input();
        console->input();
        menu->drawUI(renderer);
        console->drawUI(renderer);
        // The release waits until both have drawn, so the next call with the same key is a new
        // press.
        if (key != 0)
            input.releaseKey(key);
    }
    void bindConsoleKey(const std::string& name, std::uint32_t code)
    {
        // Copies the existing binding to keep its other fields; at() throws if there is no entry
        // 64. The change goes into the shared table, and the fixture's TearDown puts the old
        // bindings back.
        KeyBinding binding = KeyBindings::instance().bindings.at(64);
        binding.keyName = name;
        binding.keyCode = code;
        binding.shift = false;
        KeyBindings::instance().bindings[64] = binding;
    }
};

// The opening frame delivers the press and its character together, so the box must take focus and
// still end up empty.
TEST_F(CheatConsoleInputTest, TheKeyOpensAndClosesWithoutItsCharacterInTheBox)
{
    bindConsoleKey("`", SDLK_BACKQUOTE);
    consoleFrame(SDLK_BACKQUOTE, "`");
    EXPECT_EQ(playerState().state, PlayerState::CheatConsole);
    EXPECT_TRUE(console->commandBox.focused);
    EXPECT_EQ(console->commandBox.text, "");
    consoleFrame(0, "gold 250");
    EXPECT_EQ(console->commandBox.text, "gold 250");
    consoleFrame(SDLK_RETURN);
    EXPECT_EQ(playerState().state, PlayerState::Normal);
    EXPECT_EQ(console->commandBox.text, "");
    // The purse starts at 100, so 250 more makes 350.
    EXPECT_EQ(manager.getComponent<Equipment>(player).gold, 350);
    EXPECT_FALSE(input.textEntryActive);

    // A failed command keeps the console open with its text, for correction.
    consoleFrame(SDLK_BACKQUOTE, "`");
    consoleFrame(0, "gold abc");
    consoleFrame(SDLK_RETURN);
    EXPECT_EQ(playerState().state, PlayerState::CheatConsole);
    EXPECT_EQ(console->commandBox.text, "gold abc");
}

// The line contains the letter t four times, and t is the console's own key here. Closing must
// depend on the key press, not on the character arriving as text.
TEST_F(CheatConsoleInputTest, ALetterKeyTypedIntoACommandDoesNotCloseTheConsole)
{
    bindConsoleKey("t", SDLK_t);
    consoleFrame(SDLK_t, "t");
    ASSERT_EQ(playerState().state, PlayerState::CheatConsole);
    EXPECT_EQ(console->commandBox.text, "");
    // Pasted or typed without the bound key's press: letters of the key are text like any other.
    consoleFrame(0, "set_stat str 12");
    EXPECT_EQ(playerState().state, PlayerState::CheatConsole);
    EXPECT_EQ(console->commandBox.text, "set_stat str 12");
    consoleFrame(SDLK_RETURN);
    EXPECT_EQ(playerState().state, PlayerState::Normal);
    EXPECT_EQ(manager.getComponent<Statistics>(player).strength, 12);
}

TEST_F(CheatConsoleInputTest, ClosingReturnsToTheWorldMapWhileTravelling)
{
    bindConsoleKey("`", SDLK_BACKQUOTE);
    map.regionIndex = -1;
    playerState().state = PlayerState::WorldMapView;
    playerState().worldMapMode = 0;
    // A frame without input lets the menu open itself from the world map state before the console
    // is called up.
    consoleFrame();
    ASSERT_TRUE(menu->menuOpen);
    consoleFrame(SDLK_BACKQUOTE, "`");
    EXPECT_EQ(playerState().state, PlayerState::CheatConsole);
    consoleFrame(SDLK_BACKQUOTE, "`");
    EXPECT_EQ(playerState().state, PlayerState::WorldMapView);
    // The state is back at once, but the menu is checked only after one more frame has run.
    consoleFrame();
    EXPECT_TRUE(menu->menuOpen);
    EXPECT_EQ(menu->currentTab, 0);

    // A command that did its work closes the console onto the map as well.
    consoleFrame(SDLK_BACKQUOTE, "`");
    consoleFrame(0, "heal");
    consoleFrame(SDLK_RETURN);
    EXPECT_EQ(playerState().state, PlayerState::WorldMapView);
    consoleFrame();
    EXPECT_TRUE(menu->menuOpen);
}

TEST_F(CheatConsoleInputTest, LabelAndBoxStayInsideTheWindowAtEverySize)
{
    assets.uiImages[102] = namedTexture(hudImage(102), 16, 12);
    for (const auto& [key, size] : settings.resolutions) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        settings.resolution = size;
        const glm::vec2 window(size);
        // A new console is made after the resolution is set, so no layout from the previous size
        // is carried over.
        console = std::make_unique<CheatConsole>(manager);
        playerState().state = PlayerState::CheatConsole;
        console->commandBox.text = "spawn 367 3";
        // Texts of the size before are dropped, so the count below is exactly the label and the
        // command.
        measured.shown.clear();
        measured.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
        console->drawUI(measured);
        expectQuadsInWindow(measured, window);
        ASSERT_EQ(measured.shown.size(), 2u);
        EXPECT_EQ(measured.shown[0].text, "Console:");
        const Kelvane::Rect whole(0.0f, 0.0f, window.x, window.y);
        for (const ShownText& text : measured.shown)
            EXPECT_TRUE(layoutInside(text.area, whole)) << text.text << " at " << layoutRectText(text.area);
        // The label's right edge may touch the box's left edge but not pass it.
        EXPECT_LE(measured.shown[0].area.x() + measured.shown[0].area.width, console->commandBox.bounds.x());
        measured.end();
    }
}

TEST_F(CheatConsoleTest, CrashEndsTheProgramWithAReportOnlyWhileDebugging)
{
    settings.debugEnabled = false;
    EXPECT_FALSE(console->execute("crash"));
    EXPECT_FALSE(cheated());

    namespace fs = std::filesystem;
    // The error code lets this pass quietly when there is no logs folder; rfind with position 0
    // tests for a name that starts with the prefix.
    const auto removeCrashReports = [] {
        std::error_code ignored;
        for (const fs::directory_entry& entry : fs::directory_iterator("logs", ignored))
            if (entry.path().filename().string().rfind("crash_", 0) == 0)
                fs::remove(entry.path(), ignored);
    };
    // Reports left by earlier runs go first, otherwise one of them could be read below in place of
    // the new one.
    removeCrashReports();
    settings.debugEnabled = true;
    // The block runs in a child process, so neither the handler nor the abort touches the test
    // program itself. The pattern is matched against what the child wrote to its error output.
    EXPECT_EXIT(
        {
            platform::installCrashHandler("2.17-full");
            console->execute("crash");
        },
        ::testing::KilledBySignal(SIGABRT), "crash report written to /.*/logs/crash_");
    std::string report;
    for (const fs::directory_entry& entry : fs::directory_iterator("logs"))
        if (entry.path().filename().string().rfind("crash_", 0) == 0) {
            std::ifstream file(entry.path());
            std::stringstream text;
            text << file.rdbuf();
            report = text.str();
        }
    EXPECT_NE(report.find("Reason: uncaught exception: Invoked crash on purpose."), std::string::npos)
        << report;
    removeCrashReports();
}
