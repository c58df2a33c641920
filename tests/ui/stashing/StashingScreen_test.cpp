// The stash overlay's opening, closing, window and lists.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "ui/TextContrast.h"
#include "ui/stashing/StashTestSupport.h"

namespace {

using StashOpening = StashTest;

// The chest may touch the player's tile sideways, diagonally or straight up or down, but a
// diagonal combined with a level change is refused, as is the player's own tile. The queued action
// is used up even when the screen stays shut, or it would be tried again.
TEST_F(StashOpening, OpensOnlyNextToTheOwnStashAndSpendsTheActionEitherWay)
{
    struct Case
    {
        const char* what;
        Kelvane::GridPosition offset;
        int kind;
        bool ownRegion;
        bool opens;
    };
    const Case cases[] = {
        {"beside", {1, 0, 0}, 3, true, true},
        {"diagonally beside", {-1, 1, 0}, 3, true, true},
        {"straight above", {0, 0, 1}, 3, true, true},
        {"straight below", {0, 0, -1}, 3, true, true},
        {"two tiles away", {2, 0, 0}, 3, true, false},
        {"diagonally one level up", {1, 0, 1}, 3, true, false},
        {"on the player's own tile", {0, 0, 0}, 3, true, false},
        {"a backpack, not a stash", {1, 0, 0}, 2, true, false},
        {"in a settlement not the player's", {1, 0, 0}, 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture's own settlement is in region 0. Moving the player to region 1 leaves the
        // chest in reach but no longer the player's.
        manager.getComponent<Position2D>(player).region = c.ownRegion ? 0 : 1;
        manager.getComponent<Player>(player).state = 0;
        const int chest = queueStashAt(c.offset, c.kind);
        screen->input();
        EXPECT_TRUE(manager.getComponent<Actor>(player).actionQueue.empty());
        EXPECT_EQ(state(), c.opens ? kStashingState : 0);
        EXPECT_EQ(manager.getComponent<Player>(player).interactionTarget, c.opens ? chest : 0);
        // Clears the chest left by a case that opened. A refused case after it would otherwise
        // find the old id where it expects 0.
        manager.getComponent<Player>(player).interactionTarget = 0;
    }
}

TEST_F(StashOpening, EscapeClosesOnceWithTheChestSoundAndKeepsThePressFromLaterSystems)
{
    openStash();
    // Drops what opening the stash played, so the list holds the closing sound alone.
    sounds.clear();
    input.pressKey(SDLK_ESCAPE);
    screen->input();
    EXPECT_EQ(state(), 0);
    EXPECT_EQ(manager.getComponent<Player>(player).interactionTarget, 0);
    EXPECT_EQ(sounds, std::vector<int>{61});
    EXPECT_FALSE(input.isKeyPressed(SDLK_ESCAPE));
    // A second pass over the same input must not close again, which would show as a second 61.
    screen->input();
    EXPECT_EQ(sounds, std::vector<int>{61});
}

// While closed the screen leaves the key press for others, and the panel image is looked for over
// a wide depth range so that a panel at another depth is found too.
TEST_F(StashOpening, NothingIsDrawnOrTakenWhileClosed)
{
    input.pressKey(SDLK_ESCAPE);
    screen->input();
    screen->drawUI(renderer);
    EXPECT_TRUE(input.isKeyPressed(SDLK_ESCAPE));
    EXPECT_TRUE(quadsIn(hudImage(142), 0.0f, 1000.0f).empty());
}

// At 1280 pixels and a scale of 2 the panel is 800 wide, which leaves 240 on either side: 240 +
// 800 + 240 = 1280.
TEST_F(StashOpening, ThePanelIsCentredAndAsWideAsTheWindowAllows)
{
    const glm::ivec2 saved = settings.resolution;
    settings.resolution = {1280, 720};
    ASSERT_EQ(settings.getUiScale(), 2.0f);
    openStash();
    screen->drawUI(renderer);
    const std::vector<Kelvane::QueuedQuad> panels = quadsIn(hudImage(142), 22.0f, 22.0f);
    // Put back before the panel checks, because a failing ASSERT_EQ returns at once and would
    // leave the changed resolution to later tests.
    settings.resolution = saved;
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0].destination.x(), 240.0f);
    EXPECT_EQ(panels[0].destination.width, 800.0f);
}

// ---- Lists -------------------------------------------------------------------------------------------

class StashLists : public StashTest
{
  protected:
    void SetUp() override
    {
        StashTest::SetUp();
        // Records each text the renderer reports, so the tests can ask for a row by its wording
        // and not by its position.
        Kelvane::Renderer::observeTexts([this](const std::string& text, const Kelvane::Rect&) { shown.push_back(text); });
    }
    void TearDown() override
    {
        // The observer is held by the renderer and captures this fixture. It has to go before the
        // fixture does, or a later draw would call into a destroyed object.
        Kelvane::Renderer::observeTexts({});
        StashTest::TearDown();
    }
    bool drawn(const std::string& text) const { return std::find(shown.begin(), shown.end(), text) != shown.end(); }
    // The arrow buttons' frames drawn at a depth, by their tile of the "buttons" sheet.
    std::vector<int> frameTiles(float depth)
    {
        // The quads carry no tile number, so it is found by matching the upper left uv corner
        // against the sheet's first 64 tiles. A quad that matches none adds nothing to the result.
        const Kelvane::TileSheet& sheet = assets.getTileSheet(30);
        std::vector<int> tiles;
        for (const Kelvane::QueuedQuad& quad : quadsIn(hudSheet(30), depth, depth))
            for (int tile = 0; tile < 64; ++tile) {
                const Kelvane::Rect uv = sheet.tileUv(tile);
                if (std::abs(uv.x() - quad.uv.x()) < 1e-4f && std::abs(uv.y() - quad.uv.y()) < 1e-4f)
                    tiles.push_back(tile);
            }
        return tiles;
    }

