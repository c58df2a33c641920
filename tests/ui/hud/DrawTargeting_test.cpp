/*
 * Checks how the player's pointer turns into walks, blows, orders and ability targets, and how the
 * tile marker is drawn along the way. Without a chosen ability, input() keeps a path to the
 * hovered tile and a left click turns it into queued actions for the player or for an ordered
 * companion. With a chosen ability the player's state is 2, and drawWorld() previews the targets
 * and takes the confirming click. A confirmed aim is handed over through AbilityUser: usedSlot,
 * targetEntity and targetPositions are filled, selectedSlot goes back to -1 and the state to 0.
 * The map, the marker and the messages are shared objects, so tests set and restore what they rely
 * on.
 */
#include <algorithm>
#include <random>
#include <set>

#include <SDL2/SDL_keycode.h>

#include "Kelvane/map/GridShapes.h"
#include "components/AbilityUser.h"
#include "components/AbilityAnimation.h"
#include "components/ActionNames.h"
#include "components/Equipment.h"
#include "components/Item.h"
#include "components/LightSource.h"
#include "components/Moveable.h"
#include "components/Name.h"
#include "components/Sight.h"
#include "components/Weapon.h"
#include "components/Stamina.h"
#include "systems/actions/PlayerActionInput.h"
#include "systems/animation/AbilityAnimationProcessor.h"
#include "systems/combat/Throw.h"
#include "systems/movement/ProcessMoveAnimation.h"
#include "systems/movement/Rotation.h"
#include "systems/movement/TileMovement.h"
#include "ui/hud/DrawTargeting.h"
#include "core/drawing/HighlightMarker.h"
#include "ui/hud/HudTestSupport.h"

namespace {

// The left and right mouse buttons in SDL's numbering. They go through the same pressKey() as
// keyboard codes such as SDLK_ESCAPE.
constexpr std::uint32_t kLeft = 1;
constexpr std::uint32_t kRight = 3;

// The id is the key under which the last use is remembered, and the name is what the messages
// print. The target number chooses the way of aiming and the range is its reach in tiles.
Ability ability(int target, int range, std::vector<AbilityEffect> effects = {})
{
    Ability made;
    made.id = "spark";
    made.name = "Spark";
    made.target = target;
    made.range = range;
    made.effects = std::move(effects);
    return made;
}

AbilityEffect effect(EffectKind kind, int value) { return {kind, EffectValue::ofInt(value)}; }

std::vector<std::string> namesOf(const std::deque<Action>& queue)
{
    std::vector<std::string> names;
    for (const Action& action : queue)
        names.push_back(action.name);
    return names;
}

class DrawTargetingTest : public HudTest
{
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        manager.addComponent(player, Moveable{});
        manager.addComponent(player, Sight{});
        manager.addComponent(player, AbilityUser{});
        marker = HighlightMarker::instance();
        for (int sheet : {10, 52})
            assets.tileSheets[sheet] = Kelvane::TileSheet(namedTexture(hudSheet(sheet), 64, 64), 4, 4);
        // The list is only ever made longer, so texts already loaded survive and the highest index
        // used here, 346, is sure to exist.
        messages.messages.resize(std::max<std::size_t>(messages.messages.size(), 400));
        messages.messages[30].text = "{} too close";
        messages.messages[187].text = "requirements unmet";
        messages.messages[273].text = "{} not ready";
        messages.messages[346].text = "{} needs ground";
        messages.messages[88].text = "Too far away.";
    }
    void TearDown() override
    {
        HighlightMarker::instance() = marker;
        for (int sheet : {10, 52})
            assets.tileSheets.erase(sheet);
        messages.abilityRequirements = savedRequirements;
        HudTest::TearDown();
    }

    Player& state() { return manager.getComponent<Player>(player); }
    AbilityUser& user() { return manager.getComponent<AbilityUser>(player); }
    std::deque<Action>& queue() { return manager.getComponent<Actor>(player).actionQueue; }

    // A creature that hates the player and that the player has already picked out with a first click.
    int foe(Kelvane::GridPosition at)
    {
        const int entity = addCreature(at, 30.0f, 30.0f);
        // Hostility is kept in the creature's own set as unsigned entity numbers, hence the cast.
        manager.getComponent<ArtificialIntelligence>(entity).hostile.insert(static_cast<std::uint32_t>(player));
        // With the foe already picked out, a single click in a test counts as the one that
        // attacks.
        state().aimEntity = entity;
        return entity;
    }

    void chooseAbility(const Ability& chosen)
    {
        // The slot holds an index into abilities, so slot 0 points at the one ability in the list.
        // State 2 must go with a selected slot: a selection found in state 0 is dropped.
        user().abilities = {chosen};
        user().slots[0] = 0;
        user().selectedSlot = 0;
        state().state = 2;
    }

    void click(std::uint32_t button)
    {
        input = Kelvane::InputManager{};
        input.pressKey(button);
    }

    void frame(DrawTargeting& targeting)
    {
        // The order follows the game's frame: input() may call the aim off, and only then does
        // drawWorld() preview it or take the confirming click.
        targeting.input();
        targeting.drawWorld(renderer, camera);
    }

    std::string lastMessage() const
    {
        const auto& lines = MessageLog::instance().lines;
        return lines.empty() ? std::string() : lines.back().text;
    }

