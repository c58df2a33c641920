/*
 * Checks what floats over the level: damage numbers, level-up notices and the marks for the way
 * creatures face. Damage numbers wait in a list shared through EntityTemplates and notices in a
 * queue on the manager; update moves their time on in milliseconds, and drawWorld turns what is
 * due into quads. The tests step that time by hand and then look up quads by sheet and depth
 * range. Both lists outlive a drawing object, so the fixture empties them before and after a test.
 */
#include <algorithm>
#include <vector>

#include "components/Background.h"
#include "components/Player.h"
#include "components/Sight.h"
#include "core/drawing/LevelDrawing.h"
#include "data/entities/EntityTemplates.h"
#include "ui/hud/FloatingOverlays.h"
#include "ui/hud/HudTestSupport.h"

namespace {

class FloatingOverlaysTest : public HudTest
{
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        // Digits are looked up on sheet 48 and facing marks on sheet 16, so both must exist before
        // anything is drawn.
        for (int sheet : {16, 48})
            assets.tileSheets[sheet] = Kelvane::TileSheet(namedTexture(hudSheet(sheet), 64, 64), 16, 6);
        EntityTemplates::instance().damageNumbers.clear();
        manager.progressNotices.clear();
    }
    void TearDown() override
    {
        for (int sheet : {16, 48})
            assets.tileSheets.erase(sheet);
        EntityTemplates::instance().damageNumbers.clear();
        manager.progressNotices.clear();
        HudTest::TearDown();
    }

    // A delay is stored as a negative timer, so the number starts to show once the timer has
    // climbed to 0. The colour's alpha of 0 is deliberate input: the drawn digits are expected at
    // 255.
    static DamageNumber number(int amount, float delay, bool critical)
    {
        DamageNumber made;
        made.amount = amount;
        made.tile = {5, 5, 0};
        made.color = {200, 40, 40, 0};
        made.timer = -delay;
        made.critical = critical;
        return made;
    }
};

TEST_F(FloatingOverlaysTest, ADelayedNumberShowsLateAndLeaves750MsAfterShowing)
{
    DrawDamageNumbers numbers(manager);
    EntityTemplates::instance().damageNumbers.push_back(number(7, 200.0f, false));
    // The timer goes from -200 to -50, still waiting. The next 100 bring it to 50 and the number
    // shows; 699 more make 749, where it is kept, and the last 1 reaches 750, where it is removed
    // from the shared list.
    numbers.update(150.0f);
    numbers.drawWorld(renderer, camera);
    EXPECT_TRUE(quadsIn(hudSheet(48), 49.0f, 51.0f).empty());
    numbers.update(100.0f);
    numbers.drawWorld(renderer, camera);
    EXPECT_EQ(quadsIn(hudSheet(48), 49.0f, 51.0f).size(), 1u);
    numbers.update(699.0f);
    EXPECT_EQ(EntityTemplates::instance().damageNumbers.size(), 1u);
    numbers.update(1.0f);
    EXPECT_TRUE(EntityTemplates::instance().damageNumbers.empty());
}

TEST_F(FloatingOverlaysTest, AnEmphasisedNumberIsLargerAndEndsInABang)
{
    DrawDamageNumbers numbers(manager);
    EntityTemplates::instance().damageNumbers.push_back(number(12, 0.0f, true));
    numbers.drawWorld(renderer, camera);
    const auto digits = quadsIn(hudSheet(48), 49.0f, 51.0f);
    // Two digits of 12 and the closing mark make three quads.
    ASSERT_EQ(digits.size(), 3u);
    EXPECT_FLOAT_EQ(digits[0].destination.width, 32.4f);
    // Tile 5 of 32 pixels plus half a tile gives 176. The next digit follows 32 pixels on,
    // slightly less than the digit's own width of 32.4.
    EXPECT_FLOAT_EQ(digits[0].destination.x(), 5 * 32 + 16);
    EXPECT_FLOAT_EQ(digits[1].destination.x(), 5 * 32 + 16 + 32.0f);
    EXPECT_EQ(digits[0].color, Kelvane::Color(200, 40, 40, 255));

    renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
    // Setting the timer to 600 of 750 skips update and looks at the number late in its life, when
    // it has drifted by 11 and 17 pixels and shrunk from 32.4 to 14.4.
    EntityTemplates::instance().damageNumbers.front().timer = 0.8f * 750.0f;
    numbers.drawWorld(renderer, camera);
    const auto risen = quadsIn(hudSheet(48), 49.0f, 51.0f);
    ASSERT_EQ(risen.size(), 3u);
    EXPECT_FLOAT_EQ(risen[0].destination.x(), 5 * 32 + 16 + 11);
    EXPECT_FLOAT_EQ(risen[0].destination.y(), 5 * 32 + 16 + 17);
    EXPECT_NEAR(risen[0].destination.width, 14.4f, 1e-3);
}

// A fight the player cannot see floated its numbers over empty tiles.
TEST_F(FloatingOverlaysTest, ANumberIsDrawnOnlyOverATileThePlayerSeesOnTheLevelInView)
{
    struct Case
    {
        const char* name;
        Kelvane::GridPosition tile;
        bool tileSeen;
        int viewedOffset;
        bool drawn;
    };
    // Sight of the tile is not enough by itself: the third and fourth cases differ just in the
    // viewed offset, and the number on level -1 appears once the player looks down by one.
    const std::vector<Case> cases{
        {"seen, on the player's level", {5, 5, 0}, true, 0, true},
        {"out of sight", {5, 5, 0}, false, 0, false},
        {"on the level below, seen there", {5, 5, -1}, true, 0, false},
        {"on the level below, looked down at", {5, 5, -1}, true, -1, true},
    };
    DrawDamageNumbers numbers(manager);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
        map.levelAt(c.tile.z)->tiles[5][5].front().visible = c.tileSeen;
        manager.getComponent<Player>(player).viewedLevelOffset = c.viewedOffset;
        // One digit and no emphasis, so a drawn number is exactly one quad; with no delay it is
        // due without an update.
        DamageNumber struck = number(3, 0.0f, false);
        struck.tile = c.tile;
        // Assigning the list drops the number of the case before, which would otherwise be drawn
        // as well.
        EntityTemplates::instance().damageNumbers = {struck};
        numbers.drawWorld(renderer, camera);
        EXPECT_EQ(quadsIn(hudSheet(48), 49.0f, 51.0f).size(), c.drawn ? 1u : 0u);
    }
}