    std::vector<std::string> shown;
};

// The list covers the player's tile and its neighbours on the same level; a cup one level up or
// two tiles away is left out. Stock shows whole units, so 3.7 reads as 3 and 0.5 gets no row.
TEST_F(StashLists, ShowWhatLiesAroundOnThePlayersLevelAndTheWholeUnitsOfTheStock)
{
    const Kelvane::GridPosition at = manager.getComponent<Position2D>(player).grid();
    lay(addItem("own_tile_ring", 12, 1), at);
    lay(addItem("neighbour_cup", 3, 1), {at.x - 1, at.y + 1, at.z});
    lay(addItem("upstairs_cup", 3, 1), {at.x, at.y, at.z + 1});
    lay(addItem("far_cup", 3, 1), {at.x + 2, at.y, at.z});
    stock()["stash_ore"] = 3.7;
    stock()["stash_biscuit"] = 0.5;
    openStash();
    screen->drawUI(renderer);
    EXPECT_TRUE(drawn("own_tile_ring"));
    EXPECT_TRUE(drawn("neighbour_cup"));
    EXPECT_FALSE(drawn("upstairs_cup"));
    EXPECT_FALSE(drawn("far_cup"));
    EXPECT_TRUE(drawn("stash_ore"));
    EXPECT_TRUE(drawn("3"));
    EXPECT_FALSE(drawn("stash_biscuit"));
}

TEST_F(StashLists, TheRowTextsReadOnTheStripesUnderThem)
{
    carry(addItem("stash_biscuit", 20, 2, 4));
    stock()["stash_ore"] = 2.0;
    openStash();
    screen->drawUI(renderer);
    const std::optional<Kelvane::Color> text = coreColourOfType(1);
    // An empty optional must not be dereferenced below, so a missing text colour ends the test
    // here.
    ASSERT_TRUE(text.has_value());
    // The stripe of each list's first row: the carried list's under its texts, the stock's under its own.
    for (const float depth : {23.0f, 23.1f}) {
        const std::vector<Kelvane::QueuedQuad> stripes = quadsIn(hudImage(1), depth, depth);
        // Without a stripe the loop below would check nothing and the test would pass.
        ASSERT_FALSE(stripes.empty()) << depth;
        for (const Kelvane::QueuedQuad& stripe : stripes)
            EXPECT_GE(textContrast(*text, stripe.color), 4.5) << depth;
    }
}

TEST_F(StashLists, AnEmptiedStackHasBothButtonsDisabledAndASingleStashedItemNoTakeAll)
{
    carry(addItem("stash_biscuit", 20, 2, 0));
    // Makes sure the stack has a Stackable and that its count is 0, whatever addItem made of the 0
    // passed to it.
    manager.getOrAdd<Stackable>(static_cast<int>(playerEquipment().backpack[0])).count = 0;
    const int ring = crafted(addItem("stash_ring", 12, 1), {{"gold", 1}});
    stash().items.insert(static_cast<unsigned>(ring));
    openStash();
    screen->drawUI(renderer);
    // The carried row's frames lie at depth 23.3 and the stashed row's at 23.4. The empty stack
    // shows the disabled tile 17 twice, while the ring, being a single item, has just one button.
    EXPECT_EQ(frameTiles(23.3f), (std::vector<int>{17, 17}));
    EXPECT_EQ(frameTiles(23.4f), std::vector<int>{11});
}

TEST_F(StashLists, ARegionWithoutTheOwnSettlementListsNoStashAndMovesNothing)
{
    const int biscuits = carry(addItem("stash_biscuit", 20, 2, 4));
    openStash();
    // The region changes while the screen is already open, so drawing, stashing and the exchange
    // each have to look up the settlement again and can't rely on the check made on opening.
    manager.getComponent<Position2D>(player).region = 1;
    const std::int64_t strangersGold = FactionRegistry::instance().settlements.at(otherSettlementId).wealth;
    screen->drawUI(renderer);
    // The biscuits are still listed, but with nowhere to put them both buttons are disabled,
    // although the stack holds 4.
    EXPECT_EQ(frameTiles(23.3f), (std::vector<int>{17, 17}));
    EXPECT_TRUE(frameTiles(23.4f).empty());
    stashCarried(player, biscuits, true);
    screen->openExchange();
    EXPECT_EQ(stackCount(biscuits), 4);
    EXPECT_FALSE(screen->exchangeOpen);
    EXPECT_TRUE(FactionRegistry::instance().settlements.at(otherSettlementId).resources.empty());
    EXPECT_EQ(FactionRegistry::instance().settlements.at(otherSettlementId).wealth, strangersGold);
}

TEST_F(StashLists, TheSettlementsNameIsEscapedInTheTitle)
{
    // A name containing markup would be read as a tag by the text renderer. Doubling its first
    // bracket makes it plain text.
    stash().name = "[link=webLink@http://x]Trap";
    openStash();
    screen->drawUI(renderer);
    // Searches within each text, since the title may hold more than the name.
    const bool escaped = std::any_of(shown.begin(), shown.end(), [](const std::string& text) {
        return text.find("[[link=webLink@http://x]Trap") != std::string::npos;
    });
    EXPECT_TRUE(escaped);
}

} // namespace
