/*
 * Checks the menu that Escape opens over the game: where its parts lie, what Escape and the
 * buttons do to the player's state, and what is drawn. Most tests drive one menu object directly:
 * they set the state number, feed a key or a click, call input() and compare the state afterwards.
 * The last one runs the installed HUD through the manager instead. The menu gets its rectangles
 * when it is constructed, so the screen size has to be settled before that.
 */
#include "ui/hud/DrawExitMenu.h"

#include <gtest/gtest.h>

#include "ActionBarTestSupport.h"
#include "data/manager/SystemFactoryTable.h"
#include "ui/hud/HudSystems.h"

namespace {

class DrawExitMenuTest : public ActionBarTest
{
  protected:
    void SetUp() override
    {
        ActionBarTest::SetUp();
        const std::pair<int, const char*> labels[] = {
            {189, "Settings"}, {190, "Quit Game"}, {191, "Resume"}, {193, "Main Menu"}};
        for (const auto& [id, text] : labels)
            messages.messages[static_cast<std::size_t>(id)] = Kelvane::TextLabel(text, Kelvane::Color(1, 2, 3, 255), 1);
        // The constructor works out the rectangles from the resolution in force at that moment, so
        // the base fixture's setup has to come first.
        menu = std::make_unique<DrawExitMenu>(manager);
        nextFrame();
    }
    void TearDown() override
    {
        // The menu was built on the manager, so it goes before the base fixture takes its world
        // down.
        menu.reset();
        settings.debugEnabled = savedDebug;
        ActionBarTest::TearDown();
    }