TEST_F(FloatingOverlaysTest, LevelUpsAreShownTwoSecondsEachInTheirOrder)
{
    DrawSkillLevelUpAnimation levels(manager);
    ProgressNotice first;
    first.skillName = "Archery";
    first.tile = {10, 10, 0};
    ProgressNotice second = first;
    second.skillName = "Cooking";
    manager.progressNotices = {first, second};
    levels.update(16.0f);
    EXPECT_EQ(levels.shown.skillName, "Archery");
    // 16 + 1984 makes the full 2000 milliseconds. The update that ends a notice leaves nothing
    // shown, and the next one takes up the following notice.
    levels.update(1984.0f);
    EXPECT_TRUE(levels.shown.skillName.empty());
    levels.update(16.0f);
    EXPECT_EQ(levels.shown.skillName, "Cooking");
    // A notice leaves the queue when it is taken up, so the queue is already empty while the
    // second is still showing.
    EXPECT_TRUE(manager.progressNotices.empty());
}

TEST_F(FloatingOverlaysTest, CreaturesOutOfSightHiddenOrMovingHaveNoFacingMark)
{
    // All three creatures get Sight, so its absence cannot be why two of them lack a mark; they
    // differ in the hidden and visible flags of their map layers.
    manager.addComponent(player, Sight{});
    const int hidden = addCreature({12, 10, 0}, 5.0f, 5.0f);
    manager.addComponent(hidden, Sight{});
    map.findLayer(hidden, {12, 10, 0})->hidden = true;
    const int unseen = addCreature({14, 10, 0}, 5.0f, 5.0f);
    manager.addComponent(unseen, Sight{});
    map.findLayer(unseen, {14, 10, 0})->visible = false;
    DrawAnimatedDirectionMark marks(manager);
    marks.drawWorld(renderer, camera);
    const auto drawn = quadsIn(hudSheet(16), 0.0f, 10.0f);
    ASSERT_EQ(drawn.size(), 1u);
    // The mark overhangs the tile by 3 pixels on both sides: it starts at 320 - 3 = 317 and is 32
    // + 6 = 38 wide.
    EXPECT_FLOAT_EQ(drawn.front().destination.x(), 10 * 32 - 3);
    EXPECT_FLOAT_EQ(drawn.front().destination.width, 38.0f);
}

// In the "3d" mode a raised tile's top face stands one depth step higher for each pixel its column leans;
// the facing mark of the creature on it must stay over that face, however high, as the map draws it.
TEST_F(FloatingOverlaysTest, AFacingMarkStaysOverTheRaisedTileItsCreatureStandsOn)
{
    const bool saved3d = settings.graphics3d;
    settings.graphics3d = true;
    // The player's tile (10, 10) lies up and left of the view's middle, where a column leans.
    manager.addComponent(player, Sight{});
    const int ground = manager.createEntity();
    manager.addComponent(ground, Background{});
    LayerStack& stack = map.levelAt(0)->tiles[10][10];
    TileLayer floor;
    floor.entityId = ground;
    floor.name = "ground";
    floor.visible = true;
    // The floor goes in at the front, beneath the player's layer, so that stack.front() in the
    // loop is the tile being raised.
    stack.insert(stack.begin(), floor);
    const Kelvane::TileSheet transitions(namedTexture(hudSheet(16), 64, 64), 16, 6);
    DrawAnimatedDirectionMark marks(manager);
    for (int height : {1, 4, 12}) {
        SCOPED_TRACE(testing::Message() << "height " << height);
        stack.front().elevation = height;
        renderer.begin(glm::mat4(1.0f), camera.view);
        drawLocalMapTiles(*map.levelAt(0), manager, renderer, camera, {32, 32}, hudImage(1), transitions, {},
                          {0.0f, 0.0f}, 0.0f, 0);
        // Everything the map drew: the column, its top face and the player's picture on it.
        const std::vector<Kelvane::QueuedQuad> map = renderer.queuedQuads();
        ASSERT_FALSE(map.empty());
        const auto top = std::max_element(map.begin(), map.end(),
                                          [](const auto& a, const auto& b) { return a.depth < b.depth; });
        // Guards the comparison that follows: were the tile drawn flat, the mark would pass too
        // easily. Height 4 must give a depth above 3, and height 12 one above 7.
        EXPECT_GT(top->depth, 1.0f + static_cast<float>(height) / 2.0f) << "the tile stands raised";
        marks.drawWorld(renderer, camera);
        // The depth range is wider than in the flat test, since the mark rises with the column.
        const auto drawn = quadsIn(hudSheet(16), 0.0f, 100.0f);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_GT(drawn.front().depth, top->depth) << "the mark over all of it";
        // On flat ground the mark starts at 317; further left means that it follows the column's
        // lean.
        EXPECT_LT(drawn.front().destination.x(), 10 * 32 - 3) << "leaning with the tile";
    }
    settings.graphics3d = saved3d;
}

} // namespace
