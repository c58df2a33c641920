/*
 * Checks the box that lists the items on a tile: when it opens, how it lays out and scrolls its
 * slots, and what clicks and Escape do to the player's queues. A test stacks items on a tile, puts
 * a pick-up at the front of the action queue and draws a frame, which either opens the box or
 * drops the pick-up. Slots and button get their places from that draw, so a frame has to be drawn
 * before anything can be clicked. Results are read from the action queue, the player state and the
 * pick-up queue in Equipment.
 */
#include "ui/hud/DrawItemPickup.h"

#include <algorithm>
#include <optional>

#include "ActionBarTestSupport.h"
#include "components/ActionNames.h"
#include "components/Equipment.h"
#include "components/Item.h"
#include "components/Weight.h"

namespace {

constexpr int kPickupState = 35;
const Kelvane::GridPosition kPile{11, 10, 0};

// At interface scale 3 the box is 412 x 184 in the middle of the window, its slots 64 pixels with 76
// from one to the next.
class DrawItemPickupTest : public ActionBarTest
{
  protected:
    void SetUp() override
    {
        ActionBarTest::SetUp();
        assets.uiImages[34] = namedTexture(hudImage(34), 32, 32);
        assets.tileSheets[53] = Kelvane::TileSheet(namedTexture(hudSheet(53), 64, 16), 4, 1);
        // Index 527 needs at least 528 entries; taking the larger size keeps a longer table from
        // being cut.
        messages.messages.resize(std::max<std::size_t>(messages.messages.size(), 528));
        messages.messages[527] = Kelvane::TextLabel("Take all", Kelvane::WHITE, 0);
        manager.addComponent(player, Equipment{});
    }

    void TearDown() override
    {
        assets.uiImages.erase(34);
        assets.tileSheets.erase(53);
        ActionBarTest::TearDown();
    }

    DrawItemPickup& overlay()
    {
        // Built at the first call and then kept, so slots, button and scroll position carry over
        // from one frame to the next within a test.
        if (!built)
            built.emplace(manager);
        return *built;
    }

    // An item exists twice, as an entity with its components and as a layer in the tile's stack
    // that carries its id. Taking the layer away makes it leave the tile while the entity lives
    // on.
    int addItem(const Kelvane::GridPosition& at)
    {
        const int item = manager.createEntity();
        manager.addComponent(item, Position2D(at, 0));
        manager.addComponent(item, Item(1, 3));
        manager.addComponent(item, Weight{});
        TileLayer layer;
        layer.entityId = item;
        layer.name = "item";
        layer.visible = true;
        map.pushLayer(layer, at);
        return item;
    }

    void aimPickup(const Kelvane::GridPosition& at)
    {
        std::deque<Action>& queue = manager.getComponent<Actor>(player).actionQueue;
        // The pick-up must be at the front. The move behind it shows how much gets dropped: one
        // action left means just the pick-up went, none means the whole queue was cleared.
        queue.clear();
        queue.emplace_back(ActionType::PickingUp, "PickUp", 0, at, 0.0f);
        queue.emplace_back(ActionType::Moving, "Move", 0, at, 0.0f);
    }

    void drawFrame()
    {
        nextFrame();
        overlay().drawUI(renderer);
    }

    std::deque<Action>& queue() { return manager.getComponent<Actor>(player).actionQueue; }
    std::vector<std::uint32_t> pickUpQueue()
    {
        const ItemQueue& queued = manager.getComponent<Equipment>(player).pickUpQueue;
        return {queued.begin(), queued.end()};
    }