    std::unique_ptr<DrawExitMenu> menu;
    // Initialised when the fixture object is constructed, which happens before SetUp(), so it
    // holds the value from before the test.
    const bool savedDebug = settings.debugEnabled;
};

// Compares without tolerance, as the layout is expected on whole pixels.
void expectRect(const Kelvane::Rect& got, const Kelvane::Rect& want, const char* what)
{
    EXPECT_EQ(got.x(), want.x()) << what;
    EXPECT_EQ(got.y(), want.y()) << what;
    EXPECT_EQ(got.width, want.width) << what;
    EXPECT_EQ(got.height, want.height) << what;
}

// The panel is centred on 1920 x 1080: (1920 - 300) / 2 = 810 and (1080 - 360) / 2 = 360. The
// buttons are inset by 27 on both sides, which leaves 300 - 54 = 246, and the lower three stand 60
// apart.
TEST_F(DrawExitMenuTest, TheMenuIsLaidOutAsForScaleThreeAtLeast)
{
    expectRect(menu->panel, {810.0f, 360.0f, 300.0f, 360.0f}, "panel");
    expectRect(menu->settingsButton, {837.0f, 654.0f, 246.0f, 42.0f}, "settings");
    expectRect(menu->mainMenuButton, {837.0f, 594.0f, 246.0f, 42.0f}, "main menu");
    expectRect(menu->quitButton, {837.0f, 534.0f, 246.0f, 42.0f}, "quit");
    expectRect(menu->resumeButton, {837.0f, 381.0f, 246.0f, 42.0f}, "resume");
    expectRect(menu->debugStrip, {837.0f, 435.0f, 246.0f, 42.0f}, "debug strip");

    // A second menu is built because the first keeps its rectangles. The panel's size stays the
    // same at the lower scale and just its place changes: (1366 - 300) / 2 = 533 and (768 - 360) /
    // 2 = 204.
    settings.resolution = {1366, 768};
    const DrawExitMenu small(manager);
    expectRect(small.panel, {533.0f, 204.0f, 300.0f, 360.0f}, "panel at scale 2");
}

// One press does one thing. An ordered entity is given up without opening the menu, states 2, 6
// and 7 fall back to 0, and plain state 0 opens the menu as 7. In states 10, 18 and 31 the key is
// left for others.
TEST_F(DrawExitMenuTest, EscapeBacksOutOfWhatThePlayerDoesBeforeItOpensTheMenu)
{
    const struct
    {
        const char* name;
        int ordered;
        int state;
        int stateAfter;
        bool consumed;
        bool backedOut;
    } cases[] = {
        {"orders go back to the player", 5, 0, 0, true, false},
        {"normal play opens the menu", 0, 0, 7, true, false},
        {"dead", 0, 10, 10, false, false},
        {"tutorial", 0, 18, 18, false, false},
        {"in-game menu", 0, 31, 31, false, false},
        {"ability chosen", 0, 2, 0, true, true},
        {"menu open", 0, 7, 0, true, true},
        {"building menu", 0, 6, 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        input = Kelvane::InputManager{};
        playerState().orderedEntity = c.ordered;
        playerState().state = c.state;
        // The starting values differ from the cleared ones (-1, false and 0), so each row shows
        // whether backing out reset them or the key left them alone.
        user().selectedSlot = 3;
        user().draggedAbility = 1;
        user().dragHeld = true;
        user().dragTime = 40.0f;
        revealAllTiles = true;
        // The view is on just in the row with state 6, where backing out must switch it off
        // together with the state.
        buildingViewActive = c.state == 6;
        input.pressKey(SDLK_ESCAPE);
        menu->input();
        EXPECT_EQ(playerState().state, c.stateAfter);
        EXPECT_EQ(playerState().orderedEntity, 0);
        EXPECT_EQ(keyStillNew(SDLK_ESCAPE), !c.consumed);
        EXPECT_EQ(revealAllTiles, !c.backedOut);
        EXPECT_FALSE(buildingViewActive && c.backedOut) << "the building view goes with its menu";
        EXPECT_EQ(user().selectedSlot, c.backedOut ? -1 : 3);
        EXPECT_EQ(user().draggedAbility, c.backedOut ? -1 : 1);
        EXPECT_EQ(user().dragHeld, !c.backedOut);
        EXPECT_EQ(user().dragTime, c.backedOut ? 0.0f : 40.0f);
    }
}

// The points try the borders too: (837, 654) is the near corner of the settings button and (1083,
// 423), from 837 + 246 and 381 + 42, the far corner of resume. Both count as hits, while 836 is
// one pixel too far left.
TEST_F(DrawExitMenuTest, EachButtonSetsItsStateOnALeftClick)
{
    const struct
    {
        const char* name;
        glm::vec2 at;
        bool debug;
        bool shift;
        int stateAfter;
        bool heard;
        bool music;
    } cases[] = {
        {"settings", {960.0f, 675.0f}, false, false, 17, true, false},
        {"settings edge", {837.0f, 654.0f}, false, false, 17, true, false},
        {"main menu", {960.0f, 615.0f}, false, false, 9, true, true},
        {"quit", {960.0f, 555.0f}, false, false, 8, true, false},
        {"resume", {1083.0f, 423.0f}, false, false, 0, true, false},
        {"debug strip", {960.0f, 456.0f}, true, false, 0, true, false},
        {"debug strip without debugging", {960.0f, 456.0f}, false, false, 7, false, false},
        {"shift click", {960.0f, 555.0f}, false, true, 7, false, false},
        {"beside the buttons", {836.0f, 675.0f}, false, false, 7, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // What the row before left in the input, the sounds, the music and the log is dropped,
        // since the checks below count from zero.
        input = Kelvane::InputManager{};
        sounds.clear();
        musicOutput().started.clear();
        assets.musicPlayer().reset();
        MessageLog::instance().lines.clear();
        settings.debugEnabled = c.debug;
        playerState().state = 7;
        if (c.shift)
            input.pressKey(SDLK_LSHIFT);
        click(Kelvane::LEFT_MOUSE_BUTTON, c.at);
        menu->input();
        EXPECT_EQ(playerState().state, c.stateAfter);
        EXPECT_EQ(clicksHeard(), c.heard ? 1 : 0);
        EXPECT_EQ(musicOutput().started, c.music ? std::vector<int>{-1} : std::vector<int>{});
        // The shift row also expects the click to be no longer new, although no button answered it
        // and the state stayed 7.
        EXPECT_EQ(keyStillNew(Kelvane::LEFT_MOUSE_BUTTON), !c.heard && !c.shift)
            << "a button's click is the button's; one beside them is left to others";
        EXPECT_TRUE(MessageLog::instance().lines.empty());
    }
}

// Both presses arrive in one frame, and the click lies on the settings button, as 675 is between
// 654 and 696. State 0 instead of 17, without a click sound, shows that Escape came first and
// ended the handling.
TEST_F(DrawExitMenuTest, EscapeInTheOpenMenuClosesItBeforeAnyClickIsTaken)
{
    playerState().state = 7;
    input.pressKey(SDLK_ESCAPE);
    click(Kelvane::LEFT_MOUSE_BUTTON, {960.0f, 675.0f});
    menu->input();
    EXPECT_EQ(playerState().state, 0);
    EXPECT_EQ(clicksHeard(), 0);
}

// Depth tells the parts apart: panel at 50.0, buttons at 50.1, labels at 50.2. The pointer's y of
// 615 falls in the main menu row, 594 to 636, which is the second one drawn.
TEST_F(DrawExitMenuTest, TheOpenMenuShowsItsFourButtonsWithTheHoveredOneLit)
{
    menu->drawUI(renderer);
    EXPECT_TRUE(quadsIn(hudImage(72), 50.0f, 50.2f).empty()) << "closed";

    playerState().state = 7;
    pointAt({960.0f, 615.0f});
    menu->input();
    menu->drawUI(renderer);
    const auto panel = quadsIn(hudImage(72), 50.0f, 50.0f);
    ASSERT_FALSE(panel.empty());
    const auto buttons = quadsIn(hudSheet(54), 50.1f, 50.1f);
    ASSERT_EQ(buttons.size(), 4u);
    const float rows[] = {654.0f, 594.0f, 534.0f, 381.0f};
    for (std::size_t i = 0; i < 4; ++i) {
        expectRect(buttons[i].destination, {837.0f, rows[i], 246.0f, 42.0f}, "button");
        // Cell 0 (lit) starts the sheet's first row; cell 1 (at rest) a quarter in.
        EXPECT_EQ(buttons[i].uv.x(), i == 1 ? 0.0f : 0.25f) << i;
    }
    const std::vector<std::string> labels = textsAtDepth(50.2f);
    EXPECT_EQ(labels, (std::vector<std::string>{"Settings", "Main Menu", "Quit Game", "Resume"}));
    // 654 + 21 is the middle of the button, and the label starts half a font height plus one pixel
    // above it. A font 16 high would give 675 - 9 = 666.
    const float half = std::round(static_cast<float>(renderer.getFontHeight()) / 2.0f);
    ASSERT_FALSE(renderer.texts.empty());
    EXPECT_EQ(renderer.texts[0].position, glm::vec2(960.0f, 654.0f + 21.0f - (half + 1.0f)));
    EXPECT_EQ(renderer.texts[0].color, assets.getColor(6));
}

TEST_F(DrawExitMenuTest, WithoutAPlayerStateEscapeIsLeftAlone)
{
    // Takes away the component but not the entity; input() and drawUI() must both cope by doing
    // nothing.
    manager.removeComponent(player, Kelvane::componentTypeId<Player>);
    input.pressKey(SDLK_ESCAPE);
    menu->input();
    menu->drawUI(renderer);
    EXPECT_TRUE(keyStillNew(SDLK_ESCAPE));
    EXPECT_TRUE(renderer.queuedQuads().empty());
}

// The HUD as the game installs it, run frame by frame: "1" chooses the first slot, Escape gives the
// choice up, a second Escape opens the menu and its "Main Menu" asks to leave.
TEST_F(DrawExitMenuTest, TheInstalledHudChoosesAnAbilityAndLeavesForTheMainMenu)
{
    // The systems made from this table are separate objects; the fixture's own menu is not called
    // here.
    SystemFactoryTable table;
    installHudSystems(table);
    manager.registerSystems(table);
    // The press is made after nextFrame(), so that it belongs to the frame whose input is taken
    // next; drawing then shows the state that input left.
    const auto frame = [this](auto press) {
        nextFrame();
        press();
        manager.inputSystems();
        manager.drawUISystems(renderer);
    };

    frame([this] { input.pressKey('1'); });
    EXPECT_EQ(user().selectedSlot, 0);
    EXPECT_EQ(playerState().state, 2);
    input.releaseKey('1');

    frame([this] { input.pressKey(SDLK_ESCAPE); });
    EXPECT_EQ(playerState().state, 0);
    EXPECT_EQ(user().selectedSlot, -1);
    // Letting go between frames makes the next Escape a new press, without which the menu would
    // not open.
    input.releaseKey(SDLK_ESCAPE);

    frame([this] { input.pressKey(SDLK_ESCAPE); });
    EXPECT_EQ(playerState().state, 7);
    EXPECT_FALSE(quadsIn(hudImage(72), 50.0f, 50.0f).empty());
    input.releaseKey(SDLK_ESCAPE);

    frame([this] { click(Kelvane::LEFT_MOUSE_BUTTON, {960.0f, 615.0f}); });
    EXPECT_EQ(playerState().state, 9);
}

} // namespace
