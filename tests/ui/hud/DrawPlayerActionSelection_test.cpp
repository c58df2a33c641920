/*
 * Checks the ring of action icons that a right click opens around a tile: how it unfolds and
 * closes, when a click may open it, and what an order does to the action queues. The ring reads
 * the right click in input(), runs its timer in update(), and both draws and takes the left click
 * on an icon in drawWorld(). The Player component carries the state they share: menuTarget names
 * the tile of the open ring and goes back to noPosition once an order is given, while the ring's
 * own closingPosition keeps the tile for the closing.
 */
#include <algorithm>
#include <optional>

#include "components/ActionNames.h"
#include "components/Moveable.h"
#include "components/Party.h"
#include "systems/actions/ActionSelector.h"
#include "ui/hud/DrawPlayerActionSelection.h"
#include "ui/hud/HudTestSupport.h"
#include "ui/hud/InterfaceClick.h"

namespace {

constexpr std::uint32_t kRingLeft = 1;
constexpr std::uint32_t kRingRight = 3;
constexpr int kRingClickSound = 33;

// Reduces a queue to its names, front first, so that a test can state the whole expected order as
// a plain list of words.
std::vector<std::string> ringQueueNames(const std::deque<Action>& queue)
{
    std::vector<std::string> names;
    for (const Action& action : queue)
        names.push_back(action.name);
    return names;
}

class DrawPlayerActionSelectionTest : public HudTest
{
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        manager.addComponent(player, Moveable{});
        // The textures are named after their sheet and image numbers, and the tests find the drawn
        // quads again by those names.
        for (int sheet : {3, 58})
            assets.tileSheets[sheet] = Kelvane::TileSheet(namedTexture(hudSheet(sheet), 64, 64), 4, 4);
        assets.uiImages[66] = namedTexture(hudImage(66), 32, 32);
        savedSound = interfaceSoundPlayer();
        // The player of interface sounds is shared by the whole program and the lambda holds this
        // fixture's address, so TearDown must put the saved one back before the fixture goes away.
        // Only the sound's type is recorded; the second argument is ignored.
        interfaceSoundPlayer() = [this](int type, int) { sounds.push_back(type); };
    }
    void TearDown() override
    {
        interfaceSoundPlayer() = savedSound;
        for (int sheet : {3, 58})
            assets.tileSheets.erase(sheet);
        assets.uiImages.erase(66);
        HudTest::TearDown();
    }

    Player& state() { return manager.getComponent<Player>(player); }
    std::deque<Action>& queueOf(int entity) { return manager.getComponent<Actor>(entity).actionQueue; }

    void press(std::uint32_t button)
    {
        // A fresh InputManager forgets every earlier key and also the pointer, so exactly one
        // button is down afterwards. A test that needs a pointer position has to set it after this
        // call.
        input = Kelvane::InputManager{};
        input.pressKey(button);
    }

    // A creature whose body bars its tile, as one standing in the world does.
    int body(const Kelvane::GridPosition& at)
    {
        // The new creature must already have a layer on its tile, because the pointer from
        // findLayer() is used without a check. The layer stays on the map until the caller removes
        // it.
        const int entity = addCreature(at, 20.0f, 20.0f);
        map.findLayer(entity, at)->blocksMovement = true;
        return entity;
    }

    InterfaceSoundPlayer savedSound;
    std::vector<int> sounds;
};

// Four icons come out one after another, 125 ms apart, and stand fully out after 500 ms.
TEST_F(DrawPlayerActionSelectionTest, TheRingFliesOutOneIconAfterAnother)
{
    DrawPlayerActionSelection ring(manager);
    map.mouseTile = {10, 10, 0};
    press(kRingRight);
    ring.input();
    ASSERT_EQ(state().menuTarget, map.mouseTile);
    // The limit is 1000 timer units per icon, so four icons make 4000. Setting it by hand after
    // input() keeps the test independent of how many actions the tile would really offer.
    ring.timerLimit = 4000.0f;

    // The first icon shows from 0 ms but counts as expanded at 125 ms, the moment the second
    // appears. The rows at 249 and 499 ms stand just before a step and must still give the counts
    // of the step before.
    const struct
    {
        float elapsedMs;
        int shown;
        int expanded;
    } cases[] = {
        {0.0f, 1, 0}, {125.0f, 2, 1}, {249.0f, 2, 1}, {375.0f, 4, 3}, {499.0f, 4, 3}, {500.0f, 4, 4}, {900.0f, 4, 4},
    };
    // The table holds times since the opening while update() wants the time since the last call,
    // so the row at 249 ms passes 249 - 125 = 124.
    float done = 0.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elapsedMs);
        ring.update(c.elapsedMs - done);
        done = c.elapsedMs;
        int shown = 0;
        int expanded = 0;
        for (int i = 0; i < 4; ++i) {
            bool out = false;
            if (ringIconRect(state().menuTarget, i, 4, ring.timer, 3.0f, &out)) {
                ++shown;
                expanded += out ? 1 : 0;
            }
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(expanded, c.expanded);
        EXPECT_LE(ring.timer, 4000.0f);
    }
    // Fully out at scale 3, the first icon stands 4 s + n = 52 pixels right of the tile's centre (336, 336).
    const std::optional<Kelvane::Rect> first = ringIconRect({10, 10, 0}, 0, 4, ring.timer, 3.0f, nullptr);
    ASSERT_TRUE(first);
    // The icon is 40 wide, so its left edge lies at 336 + 52 - 20 = 368, and 316 is 20 below the
    // centre line at 336.
    EXPECT_EQ(first->x(), 368.0f);
    EXPECT_EQ(first->y(), 316.0f);
    EXPECT_EQ(first->width, 40.0f);

    // Closing runs at 20 per ms and ends with nothing left to draw.
    press(kRingRight);
    ring.input();
    EXPECT_EQ(state().menuTarget, Kelvane::noPosition);
    EXPECT_EQ(ring.closingPosition, (Kelvane::GridPosition{10, 10, 0}));
    // 199 ms take 199 x 20 = 3980 off the timer and leave 20, which the last millisecond removes.
    // That works out only if the timer stopped at its limit of 4000 during the 900 ms above.
    ring.update(199.0f);
    EXPECT_GT(ring.timer, 0.0f);
    ring.update(1.0f);
    EXPECT_EQ(ring.timer, 0.0f);
    EXPECT_EQ(ring.closingPosition, Kelvane::noPosition);
}

