/*
 * Draws the end of the ending at each resolution in the settings and checks that nothing leaves
 * its place. The fixture fills the message table and the player's achievements with long content
 * and gives the flight a short route. The test then starts a new ending per resolution, runs it
 * past the flight in one update, and draws it into a measuring renderer whose recorded texts are
 * compared with the panels queued under them.
 */
#include <SDL2/SDL_keycode.h>

#include "components/Achievements.h"
#include "ui/LayoutCheck.h"
#include "ui/ending/EndingCredits.h"
#include "ui/hud/HudTestSupport.h"
#include "core/drawing/RevealAllTiles.h"
#include "data/world/WorldEventRegistry.h"

namespace {

// The ending's rising text and the victory summary, with a long life to tell, at every resolution of the
// settings: every quad stays in the window, the text in its box and the summary in its panel.
class EndingLayoutTest : public HudTest
{
  protected:
    static constexpr int kPanelImage = 72;
    static constexpr int kButtonSheet = 54;

    void SetUp() override
    {
        HudTest::SetUp();
        assets.uiImages[kPanelImage] = namedTexture(hudImage(kPanelImage), 300, 220);
        assets.tileSheets[kButtonSheet] = Kelvane::TileSheet(namedTexture(hudSheet(kButtonSheet), 64, 64), 4, 4);
        // The ending is drawn through this renderer and not the fixture's own, so it needs its own
        // fonts and sprite batch before the first begin.
        for (int font : {0, 2, 3, 5})
            measuring.loadFont(font, dejaVuPath, 14);
        measuring.initSpriteBatch();
        messages.messages.resize(std::max<std::size_t>(messages.messages.size(), 730));
        std::string story;
        // Thirty sentences make a story of many wrapped lines, so the rising text is tested near
        // its limit and not as a single line.
        for (int i = 0; i < 30; ++i)
            story += "The roads remember the one who walked them, season after season. ";
        messages.messages[729] = Kelvane::TextLabel(story, Kelvane::WHITE, 0);
        messages.messages[311] = Kelvane::TextLabel("The End", Kelvane::WHITE, 0);
        messages.messages[193] = Kelvane::TextLabel("Main Menu", Kelvane::WHITE, 1);
        for (int id = 510; id <= 524; ++id)
            messages.messages[static_cast<std::size_t>(id)] =
                Kelvane::TextLabel("A line of the summary that runs on: {} {} {} {} {} {} {} {}", Kelvane::WHITE, 0);
        Achievements run;
        // Forty kinds of victim, with 1 to 40 kills each, together with resurrections, finds and
        // earnings give the summary plenty to tell.
        for (int i = 0; i < 40; ++i)
            run.killed["beast_" + std::to_string(i)] = i + 1;
        run.resurrections = 2;
        run.discoveredSpecial = 3;
        run.earnedGold = 90000;
        // The player may already carry achievements from the base fixture; they are then
        // overwritten in place instead of added a second time.
        if (manager.has<Achievements>(player))
            manager.getComponent<Achievements>(player) = run;
        else
            manager.addComponent(player, run);
        manager.inputManager = &input;
        WorldEventRegistry& events = WorldEventRegistry::instance();
        savedTargets = events.flowTargets;
        savedSpeed = events.flowSpeedMs;
        events.flowTargets = {{0, 0, 0}, {4, 4, 0}};
        events.flowSpeedMs = 1000.0f;
    }

    void TearDown() override
    {
        WorldEventRegistry& events = WorldEventRegistry::instance();
        events.flowTargets = savedTargets;
        events.flowSpeedMs = savedSpeed;
        revealAllTiles = false;
        input.keyboardCaptured = false;
        assets.uiImages.erase(kPanelImage);
        assets.tileSheets.erase(kButtonSheet);
        HudTest::TearDown();
    }

    // Depths are compared exactly, so a caller has to pass the very value the panel is drawn with;
    // a slightly different one finds no panel.
    std::vector<Kelvane::Rect> quadsAt(std::uint32_t texture, float depth) const
    {
        std::vector<Kelvane::Rect> found;
        for (const Kelvane::QueuedQuad& quad : measuring.queuedQuads())
            if (quad.texture == texture && quad.depth == depth)
                found.push_back(quad.destination);
        return found;
    }

    // Both bounds are included, so equal bounds pick the texts of a single depth.
    std::vector<ShownText> shownAbove(float least, float most) const
    {
        std::vector<ShownText> found;
        for (const ShownText& text : measuring.shown)
            if (text.depth >= least && text.depth <= most)
                found.push_back(text);
        return found;
    }

    MeasuringRenderer measuring;
    std::vector<glm::ivec3> savedTargets;
    float savedSpeed = 0.0f;
};

TEST_F(EndingLayoutTest, TheEndingTextAndTheSummaryStayInTheirBoxesAtEveryResolution)
{
    for (const auto& [key, size] : settings.resolutions) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        const glm::vec2 window(size);
        settings.resolution = size;
        // The pass before has moved the player on from the journey state, so it is set again for
        // the new ending to start.
        manager.getComponent<Player>(player).state = EndingCredits::journeyState;
        EndingCredits ending(manager);
        ending.input();
        // The flight lasts 1,000 ms, so this one step of 100,000 ends it and also gives the text
        // and the summary time to reach their final places.
        ending.update(100000.0f);
        ASSERT_TRUE(ending.flightOver());

        // Texts recorded at the previous resolution would otherwise be measured against the panels
        // of this one.
        measuring.shown.clear();
        measuring.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
        ending.drawUI(measuring);
        expectQuadsInWindow(measuring, window);
        expectTextsInBoxes(shownAbove(11.0f, 11.0f), quadsAt(hudImage(1), 10.0f));
        // The range takes in the title and lines as well as the button's label, which lies a
        // little above the panel's depth of 300.
        const std::vector<ShownText> summary = shownAbove(300.0f, 301.0f);
        // Makes sure there are texts for the box check below to look at.
        EXPECT_GE(summary.size(), 3u) << "title, summary and button";
        expectTextsInBoxes(summary, quadsAt(hudImage(kPanelImage), 300.0f));
        measuring.end();
    }
}

} // namespace