    // Both copies are made while the fixture is being built, before a test can touch the shared
    // marker or the requirement texts.
    HighlightMarker marker = HighlightMarker::instance();
    const std::map<int, std::string> savedRequirements = MessageDatabase::instance().abilityRequirements;
};

TEST_F(DrawTargetingTest, TheMarkerCellFollowsItsBrightness)
{
    // The two cells climb at different brightness: 0.16 already gives area cell 2 but still marker
    // cell 1. Past the top both stay on their last cell, 8 and 3. The marker goes from cell 2 at
    // 0.2 to cell 6 at 0.25.
    const struct
    {
        float alpha;
        int cell;
        int area;
    } cases[] = {{0.0f, 0, 0},   {0.1f, 0, 0},  {0.12f, 1, 1}, {0.16f, 1, 2}, {0.2f, 2, 3},
                 {0.25f, 6, 3},  {0.31f, 7, 3}, {0.4f, 8, 3},  {0.5f, 8, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(HighlightMarker::markerCell(c.alpha), c.cell) << c.alpha;
        EXPECT_EQ(HighlightMarker::areaCell(c.alpha), c.area) << c.alpha;
    }
}

TEST_F(DrawTargetingTest, TheMarkerFadesInAfterEveryMoveAndRestsAtItsCeiling)
{
    HighlightMarker& m = HighlightMarker::instance();
    m.emphasised = false;
    m.position = {1, 1, 0};
    m.alpha = 0.3f;
    m.update(manager, 16.0f, {1, 1, 1});
    // The 16 ms of the frame in which the marker moves are not counted, so the brightness is
    // exactly 0.
    EXPECT_EQ(m.alpha, 0.0f) << "a change of level alone is a move";
    m.update(manager, 100.0f, {1, 1, 1});
    // Brightness grows by 0.001 per ms. After 100 ms it is 0.1, and 150 ms more would make 0.25
    // but stop at the plain ceiling of 0.2.
    EXPECT_NEAR(m.alpha, 0.1f, 1e-6);
    m.update(manager, 150.0f, {1, 1, 1});
    EXPECT_EQ(m.alpha, 0.2f);
    // Emphasis lifts the ceiling to 0.4: from 0.2 the two steps would reach 0.45 and are held
    // there.
    m.emphasised = true;
    m.update(manager, 100.0f, {1, 1, 1});
    m.update(manager, 150.0f, {1, 1, 1});
    EXPECT_EQ(m.alpha, 0.4f);
    m.emphasised = false;
    m.update(manager, 500.0f, {1, 1, 1});
    // When the emphasis ends the brightness falls straight back to the lower ceiling, even though
    // time has gone on.
    EXPECT_EQ(m.alpha, 0.2f);
}

TEST_F(DrawTargetingTest, ThePartnersPortraitBorderStepsEvery100Ms)
{
    HighlightMarker& m = HighlightMarker::instance();
    const int partner = addCreature({12, 10, 0}, 10.0f, 10.0f);
    manager.addComponent(partner, Name{});
    state().highlightedEntity = partner;
    m.borderTimer = 0.0f;
    m.tickBorder(manager, 1650.0f); // 16 cells of the 4 x 4 test sheet
    // 1650 ms are 16 steps of 100 ms, which lead once round the 16 cells back to 0; the remaining
    // 50 ms stay in the timer.
    EXPECT_EQ(manager.getComponent<Glyph>(partner).highlight, 0);
    EXPECT_FLOAT_EQ(m.borderTimer, 50.0f);
    m.tickBorder(manager, 260.0f);
    // The 50 ms left over and the new 260 make 310, which is three steps.
    EXPECT_EQ(manager.getComponent<Glyph>(partner).highlight, 3);
    // With nobody highlighted the timer is reset, so the next partner starts with a full first
    // step.
    state().highlightedEntity = 0;
    m.tickBorder(manager, 100.0f);
    EXPECT_EQ(m.borderTimer, 0.0f);
}

// The throw line and the tile an action key chooses are shown by the same pulsing marker.
TEST_F(DrawTargetingTest, TheThrowLineAndTheChosenTileDrawThroughTheMarker)
{
    const int stone = manager.createEntity();
    manager.addComponent(stone, Name{});
    manager.addComponent(stone, Position2D({10, 10, 0}, 0));
    manager.getComponent<Stamina>(player).stamina = 10.0f;
    // Drawing the throw line depends on a queued throw whose target is the object to be thrown.
    queue().emplace_back(ActionType::Throwing, "Throw", stone);
    map.mouseTile = {13, 10, 0};
    Throw throwing(manager);
    input = Kelvane::InputManager{};
    throwing.drawWorld(renderer, camera);
    ASSERT_FALSE(throwing.aimLine.empty());
    // The line runs along one row of the map, so the x of a quad is enough to name its tile; tiles
    // are 32 pixels wide.
    std::set<float> drawn;
    std::set<float> aimed;
    for (const Kelvane::QueuedQuad& quad : quadsIn(hudSheet(10), 0.0f, 10.0f))
        drawn.insert(quad.destination.x());
    for (const Kelvane::GridPosition& at : throwing.aimLine)
        aimed.insert(static_cast<float>(at.x * 32));
    EXPECT_EQ(drawn, aimed);

    // The throw is taken off the queue and the old quads are dropped, so that the single quad
    // found below can only come from the action key's marker.
    queue().clear();
    renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
    state().state = 20;
    InputActions actions(manager);
    actions.drawWorld(renderer, camera);
    const auto chosen = quadsIn(hudSheet(10), 0.0f, 10.0f);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen.front().destination.x(), 13 * 32.0f);
    EXPECT_EQ(chosen.front().color, assets.invalidBorderColor) << "nothing to drag there";
}