    std::optional<DrawItemPickup> built;
};

TEST_F(DrawItemPickupTest, OnlyNormalPlayGivesWayToTheBox)
{
    addItem(kPile);
    for (int state :
         {PlayerState::DeathMessage, 7, PlayerState::WorldMapView, PlayerState::Conversation, 18}) {
        playerState().state = state;
        aimPickup(kPile);
        drawFrame();
        EXPECT_EQ(playerState().state, state) << state;
        EXPECT_TRUE(quadsOf(renderer, hudImage(34)).empty()) << state;
        EXPECT_EQ(queue().size(), 2u) << state << ": the pick-up waits";
    }
    // No new pick-up is queued here: the one left waiting by the last pass of the loop opens the
    // box as soon as the state allows it.
    playerState().state = PlayerState::Normal;
    drawFrame();
    EXPECT_EQ(playerState().state, kPickupState);
    const auto box = quadsOf(renderer, hudImage(34));
    ASSERT_FALSE(box.empty());
    // Centred in 1920 x 1080: (1920 - 412) / 2 = 754 and (1080 - 184) / 2 = 448.
    EXPECT_TRUE(rectNear(overlay().panel, 754.0f, 448.0f, 412.0f, 184.0f));
}

TEST_F(DrawItemPickupTest, AnEmptyTileDropsThePickUpAndDrawsNothing)
{
    aimPickup(kPile);
    drawFrame();
    EXPECT_EQ(playerState().state, PlayerState::Normal);
    ASSERT_EQ(queue().size(), 1u);
    EXPECT_EQ(queue().front().type, ActionType::Moving);
    EXPECT_TRUE(quadsOf(renderer, hudImage(34)).empty());
}

TEST_F(DrawItemPickupTest, RowsOfFiveScrollOnlyOnceARowFallsBelowTheBox)
{
    struct RowCase
    {
        int items;
        float range;
    };
    // One, two and three rows. Two rows still fit, while the third lies below the box and adds one
    // row step of 76 to the scroll range.
    for (const RowCase& row : std::vector<RowCase>{{1, 0.0f}, {6, 0.0f}, {11, 76.0f}}) {
        // The pile is kept between cases, so this adds 1, then 5, then 5 more items.
        while (overlay().itemsOn(kPile).size() < static_cast<std::size_t>(row.items))
            addItem(kPile);
        // The draw of the case before left the box open, and it opens only from normal play.
        playerState().state = PlayerState::Normal;
        aimPickup(kPile);
        drawFrame();
        ASSERT_EQ(overlay().slots.size(), static_cast<std::size_t>(row.items));
        EXPECT_FLOAT_EQ(overlay().scroll.range, row.range) << row.items;
        const Kelvane::Rect& first = overlay().slots.front();
        // Slots fill from the top left and y grows upwards, so the first one's lower edge is 448 +
        // 184 - 16 - 64 = 552.
        EXPECT_TRUE(rectNear(first, 754.0f + 20.0f, 448.0f + 184.0f - 16.0f - 64.0f, 64.0f, 64.0f));
        if (row.items >= 6) {
            // The sixth slot starts the second row under the first, at 552 - 76 = 476; the fifth
            // ends the first row at 774 + 304 = 1078.
            EXPECT_FLOAT_EQ(overlay().slots[5].x(), first.x());
            EXPECT_FLOAT_EQ(overlay().slots[5].y(), first.y() - 76.0f);
            EXPECT_FLOAT_EQ(overlay().slots[4].x(), first.x() + 4.0f * 76.0f);
        }
    }
}

TEST_F(DrawItemPickupTest, TakeAllTakesOnlyWhatStillLiesThere)
{
    const int kept = addItem(kPile);
    const int gone = addItem(kPile);
    const int last = addItem(kPile);
    aimPickup(kPile);
    drawFrame();
    // Someone else takes one between the draw and the click.
    map.removeEntityAt(gone, kPile);
    const Kelvane::Rect& area = overlay().button.bounds;
    click(Kelvane::LEFT_MOUSE_BUTTON, {area.x() + 4.0f, area.y() + 4.0f});
    // No frame is drawn after the removal, so the slots still hold three items and the handler has
    // to ask the map again. The two that remain keep their order.
    overlay().input();
    EXPECT_EQ(pickUpQueue(), (std::vector<std::uint32_t>{static_cast<std::uint32_t>(kept),
                                                         static_cast<std::uint32_t>(last)}));
    EXPECT_EQ(clicksHeard(), 1);
}

TEST_F(DrawItemPickupTest, AClickedItemIsTakenAndEscapeDropsEveryQueuedAction)
{
    addItem(kPile);
    const int second = addItem(kPile);
    aimPickup(kPile);
    drawFrame();
    const Kelvane::Rect slot = overlay().slots.at(1);
    click(Kelvane::LEFT_MOUSE_BUTTON, {slot.x() + 10.0f, slot.y() + 10.0f});
    // The renderer is restarted by hand because drawFrame would call nextFrame between the click
    // and the draw that has to see it.
    renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
    overlay().drawUI(renderer);
    // A click on a slot is answered while drawing, unlike the button and Escape, which go through
    // input().
    EXPECT_EQ(pickUpQueue(), std::vector<std::uint32_t>{static_cast<std::uint32_t>(second)});

    nextFrame();
    input.pressKey(SDLK_ESCAPE);
    overlay().input();
    // Escape clears the move behind the pick-up as well, whereas an empty tile costs the pick-up
    // alone.
    EXPECT_TRUE(queue().empty());
    EXPECT_EQ(playerState().state, PlayerState::Normal);
}

} // namespace
