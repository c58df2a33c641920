/*
 * Checks how the map is drawn for the player: which levels show and under which veils, how plus
 * and minus move the viewed level, when the camera follows, and what hiding changes. The tests
 * read the results from the quads queued in the renderer, from the camera and from the map's
 * layers. viewedLevelOffset links the parts, as input() changes it and drawWorld() draws by it.
 */
#include "ui/hud/DrawGlyph.h"

#include <SDL2/SDL_keycode.h>

#include "ui/hud/HudTestSupport.h"

namespace {

class DrawGlyphTest : public HudTest
{
  protected:
    Player& playerState() { return manager.getComponent<Player>(player); }
    // Veils and level backgrounds use the same image, so the colour is what picks out the veils.
    std::vector<float> veilDepths() const
    {
        std::vector<float> depths;
        for (const Kelvane::QueuedQuad& quad : quadsIn(hudImage(1), -1000.0f, 1000.0f))
            if (quad.color == Kelvane::Color(0x32, 0x32, 0x78, 0x14))
                depths.push_back(quad.depth);
        return depths;
    }
    int levelBackgrounds() const
    {
        int count = 0;
        for (const Kelvane::QueuedQuad& quad : quadsIn(hudImage(1), 0.0f, 0.0f))
            count += quad.color == Kelvane::Color(0x0A, 0x0A, 0x0A, 0x64) ? 1 : 0;
        return count;
    }
};

// The offset runs from 0 to 4. A key that would leave this range changes nothing and stays
// pressed, while a key that moved the level is taken from the input.
TEST_F(DrawGlyphTest, PlusAndMinusMoveTheViewedLevelWithinItsBounds)
{
    DrawGlyph system(manager);
    const struct
    {
        int offset;
        bool plus;
        bool minus;
        int after;
        bool plusLeft;
        bool minusLeft;
    } cases[] = {
        {0, true, false, 1, false, false},
        {4, true, false, 4, true, false},
        {0, false, true, 0, false, true},
        {2, false, true, 1, false, false},
        // Raised, then lowered again in the same frame.
        {2, true, true, 2, false, false},
    };
    for (const auto& c : cases) {
        input = Kelvane::InputManager{};
        playerState().viewedLevelOffset = c.offset;
        if (c.plus)
            input.pressKey(SDLK_PLUS);
        if (c.minus)
            input.pressKey(SDLK_KP_MINUS);
        system.input();
        EXPECT_EQ(playerState().viewedLevelOffset, c.after) << c.offset << c.plus << c.minus;
        EXPECT_EQ(input.isKeyPressed(SDLK_PLUS), c.plusLeft) << c.offset;
        EXPECT_EQ(input.isKeyPressed(SDLK_KP_MINUS), c.minusLeft) << c.offset;
    }
    // Not while the world map or a settings overlay owns the input.
    input = Kelvane::InputManager{};
    // The last row left the offset at 2, so an ignored plus key shows as 2 instead of 3.
    playerState().state = 31;
    input.pressKey(SDLK_PLUS);
    system.input();
    EXPECT_EQ(playerState().viewedLevelOffset, 2);
}

// Each further veil lies 49 higher than the one before: -49.9, -0.9, 48.1.
TEST_F(DrawGlyphTest, LevelsUpToTheViewedOneAreDrawnUnderVeils)
{
    DrawGlyph system(manager);
    addCreature({12, 10, 0}, 10.0f, 20.0f);
    const struct
    {
        int offset;
        int levels;
        std::vector<float> veils;
        bool creaturesShow;
    } cases[] = {
        {0, 2, {-49.9f}, true},
        // Looking up, the floors of the level above hide the player's own.
        {2, 3, {-49.9f, -0.9f, 48.1f}, false},
    };
    for (const auto& c : cases) {
        // begin() empties the queue, so each row counts just its own quads.
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
        playerState().viewedLevelOffset = c.offset;
        system.drawWorld(renderer, camera);
        EXPECT_EQ(levelBackgrounds(), c.levels) << c.offset;
        const std::vector<float> veils = veilDepths();
        ASSERT_EQ(veils.size(), c.veils.size()) << c.offset;
        for (std::size_t i = 0; i < veils.size(); ++i)
            EXPECT_NEAR(veils[i], c.veils[i], 1e-4f);
        EXPECT_EQ(!quadsOf(renderer, kCreatureTexture).empty(), c.creaturesShow) << c.offset;
    }
}

// In state 25 the camera stays on the middle of the 1920 x 1080 view. In state 0 it moves to the
// middle of the player's tile: 10 * 32 + 16 = 336 on both axes.
TEST_F(DrawGlyphTest, TheCameraFollowsThePlayerButNotInTheEnding)
{
    DrawGlyph system(manager);
    playerState().state = 25;
    system.drawWorld(renderer, camera);
    EXPECT_EQ(camera.view.center(), glm::vec2(960.0f, 540.0f));
    playerState().state = 0;
    system.drawWorld(renderer, camera);
    EXPECT_EQ(camera.view.center(), glm::vec2(336.0f, 336.0f));
}

// The player fades through the alpha of its glyph, 75 instead of 255, while the other creature
// gets a flag on its map layer.
TEST_F(DrawGlyphTest, HidingFadesThePlayerAndFlagsOthersOnTheirTiles)
{
    DrawGlyph system(manager);
    const int creature = addCreature({12, 10, 0}, 10.0f, 10.0f);
    for (int entity : {player, creature}) {
        Effects effects;
        effects.hideEndTime = clock.minute + 10.0f;
        manager.addComponent(entity, effects);
    }
    system.update(16.0f);
    EXPECT_EQ(manager.getComponent<Glyph>(player).frames[0].color.a, 75);
    EXPECT_TRUE(map.findLayer(creature, {12, 10, 0})->hidden);

    // Hiding was set to end after ten minutes, so twenty minutes on it is over. The Effects
    // components are still there; update() compares the times and takes both marks back.
    clock.minute += 20.0f;
    system.update(16.0f);
    EXPECT_EQ(manager.getComponent<Glyph>(player).frames[0].color.a, 255);
    EXPECT_FALSE(map.findLayer(creature, {12, 10, 0})->hidden);
}

} // namespace