TEST_F(DrawPlayerActionSelectionTest, ARightClickOpensTheRingOnlyOverTheMapAndInFreeStates)
{
    // Each refused row differs from the first in a single value, so that value alone must be what
    // keeps the ring shut.
    const struct
    {
        const char* what;
        Kelvane::GridPosition hovered;
        int playerState;
        int interactionTarget;
        bool opens;
    } cases[] = {
        {"over the map", {12, 10, 0}, PlayerState::Normal, 0, true},
        {"over a panel", Kelvane::noPosition, PlayerState::Normal, 0, false},
        {"while aiming", {12, 10, 0}, 1, 0, false},
        {"on the world map", {12, 10, 0}, 10, 0, false},
        {"while rotating", {12, 10, 0}, 31, 0, false},
        {"while talking to someone", {12, 10, 0}, PlayerState::Normal, 99, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        state().state = c.playerState;
        state().interactionTarget = c.interactionTarget;
        // The Player component outlives the ring made for each row, so a target left by the row
        // before has to be cleared or the next click would meet a ring already open.
        state().menuTarget = Kelvane::noPosition;
        map.mouseTile = c.hovered;
        DrawPlayerActionSelection ring(manager);
        press(kRingRight);
        ring.input();
        EXPECT_EQ(state().menuTarget != Kelvane::noPosition, c.opens);
        // A refused click stays pressed, which leaves it to whatever else reads the input in the
        // same frame.
        EXPECT_EQ(!input.isKeyPressed(kRingRight), c.opens) << "the click is used up only when taken";
        EXPECT_EQ(state().state, c.playerState) << "the ring never changes the player's state";
    }
    state().interactionTarget = 0;
}

TEST_F(DrawPlayerActionSelectionTest, AnOrderWalksThereFirstUnlessItIsDoneFromHere)
{
    // The last name in queued is also the name given to the ordered action, so it must end up at
    // the back, with a walk at most in front of it. endsOnTarget tells whether that walk finishes
    // on the target tile itself or on a tile beside it.
    const struct
    {
        const char* what;
        int type;
        Kelvane::GridPosition target;
        bool creature;
        std::vector<std::string> queued;
        bool endsOnTarget;
    } cases[] = {
        {"shooting from afar", ActionType::Shooting, {16, 10, 0}, true, {"Ranged"}, false},
        {"turning toward a far tile", ActionType::Rotating, {16, 14, 0}, false, {"Rotate"}, false},
        {"lighting is done from beside", ActionType::Lighting, {15, 10, 0}, false, {"Move", "Light"}, false},
        {"a far blow walks up to the foe", ActionType::MeleeAttacking, {15, 10, 0}, true, {"Move", "Melee"}, false},
        {"an adjacent blow steps at the foe", ActionType::MeleeAttacking, {11, 10, 0}, true, {"Move", "Melee"}, true},
        {"sleeping on a far tile walks onto it", ActionType::Sleeping, {14, 12, 0}, false, {"Move", "Sleep"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A waiting action is put in first, so the comparison below also proves that an order
        // replaces the queue and does not add to it.
        queueOf(player) = {Action(ActionType::Resting, "Rest")};
        sounds.clear();
        // Rows without a creature pass entity 0 as the target and are aimed at the tile alone.
        const int target = c.creature ? body(c.target) : 0;
        state().menuTarget = c.target;
        DrawPlayerActionSelection ring(manager);
        ring.order(player, Action(c.type, c.queued.back(), target, c.target, 0.0f));
        EXPECT_EQ(ringQueueNames(queueOf(player)), c.queued) << "the earlier queue is gone";
        if (c.queued.size() == 2) {
            const Action& walk = queueOf(player).front();
            ASSERT_FALSE(walk.path.empty());
            EXPECT_EQ(walk.type, ActionType::Moving);
            // A path is stored with its goal first, so front() is the tile where the walk ends and
            // must agree with the action's position.
            EXPECT_EQ(walk.position, walk.path.front());
            EXPECT_EQ(walk.position == c.target, c.endsOnTarget);
            if (!c.endsOnTarget) {
                // The larger of the two axis distances counts a diagonal neighbour as 1 too, so
                // for a target at (15, 10) both (14, 10) and (14, 9) would pass.
                EXPECT_EQ(std::max(std::abs(walk.position.x - c.target.x), std::abs(walk.position.y - c.target.y)), 1);
            }
        }
        EXPECT_EQ(state().menuTarget, Kelvane::noPosition);
        EXPECT_TRUE(ring.closing);
        EXPECT_EQ(ring.closingPosition, c.target);
        EXPECT_EQ(sounds, std::vector<int>{kRingClickSound});
        // The creature bars its tile, so leaving it there would change the paths of later rows;
        // the one at (11, 10) stands right beside the player.
        if (target != 0)
            map.removeEntityAt(target, c.target);
    }
}

// A companion told to fight takes the foe as its own target and hands command back to the player; a
// party member keeps its own mind.
TEST_F(DrawPlayerActionSelectionTest, AnOrderedCompanionTakesTheFoeAndGivesCommandBack)
{
    for (const bool inParty : {false, true}) {
        SCOPED_TRACE(inParty);
        const int companion = addCreature({12, 12, 0}, 30.0f, 30.0f);
        if (inParty)
            manager.addComponent(companion, Party{});
        const int foe = body({16, 12, 0});
        state().orderedEntity = companion;
        // An old time that the order has to overwrite, so finding the present minute there
        // afterwards shows that order() wrote it.
        state().lastOrderTime = -10.0f;
        DrawPlayerActionSelection ring(manager);
        ring.order(companion, Action(ActionType::MeleeAttacking, "Melee", foe, {16, 12, 0}, 0.0f));
        EXPECT_EQ(ringQueueNames(queueOf(companion)), (std::vector<std::string>{"Move", "Melee"}));
        // Both companions receive the same queue; only the one without a Party component has the
        // foe written into its own target.
        EXPECT_EQ(manager.getComponent<ArtificialIntelligence>(companion).target, inParty ? 0 : foe);
        EXPECT_EQ(state().orderedEntity, 0);
        EXPECT_EQ(state().lastOrderTime, clock.minute);
        EXPECT_TRUE(queueOf(player).empty());
    }
}

// Drawn on a creature's tile the ring shows an icon and a frame for every action it offers; a click on
// an icon that is fully out orders that action and uses the click up.
TEST_F(DrawPlayerActionSelectionTest, AClickOnAnIconOrdersItsAction)
{
    const Kelvane::GridPosition tile{12, 10, 0};
    addCreature(tile, 20.0f, 20.0f);
    const std::vector<Action> offered = ActionSelector::actionsAt(player, manager, tile);
    // The checks below use the first offered action and the icon with index 0, so an empty offer
    // must end the test here.
    ASSERT_FALSE(offered.empty());

    DrawPlayerActionSelection ring(manager);
    map.mouseTile = tile;
    press(kRingRight);
    ring.input();
    ring.drawWorld(renderer, camera);
    EXPECT_EQ(ring.timerLimit, 1000.0f * static_cast<float>(offered.size()));
    // Far more time than the opening needs, so every icon is fully out and able to take a click.
    ring.update(10000.0f);
    // Beginning anew drops the quads of the first draw; otherwise the count below would add both
    // passes together.
    renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
    ring.drawWorld(renderer, camera);
    EXPECT_EQ(quadsIn(hudSheet(58), 190.2f, 190.4f).size(), offered.size());
    EXPECT_TRUE(queueOf(player).empty()) << "drawing orders nothing";

    // The camera shows the world one to one: the pointer's y runs down from the window's top.
    const std::optional<Kelvane::Rect> icon = ringIconRect(tile, 0, static_cast<int>(offered.size()), ring.timer,
                                                           settings.getUiScale(), nullptr);
    ASSERT_TRUE(icon);
    press(kRingLeft);
    // This has to follow press(), which replaces the whole input and the pointer with it.
    input.pointer = {icon->center().x, 1080.0f - icon->center().y};
    ring.drawWorld(renderer, camera);
    ASSERT_FALSE(queueOf(player).empty());
    // The chosen action is looked for at the back because a walk may stand in front of it.
    EXPECT_EQ(queueOf(player).back().type, offered.front().type);
    EXPECT_FALSE(input.isKeyPressed(kRingLeft));
    EXPECT_EQ(state().menuTarget, Kelvane::noPosition);
    EXPECT_EQ(sounds, std::vector<int>{kRingClickSound});
}

} // namespace
