/*
 * Checks the ending from the flight over the world to the way back to the main menu. The first
 * tests cover the route, the veil and the rising text as plain functions. The fixture then drives
 * an EndingCredits frame by frame, with a two-point route and a player whose state starts the
 * ending. The ending takes hold of shared state, namely the keyboard, the revealed tiles and the
 * interface owner, and has to give it back when the player leaves.
 */
#include "ui/ending/EndingCredits.h"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "../hud/ActionBarTestSupport.h"
#include "components/Persona.h"
#include "core/drawing/RevealAllTiles.h"
#include "data/manager/InterfaceOwner.h"
#include "data/world/WorldEventRegistry.h"

namespace {

// Targets are tiles and positions are pixels, so with tiles of 10 by 10 the target (3, 4) lies at
// (30, 40).
TEST(EndingFlight, RoutesOfNoneOneAndRepeatedTargets)
{
    const glm::ivec2 tile(10, 10);
    const EndingFlight none = EndingFlight::build({}, tile);
    EXPECT_FALSE(none.positionAt(0.5f).has_value());
    EXPECT_FALSE(none.positionAt(1.0f).has_value());

    const EndingFlight one = EndingFlight::build({{3, 4, 0}}, tile);
    EXPECT_FALSE(one.positionAt(0.5f).has_value()) << "a lone point is reached only at the end";
    EXPECT_EQ(one.positionAt(1.0f), glm::vec2(30.0f, 40.0f));

    // The repeated target gives no leg of length 0 to divide by.
    const EndingFlight repeated = EndingFlight::build({{0, 0, 0}, {3, 4, 0}, {3, 4, 0}, {3, 0, 0}}, tile);
    // The share of the flight is measured over the summed legs, 50 + 40 = 90. At 0.25 that is 22.5
    // of the first 50, or 0.45 of the way to (30, 40); at 0.75 it is 67.5, so 17.5 into the second
    // leg, and y = 40 - 17.5 = 22.5. Shares above 1 stay at the last point.
    EXPECT_EQ(repeated.legs, (std::vector<int>{50, 40}));
    EXPECT_EQ(repeated.positionAt(0.25f), glm::vec2(13.5f, 18.0f));
    EXPECT_EQ(repeated.positionAt(0.5f), glm::vec2(27.0f, 36.0f));
    EXPECT_EQ(repeated.positionAt(0.75f), glm::vec2(30.0f, 22.5f));
    EXPECT_EQ(repeated.positionAt(2.0f), glm::vec2(30.0f, 0.0f));
}

TEST(EndingFlight, VeilAndRisingText)
{
    EXPECT_EQ(endingVeilAlpha(0.0f), 255);
    // Half of 255 is 127.5, which comes out as 128.
    EXPECT_EQ(endingVeilAlpha(1500.0f), 128);
    EXPECT_EQ(endingVeilAlpha(3000.0f), 0);
    EXPECT_EQ(endingVeilAlpha(60000.0f), 0);
    EXPECT_FLOAT_EQ(endingTextRise(4000.0f, 1000.0f, 20.0f), 20.0f);
    // A text of 12 lines rises until its last five show, and no further.
    EXPECT_FLOAT_EQ(endingTextRise(400000.0f, 240.0f, 20.0f), 140.0f);
    // The limit is the text height less five lines: 240 - 100 = 140 above, but 60 - 100 = -40
    // here, which is held at 0 so that a short text stays where it is.
    EXPECT_FLOAT_EQ(endingTextRise(400000.0f, 60.0f, 20.0f), 0.0f);
}

class EndingCreditsTest : public ActionBarTest
{
  protected:
    void SetUp() override
    {
        ActionBarTest::SetUp();
        assets.uiImages[72] = namedTexture(hudImage(72), 300, 200);
        renderer.loadFont(2, dejaVuPath, 14);
        messages.messages.resize(std::max<std::size_t>(messages.messages.size(), 730));
        messages.messages[729] = Kelvane::TextLabel("The end of a long road.", Kelvane::WHITE, 0);
        messages.messages[311] = Kelvane::TextLabel("The End", Kelvane::WHITE, 0);
        messages.messages[193] = Kelvane::TextLabel("Main Menu", Kelvane::WHITE, 1);
        // Route and speed live in a registry shared with other tests, so both are saved before
        // they are replaced. The one leg of ten tiles takes 60,000 ms.
        WorldEventRegistry& events = WorldEventRegistry::instance();
        savedTargets = events.flowTargets;
        savedSpeed = events.flowSpeedMs;
        events.flowTargets = {{0, 0, 0}, {10, 0, 0}};
        events.flowSpeedMs = 60000.0f;
        manager.inputManager = &input;
        // A person of a settlement: the summary names the home it reads under the registry's lock.
        if (!manager.has<Persona>(player))
            manager.addComponent(player, Persona{});
        manager.getComponent<Persona>(player).value1 = 1;
        playerState().state = EndingCredits::journeyState;
    }
    void TearDown() override
    {
        WorldEventRegistry& events = WorldEventRegistry::instance();
        events.flowTargets = savedTargets;
        events.flowSpeedMs = savedSpeed;
        revealAllTiles = false;
        input.keyboardCaptured = false;
        assets.uiImages.erase(72);
        ActionBarTest::TearDown();
    }