TEST_F(DrawTargetingTest, AClickQueuesTheWalkAndTheDeedTheTileOffers)
{
    Weapon bow;
    bow.weaponType = 5;
    bow.range = 6;
    // The bow row must stay last: the equipment it gives the player is not taken off again and
    // would turn the blows of later rows into shots.
    const struct
    {
        const char* what;
        Kelvane::GridPosition goal;
        bool foe;
        bool bow;
        std::vector<std::string> queued;
    } cases[] = {
        {"an adjacent tile turns first", {11, 11, 0}, false, false, {"Rotate", "Move"}},
        {"an adjacent foe is stepped at", {9, 10, 0}, true, false, {"Move", "Rotate", "Melee"}},
        {"a far foe is walked up to", {14, 10, 0}, true, false, {"Move", "Melee"}},
        {"a bow shoots from here", {10, 14, 0}, true, true, {"Ranged"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        queue().clear();
        if (c.bow) {
            const int item = manager.createEntity();
            manager.addComponent(item, bow);
            manager.addComponent(item, Name{});
            Equipment equipment;
            equipment.slot(EquipmentSlot::RightHand) = static_cast<std::uint32_t>(item);
            manager.addComponent(player, equipment);
        }
        // Picking the foe out beforehand makes the click below attack; rows without a foe simply
        // click on free ground.
        const int target = c.foe ? foe(c.goal) : 0;
        DrawTargeting targeting(manager);
        map.mouseTile = c.goal;
        click(kLeft);
        targeting.input();
        EXPECT_EQ(namesOf(queue()), c.queued);
        EXPECT_FALSE(input.isKeyPressed(kLeft)) << "the click is used up";
        if (c.foe && !queue().empty()) {
            EXPECT_EQ(queue().back().target, target);
        }
        if (c.queued.size() == 2 && c.queued.front() == "Move") {
            const Action& walk = queue().front();
            // Paths are stored goal first, so the walk's position is the front of its path.
            EXPECT_EQ(walk.position, walk.path.front());
            EXPECT_EQ(std::max(std::abs(walk.position.x - c.goal.x), std::abs(walk.position.y - c.goal.y)), 1)
                << "the walk ends beside the foe";
        }
        if (c.queued.front() == "Move" && c.queued.size() == 3) {
            EXPECT_EQ(queue().front().position, c.goal) << "one step onto the foe's tile starts the blow";
        }
    }
}

TEST_F(DrawTargetingTest, TheHoverPathIsSearchedOnlyWhenSomethingChanged)
{
    DrawTargeting targeting(manager);
    int searches = 0;
    // The search is replaced by one that counts its calls and then asks the map as usual, so the
    // paths stay real while repeated work becomes visible.
    targeting.findPath = [&](Manager& m, const Kelvane::GridPosition& from, const Kelvane::GridPosition& to) {
        ++searches;
        return RegionMap::instance().findPath(m, from, to, 10000, false, true, octileDistance, true);
    };
    map.mouseTile = {15, 12, 0};
    targeting.input();
    targeting.input();
    EXPECT_EQ(searches, 1);
    ASSERT_FALSE(targeting.path.empty());
    EXPECT_EQ(targeting.path.front(), map.mouseTile);
    map.mouseTile = {11, 11, 0};
    targeting.input();
    EXPECT_EQ(searches, 1) << "a neighbour needs no search";
    EXPECT_EQ(targeting.path, Kelvane::PositionList{map.mouseTile});
    // Going back to the earlier tile searches again, because only the latest path is kept.
    map.mouseTile = {15, 12, 0};
    targeting.input();
    EXPECT_EQ(searches, 2);
    // The flag forces one new search although neither the pointer nor the walker has moved. It is
    // cleared by that search, so the second call adds nothing.
    state().pathDirty = true;
    targeting.input();
    targeting.input();
    EXPECT_EQ(searches, 3);
    EXPECT_FALSE(state().pathDirty);
    // The pointer is one level up, so the path is just the tile with the same x and y on the
    // walker's own level.
    map.mouseTile = {15, 12, 1};
    targeting.input();
    EXPECT_EQ(searches, 3) << "another level is not searched";
    EXPECT_EQ(targeting.path, Kelvane::PositionList{Kelvane::GridPosition(15, 12, 0)});
}

// The pointer kept on one creature while the player walks up to it: the camera follows the player,
// so the hovered tile stays the same, but a click must still walk from where the player now stands.
TEST_F(DrawTargetingTest, AWalkerThatMovedGetsAPathFromItsNewTile)
{
    const int target = foe({16, 10, 0});
    DrawTargeting targeting(manager);
    map.mouseTile = {16, 10, 0};
    targeting.input();
    ASSERT_FALSE(targeting.path.empty());
    // The back of the path is the first step, here the tile next to the player's start at (10,
    // 10).
    EXPECT_EQ(targeting.path.back(), (Kelvane::GridPosition{11, 10, 0}));

    // Only the position component changes, not the hovered tile, so the walker's own tile must be
    // among the things that make a path out of date.
    manager.getComponent<Position2D>(player) = Position2D({13, 10, 0}, 0);
    click(kLeft);
    targeting.input();
    ASSERT_EQ(namesOf(queue()), (std::vector<std::string>{"Move", "Melee"}));
    EXPECT_EQ(queue().front().path.back(), (Kelvane::GridPosition{14, 10, 0})) << "the first step is beside the player";
    // The foe stands at (16, 10) and the walk stops one tile short of it, leaving the last step to
    // the blow.
    EXPECT_EQ(queue().front().path.front(), (Kelvane::GridPosition{15, 10, 0}));
    EXPECT_EQ(queue().back().target, target);
}

// What the path shows, a click walks: frame by frame as the game screen runs them (the frame begins, the
// world updates, then the input is read), the player ends on the clicked tile, also when the click
// came while a creature's blocking animation held the game.
TEST_F(DrawTargetingTest, AClickedWayIsWalkedToItsEnd)
{
    // Puts a named object on the map. Whether it stops a walker depends on its layer's
    // blocksMovement, so the same helper makes walls and campfires.
    const auto thing = [this](Kelvane::GridPosition at, const char* name, bool blocks) {
        const int entity = manager.createEntity();
        manager.addComponent(entity, Position2D(at, 0));
        manager.addComponent(entity, Name("t_thing", name, "", "", ""));
        TileLayer layer;
        layer.entityId = entity;
        layer.name = "floor";
        layer.visible = true;
        layer.blocksMovement = blocks;
        map.pushLayer(layer, at);
        return entity;
    };
    // In the first row both straight steps toward the goal are walled off, which leaves the
    // diagonal from (10, 10) to (11, 11). In the second the fire at (11, 10) lies in the gap
    // between two walls and does not block.
    const struct
    {
        const char* what;
        std::vector<Kelvane::GridPosition> walls;
        std::vector<Kelvane::GridPosition> fires;
        bool duringAnimation;
        Kelvane::GridPosition goal;
    } cases[] = {
        {"a first step between two walls", {{11, 10, 0}, {10, 11, 0}}, {}, false, {11, 15, 0}},
        {"over a campfire between walls", {{11, 9, 0}, {11, 11, 0}}, {{11, 10, 0}}, false, {14, 10, 0}},
        {"clicked while an animation plays", {}, {}, true, {14, 13, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The player's place is recorded twice, as a layer on the map and in Position2D, and both
        // must be put back to (10, 10) or the next walk would start from two different tiles.
        map.removeEntityEverywhere(player);
        manager.getComponent<Position2D>(player) = Position2D({10, 10, 0}, 0);
        TileLayer own;
        own.entityId = player;
        own.name = "creature";
        own.visible = true;
        map.pushLayer(own, {10, 10, 0});
        std::vector<int> placed;
        for (const Kelvane::GridPosition& wall : c.walls)
            placed.push_back(thing(wall, "Wall", true));
        for (const Kelvane::GridPosition& fire : c.fires) {
            placed.push_back(thing(fire, "Campfire", false));
            manager.addComponent(placed.back(), LightSource{});
        }
        queue().clear();
        input = Kelvane::InputManager{};
        DrawTargeting targeting(manager);
        AbilityAnimationProcessor animations(manager, map);
        Rotation turning(manager);
        TileMovement walking(manager);
        ProcessMoveAnimation gliding(manager);
        // The updates run before the input is read, so a click can start to move the player in the
        // following frame at the earliest.
        const auto frame = [&](bool clicking) {
            input.beginFrame();
            animations.update(16.0f);
            turning.update(16.0f);
            walking.update(16.0f);
            gliding.update(16.0f);
            if (clicking) {
                // The button is pressed and let go before input() looks, as happens with a quick
                // click, and the click must count all the same.
                input.pressKey(kLeft);
                input.releaseKey(kLeft);
            }
            targeting.input();
        };
        if (c.duringAnimation) {
            AbilityAnimation spell;
            spell.blocking = true;
            // At 16 ms a frame, 300 ms last about 19 frames, so the click in the second frame
            // falls well inside the animation.
            spell.totalDuration = 300.0f;
            manager.animationQueue.push_back(spell);
        }
        map.mouseTile = c.goal;
        // One frame without a click lets the hover path form first, since the click is meant to
        // follow the path already shown.
        frame(false);
        ASSERT_FALSE(targeting.path.empty());
        ASSERT_EQ(targeting.path.front(), c.goal) << "the path is drawn";
        frame(true);
        // The limit of 600 frames, 9.6 seconds of game time, makes a walk that never arrives fail
        // the check below and not hang the test.
        for (int i = 0; i < 600 && manager.getComponent<Position2D>(player).grid() != c.goal; ++i)
            frame(false);
        EXPECT_EQ(manager.getComponent<Position2D>(player).grid(), c.goal) << lastMessage();
        manager.animationQueue.clear();
        for (int entity : placed) {
            // The layers must leave the map before the entity is destroyed, or the map would go on
            // holding the number of an entity that no longer exists.
            map.removeEntityEverywhere(entity);
            manager.destroyEntity(entity);
        }
    }
}

TEST_F(DrawTargetingTest, AnOrderedEntityTakesTheClickAndControlReturnsToThePlayer)
{
    const int follower = addCreature({20, 20, 0}, 10.0f, 10.0f);
    // Moveable is what lets the follower receive a path; the entity in the next test goes without
    // it.
    manager.addComponent(follower, Moveable{});
    state().orderedEntity = follower;
    state().lastOrderTime = clock.minute - 0.5f;
    DrawTargeting targeting(manager);
    map.mouseTile = {24, 20, 0};
    click(kLeft);
    targeting.input();
    EXPECT_FALSE(manager.getComponent<Actor>(follower).actionQueue.empty());
    EXPECT_TRUE(queue().empty());
    EXPECT_EQ(state().orderedEntity, 0);
    // The order itself is carried out; only the time stamp is left alone when the last order is
    // half a minute old.
    EXPECT_FLOAT_EQ(state().lastOrderTime, clock.minute - 0.5f) << "less than a minute since the last order";
}

TEST_F(DrawTargetingTest, AnOrderedEntityThatCannotWalkGetsNoPathEvenWhenARefreshIsAsked)
{
    const int post = manager.createEntity();
    // This entity can hold a queue of actions but has neither Moveable nor a position, so there is
    // no start for a path and no walk to queue.
    manager.addComponent(post, Actor{});
    state().orderedEntity = post;
    state().pathDirty = true;
    DrawTargeting targeting(manager);
    map.mouseTile = {14, 10, 0};
    click(kLeft);
    targeting.input();
    EXPECT_TRUE(targeting.path.empty());
    EXPECT_TRUE(manager.getComponent<Actor>(post).actionQueue.empty());
    // The request is cleared even though no path could be found, so it does not come back in every
    // later frame.
    EXPECT_FALSE(state().pathDirty);
}

TEST_F(DrawTargetingTest, RotateHeldTurnsOnlyAndRightClickClearsTheQueue)
{
    DrawTargeting targeting(manager);
    map.mouseTile = {10, 14, 0};
    input = Kelvane::InputManager{};
    // Both keys are pressed by hand because click() starts from an empty input and would let go of
    // the rotate key.
    input.pressKey(SDLK_LALT);
    input.pressKey(kLeft);
    targeting.input();
    EXPECT_EQ(namesOf(queue()), std::vector<std::string>{"Rotate"});
    // The turn is aimed at the neighbouring tile in the direction of the pointer, one step from
    // (10, 10) toward (10, 14), and not at the hovered tile.
    EXPECT_EQ(queue().front().position, Kelvane::GridPosition(10, 11, 0));
    manager.getComponent<Sight>(player).desiredFacing = {0, 1};
    queue().clear();
    targeting.input();
    EXPECT_TRUE(queue().empty()) << "already turning that way";

    queue().emplace_back(ActionType::Moving, "Move");
    click(kRight);
    targeting.input();
    EXPECT_TRUE(queue().empty());
}

TEST_F(DrawTargetingTest, AClickOnACreatureInRangeHandsTheAbilityOver)
{
    const int wolf = addCreature({13, 10, 0}, 30.0f, 30.0f);
    // The wolf is three tiles away and the reach is five, so the click below is within range.
    chooseAbility(ability(14, 5));
    DrawTargeting targeting(manager);
    map.mouseTile = {13, 10, 0};
    frame(targeting);
    EXPECT_EQ(user().usedSlot, -1) << "nothing happens before the click";
    EXPECT_EQ(state().state, 2);

    click(kLeft);
    frame(targeting);
    // Slot 0 moves from selectedSlot to usedSlot, which together with the target fields is all
    // that the aiming hands on.
    EXPECT_EQ(user().usedSlot, 0);
    EXPECT_EQ(user().selectedSlot, -1);
    EXPECT_EQ(user().targetEntity, wolf);
    EXPECT_EQ(user().targetPositions, Kelvane::PositionList{Kelvane::GridPosition(13, 10, 0)});
    EXPECT_EQ(state().state, 0);
}

// A creature in sight beyond the ability's reach is named too far, not missing; the aiming goes on.
TEST_F(DrawTargetingTest, AClickOnACreatureBeyondTheReachSaysItIsTooFar)
{
    addCreature({13, 10, 0}, 30.0f, 30.0f);
    chooseAbility(ability(14, 1));
    DrawTargeting targeting(manager);
    map.mouseTile = {13, 10, 0};
    click(kLeft);
    frame(targeting);
    EXPECT_EQ(lastMessage(), "Too far away.");
    EXPECT_EQ(user().usedSlot, -1);
    // State 2 stays, so the player can pick a nearer creature without choosing the ability again.
    EXPECT_EQ(state().state, 2);
}

TEST_F(DrawTargetingTest, RightClickCallsTheAimingOff)
{
    chooseAbility(ability(14, 5));
    DrawTargeting targeting(manager);
    click(kRight);
    frame(targeting);
    EXPECT_EQ(state().state, 0);
    EXPECT_EQ(user().selectedSlot, -1);
    EXPECT_EQ(user().usedSlot, -1);
    // The click is used up, so the same press cannot also clear the queue or open something else.
    EXPECT_FALSE(input.isKeyPressed(kRight));
}

// The cancel key calls the aiming off too, and takes the key, so the exit menu does not open over it.
TEST_F(DrawTargetingTest, TheCancelKeyCallsTheAimingOffAndKeepsTheKey)
{
    chooseAbility(ability(14, 5));
    DrawTargeting targeting(manager);
    click(SDLK_ESCAPE);
    frame(targeting);
    EXPECT_EQ(state().state, 0);
    EXPECT_EQ(user().selectedSlot, -1);
    EXPECT_FALSE(input.isKeyPressed(SDLK_ESCAPE));
}

// Another screen that took the state over and gave it back leaves no choice behind: the next press of
// the slot's key chooses it again instead of silently letting it go.
TEST_F(DrawTargetingTest, AChoiceLeftBehindByAnotherScreenIsDropped)
{
    chooseAbility(ability(14, 5));
    // The state is free again while slot 0 is still selected, which is just what another screen
    // would leave behind.
    state().state = 0;
    DrawTargeting targeting(manager);
    frame(targeting);
    EXPECT_EQ(user().selectedSlot, -1);
    EXPECT_EQ(state().state, 0);
}

TEST_F(DrawTargetingTest, AimingIsRefusedWhileCoolingDownOrWithoutTheRightWeapon)
{
    Ability slow = ability(14, 5);
    slow.cooldown = 10.0f;
    chooseAbility(slow);
    // Last used 2 minutes ago with a cooldown of 10, so 8 minutes are still to wait.
    user().lastUse["spark"] = clock.minute - 2.0f;
    DrawTargeting targeting(manager);
    frame(targeting);
    EXPECT_EQ(lastMessage(), "Spark not ready");
    EXPECT_EQ(state().state, 0);

    // Empty hands: the refusal names what the ability wants in them.
    messages.messages.resize(std::max<std::size_t>(messages.messages.size(), 801));
    messages.messages[799].text = "{} wants {}";
    messages.messages[800].text = "{} wants one of {}";
    messages.abilityRequirements = {{1, "An axe"}, {2, "A sword"}, {3, "A mace"}, {7, "A shield"}};
    // What is always required is checked first: in the second row both missing things are listed
    // and the choice is not mentioned. The choice is named once the first list is met. The
    // requirement texts begin with a capital and are lowered to fit inside the sentence.
    const struct
    {
        std::vector<int> always;
        std::vector<int> oneOf;
        std::string told;
    } cases[] = {
        {{2}, {}, "Spark wants a sword"},
        {{2, 7}, {1}, "Spark wants a sword, a shield"},
        // Empty hands are an improvised weapon's: only the choice is wanting.
        {{8}, {1, 3}, "Spark wants one of an axe, a mace"},
    };
    for (const auto& [always, oneOf, told] : cases) {
        Ability bladed = ability(14, 5);
        bladed.requireAlways = always;
        bladed.requireOneOf = oneOf;
        // Each refusal drops the selection and the state, so the ability has to be chosen anew for
        // every row.
        chooseAbility(bladed);
        frame(targeting);
        EXPECT_EQ(lastMessage(), told);
        EXPECT_EQ(user().selectedSlot, -1);
        EXPECT_EQ(state().state, 0);
    }
}

TEST_F(DrawTargetingTest, EachTargetTypeHandsOverItsOwnTargets)
{
    const Kelvane::GridPosition caster{10, 10, 0};
    // Directions start from the caster at (10, 10). The line of reach 3 covers the next three
    // tiles without the caster's own. The single tile with reach 2 is pulled back from (15, 10) to
    // 10 + 2 = 12. The horizontal line has its middle there too and extends one tile to each side
    // across the direction of aim.
    const struct
    {
        const char* what;
        Ability chosen;
        Kelvane::GridPosition hovered;
        bool click;
        int usedSlot;
        // Compared as a list, so the order counts as well: the square goes column by column, with
        // y rising inside each column.
        std::vector<Kelvane::GridPosition> targets;
    } cases[] = {
        {"self at once", ability(5, 1), {14, 10, 0}, false, 0, {caster}},
        {"an item never", ability(3, 4), {14, 10, 0}, true, -1, {}},
        {"a line", ability(6, 3), {14, 10, 0}, true, 0, {{11, 10, 0}, {12, 10, 0}, {13, 10, 0}}},
        {"a line waits for the click", ability(6, 3), {14, 10, 0}, false, -1, {}},
        {"a square around the tile",
         ability(9, 5, {effect(EffectKind::AoeShape, 3), effect(EffectKind::AoeRange, 1)}),
         {12, 12, 0},
         true,
         0,
         {{11, 11, 0}, {11, 12, 0}, {11, 13, 0}, {12, 11, 0}, {12, 12, 0}, {12, 13, 0}, {13, 11, 0}, {13, 12, 0},
          {13, 13, 0}}},
        {"a tile beyond reach is sought on the farthest tile toward it", ability(2, 2), {15, 10, 0}, true, 0,
         {{12, 10, 0}}},
        {"a horizontal line",
         ability(17, 2, {effect(EffectKind::AoeRange, 1)}),
         {14, 10, 0},
         true,
         0,
         {{12, 11, 0}, {12, 10, 0}, {12, 9, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A clean component makes usedSlot start at -1 again; otherwise a hit from an earlier row
        // would pass as one from this row.
        user() = AbilityUser{};
        chooseAbility(c.chosen);
        map.mouseTile = c.hovered;
        DrawTargeting targeting(manager);
        if (c.click)
            click(kLeft);
        else
            input = Kelvane::InputManager{};
        // drawWorld() alone is called here, which shows that the confirming click is taken there
        // and not in input().
        targeting.drawWorld(renderer, camera);
        EXPECT_EQ(user().usedSlot, c.usedSlot);
        if (c.usedSlot == 0) {
            EXPECT_EQ(user().targetPositions, c.targets);
        }
    }
}

TEST_F(DrawTargetingTest, ATileTargetOnATileThatCannotBeEnteredIsRefused)
{
    TileLayer wall = floorLayer();
    wall.blocksMovement = true;
    // The wall is only two tiles off and the reach is four, so the barred tile is the sole reason
    // to refuse.
    map.pushLayer(wall, {11, 12, 0});
    chooseAbility(ability(2, 4));
    map.mouseTile = {11, 12, 0};
    DrawTargeting targeting(manager);
    click(kLeft);
    targeting.drawWorld(renderer, camera);
    EXPECT_EQ(user().usedSlot, -1);
    EXPECT_EQ(state().state, 2) << "the aim goes on";
    EXPECT_EQ(lastMessage(), "Spark needs ground");
    EXPECT_FALSE(input.isKeyPressed(kLeft));
}

TEST_F(DrawTargetingTest, ARandomTargetIsOneTileOfTheArea)
{
    // This kind of aim needs no click: the first draw settles it. The square reaches two tiles
    // each way, so x and y may lie between 8 and 12.
    chooseAbility(ability(18, 5, {effect(EffectKind::AoeShape, 3), effect(EffectKind::AoeRange, 2)}));
    DrawTargeting targeting(manager);
    targeting.drawWorld(renderer, camera);
    ASSERT_EQ(user().usedSlot, 0);
    ASSERT_EQ(user().targetPositions.size(), 1u);
    const Kelvane::GridPosition chosen = user().targetPositions.front();
    EXPECT_LE(std::abs(chosen.x - 10), 2);
    EXPECT_LE(std::abs(chosen.y - 10), 2);
    // With no creature chosen, the caster itself is entered as the target entity.
    EXPECT_EQ(user().targetEntity, player);
}

// What a disc or a ring covers, worked out the slow way.
Kelvane::PositionList oracleArea(Manager& manager, int shape, const Kelvane::GridPosition& centre, int reach,
                                 int breakBits)
{
    RegionMap& map = RegionMap::instance();
    // Bit 1 ends a ray at a tile that blocks the line, bit 2 at one that is blocked for movement.
    // Bit 4 only changes what bit 2 counts as blocked, so on its own it ends nothing.
    auto ends = [&](const Kelvane::GridPosition& at) {
        return ((breakBits & 1) && map.blocksLine(at)) ||
               ((breakBits & 2) && map.isBlocked(manager, at, (breakBits & 4) != 0, true));
    };
    Kelvane::PositionList area;
    // Keeps the order in which tiles are first met, because the result is compared with the drawn
    // area as a list.
    auto addOnce = [&](const Kelvane::GridPosition& at) {
        if (std::find(area.begin(), area.end(), at) == area.end())
            area.push_back(at);
    };
    // Shape 1 fills a disc and shape 4 takes only its rim, both with a radius one less than the
    // reach: reach 2 means radius 1.
    const Kelvane::PositionList ring = shape == 1 ? Kelvane::discPositions(centre, reach - 1)
                                                  : Kelvane::circlePositions(centre, reach - 1);
    for (const Kelvane::GridPosition& g : ring) {
        if (shape == 4 && g == centre)
            continue;
        // A rim tile is taken by itself without a ray from the centre, so walls in between do not
        // shadow it. A disc tile is reached along a line that can be cut short.
        const Kelvane::PositionList ray = shape == 4 ? Kelvane::PositionList{g}
                                          : g == centre ? Kelvane::PositionList{}
                                                        : Kelvane::linePositions(centre, g, reach);
        for (const Kelvane::GridPosition& at : ray) {
            // The tile is added before the check, so the obstacle itself is covered and only what
            // lies behind it is left out.
            addOnce(at);
            if (ends(at))
                break;
        }
    }
    // The centre has an empty ray of its own, so it is added at the end if no other ray has
    // brought it in.
    if (shape == 1)
        addOnce(centre);
    return area;
}

// A cone whose rays stop at blocked tiles stops at a creature too when its break bits count creatures
// (bit 4), as an area does: the wolf's own tile is reached, the tiles behind it are not. Without bit 4
// the rays pass the wolf.
TEST_F(DrawTargetingTest, AConesRaysStopAtACreatureOnlyWhenItsBreakCountsCreatures)
{
    const int wolf = addCreature({12, 10, 0}, 30.0f, 30.0f);
    // The wolf must bar its tile, because the rays ask whether a tile is blocked and not whether
    // somebody stands there.
    map.findLayer(wolf, {12, 10, 0})->blocksMovement = true;
    map.mouseTile = {15, 10, 0};
    // 6 is bit 2 together with bit 4: with both set the ray ends on the wolf at (12, 10), with bit
    // 2 alone it goes on to (14, 10).
    for (const int bits : {2, 6}) {
        SCOPED_TRACE(bits);
        user() = AbilityUser{};
        const Ability cone = ability(10, 5, {effect(EffectKind::AoeBreak, bits)});
        chooseAbility(cone);
        DrawTargeting targeting(manager);
        const Kelvane::PositionList reached = targeting.previewCone(renderer, camera, cone, {10, 10, 0}, {15, 10, 0}, 5);
        const auto has = [&](Kelvane::GridPosition at) {
            return std::find(reached.begin(), reached.end(), at) != reached.end();
        };
        EXPECT_TRUE(has({12, 10, 0}));
        EXPECT_EQ(has({14, 10, 0}), bits == 2);
    }
}

TEST_F(DrawTargetingTest, DiscsAndRingsMatchASlowCountOnRandomMaps)
{
    // The standard fixes the engine's numbers for a given seed, and plain remainders are used in
    // place of library distributions, so a failing map comes out the same on every platform.
    std::mt19937_64 engine(2024);
    for (int round = 0; round < 6; ++round) {
        for (int x = 0; x < kHudSide; ++x)
            for (int y = 0; y < kHudSide; ++y) {
                LayerStack& stack = map.levelAt(0)->tiles[x][y];
                // Only the bottom layer stays, which removes the walls of the round before. About
                // one tile in five then gets a new wall, and about half of those also block light.
                stack.resize(1);
                if (engine() % 5 == 0) {
                    TileLayer wall = floorLayer();
                    wall.name = "wall";
                    wall.blocksMovement = true;
                    wall.blocksLight = engine() % 2 == 0;
                    stack.push_back(wall);
                }
            }
        for (int shape : {1, 4}) {
            // The rounds go through reaches 2 to 7 and break bits 0, 1, 2, 3, 0, 1, so growing
            // areas meet each mix of the two ways to stop a ray.
            const int reach = 2 + round;
            const int bits = round % 4;
            chooseAbility(ability(9, 30, {effect(EffectKind::AoeShape, shape), effect(EffectKind::AoeRange, reach),
                                          effect(EffectKind::AoeBreak, bits)}));
            DrawTargeting targeting(manager);
            const Kelvane::GridPosition centre{30, 30, 0};
            const Kelvane::PositionList area = targeting.previewArea(renderer, camera, centre, user(), {28, 30, 0}, false);
            EXPECT_EQ(area, oracleArea(manager, shape, centre, reach, bits)) << "shape " << shape << " round " << round;
            // The disc includes its centre and the ring leaves it out, whatever walls stand
            // around.
            EXPECT_EQ(std::find(area.begin(), area.end(), centre) != area.end(), shape == 1);
        }
    }
}

TEST_F(DrawTargetingTest, AnAreaBeyondTheAbilitysReachIsEmptyAndAClickOnItCancels)
{
    // The pointer is ten tiles away and the reach is two. Unlike a click on a creature too far
    // off, which lets the aim go on, this one ends it.
    chooseAbility(ability(9, 2, {effect(EffectKind::AoeShape, 3), effect(EffectKind::AoeRange, 1)}));
    map.mouseTile = {20, 10, 0};
    DrawTargeting targeting(manager);
    click(kLeft);
    targeting.drawWorld(renderer, camera);
    EXPECT_EQ(user().usedSlot, -1);
    EXPECT_EQ(user().selectedSlot, -1);
    EXPECT_EQ(state().state, 0);
    EXPECT_EQ(lastMessage(), "Too far away.");
}

TEST_F(DrawTargetingTest, AChargeCarriesTheCasterAlongTheLine)
{
    chooseAbility(ability(14, 4, {effect(EffectKind::Charge, 1)}));
    const int wolf = addCreature({13, 10, 0}, 30.0f, 30.0f);
    DrawTargeting targeting(manager);
    // confirmAbility() is called directly, so the target entity that a click would have set must
    // be given by hand.
    user().targetEntity = wolf;
    targeting.confirmAbility(player, {10, 10, 0}, {{13, 10, 0}}, false);
    // The player's layer is still found on the starting tile, marked as moving, at the moment the
    // ability is handed over.
    EXPECT_TRUE(map.findLayer(player, {10, 10, 0})->moving);
    EXPECT_EQ(user().usedSlot, 0);
    EXPECT_EQ(state().state, 0);
}

TEST_F(DrawTargetingTest, ThePlayersAimingStateIsNotSaved)
{
    // The texts are taken before the fields are changed. Every field below then gets a value other
    // than the one it had, so a field that was written out would make the second text differ.
    const std::string playerText = manager.getComponent<Player>(player).serialize();
    const std::string userText = user().serialize();
    state().orderedEntity = 7;
    state().menuTarget = {3, 4, 0};
    state().pathDirty = true;
    state().lastOrderTime = 55.0f;
    user().usedSlot = 2;
    user().targetEntity = 9;
    user().targetPositions = {{1, 2, 0}};
    EXPECT_EQ(manager.getComponent<Player>(player).serialize(), playerText);
    EXPECT_EQ(user().serialize(), userText);
}

} // namespace