    // One pass in the order input, update, draw. Input comes first because it is what turns the
    // journey state into the running one.
    void frame(float ms)
    {
        nextFrame();
        ending.input();
        ending.update(ms);
        ending.drawUI(renderer);
    }

    EndingCredits ending{manager};
    std::vector<glm::ivec3> savedTargets;
    float savedSpeed = 0.0f;
};

TEST_F(EndingCreditsTest, TheFlightEndsInTheSummaryWhoseButtonLeavesForTheMenu)
{
    frame(16.0f);
    EXPECT_EQ(playerState().state, EndingCredits::runningState);
    EXPECT_TRUE(input.keyboardCaptured);
    EXPECT_TRUE(revealAllTiles);
    EXPECT_EQ(interfaceOwner, &ending) << "the game's panels are hidden";
    frame(30000.0f);
    EXPECT_FALSE(ending.flightOver());
    // Ten tiles are 320 pixels here, so halfway is 160. The 16 ms of the first frame move the
    // point by less than a tenth of a pixel, well within the tolerance.
    EXPECT_NEAR(ending.position->x, 160.0f, 1.0f);
    EXPECT_TRUE(textsAtDepth(300.7f).empty()) << "no exit before the summary";
    frame(30000.0f);
    EXPECT_TRUE(ending.flightOver());
    frame(16.0f);
    // The click below is aimed at this rectangle, so without a drawn button the test has to stop
    // here.
    ASSERT_GT(ending.summaryButton.width, 0.0f);
    EXPECT_EQ(textsAtDepth(300.7f), std::vector<std::string>{"Main Menu"});

    click(Kelvane::LEFT_MOUSE_BUTTON, {ending.summaryButton.x() + 2.0f, ending.summaryButton.y() + 2.0f});
    // Input alone must leave the ending and hand everything back: no update or draw follows before
    // the checks.
    ending.input();
    EXPECT_EQ(playerState().state, PlayerState::MainMenu);
    EXPECT_FALSE(input.keyboardCaptured);
    EXPECT_FALSE(revealAllTiles);
    EXPECT_EQ(interfaceOwner, nullptr);
}

TEST_F(EndingCreditsTest, EscapeOrNoRouteGoesStraightToTheSummary)
{
    frame(16.0f);
    input.pressKey(SDLK_ESCAPE);
    ending.input();
    EXPECT_TRUE(ending.flightOver());
    // Escape jumps to the last point of the route, 320 pixels along, although only 16 ms have
    // passed.
    EXPECT_EQ(ending.position, glm::vec2(320.0f, 0.0f));
    EXPECT_TRUE(input.keyboardCaptured) << "the game beneath still hears nothing";

    EndingCredits unrouted{manager};
    // The route is cleared after the object is made but before its first input, so this also shows
    // that the targets are not fixed at construction.
    WorldEventRegistry::instance().flowTargets.clear();
    playerState().state = EndingCredits::conquestState;
    nextFrame();
    unrouted.input();
    EXPECT_TRUE(unrouted.flightOver());
}

} // namespace
