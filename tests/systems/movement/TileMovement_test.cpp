// Tile steps, bumps and what a step does, on a real level map.

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "Kelvane/util/Random.h"
#include "MovementTestSupport.h"
#include "components/Background.h"
#include "components/Controlled.h"
#include "components/MoveAnimation.h"
#include "components/OnEnter.h"
#include "components/Temporary.h"
#include "components/Stamina.h"
#include "systems/combat/BaseAttack.h"
#include "systems/movement/InputMovement.h"
#include "systems/movement/OpenEntity.h"
#include "systems/movement/ProcessMoveAnimation.h"
#include "systems/movement/Rotation.h"
#include "systems/movement/TileMovement.h"
#include "systems/input/KeyBindings.h"
#include "Kelvane/input/InputManager.h"
#include "data/texts/MessageLog.h"

namespace {

class TileMovementTest : public MovementWorld
{
  protected:
    void SetUp() override
    {
        MovementWorld::SetUp();
        // Others act only while the clock is ahead of them.
        WorldClock::instance().minute = 100.0f;
    }

    // One frame of the systems that carry a step: the glide of the last one ends first.
    void frame()
    {
        glide.update(1000.0f);
        movement.update(16.0f);
        opening.update(16.0f);
    }

    void walk(int entity, Kelvane::GridPosition to)
    {
        actorOf(entity).actionQueue.push_back(moveAlong({to}));
    }

    void fullHealth(int entity, float value)
    {
        Health& health = manager.getComponent<Health>(entity);
        health.current = health.maximum = value;
    }

    std::vector<int> queueTypes(int entity)
    {
        std::vector<int> types;
        for (const Action& action : actorOf(entity).actionQueue)
            types.push_back(action.type);
        return types;
    }

    TileMovement movement{manager};
    ProcessMoveAnimation glide{manager};
    OpenEntity opening{manager};
};

TEST_F(TileMovementTest, BumpsTurnIntoWhatTheBlockerAllows)
{
    struct Case
    {
        const char* name;
        bool playerMoves;
        // Makes the blocker at (6, 5) for the mover; returns it.
        std::function<int(int mover)> blocker;
        int frames;
        Kelvane::GridPosition moverEnds;
        std::vector<int> queueAfter;
        const char* message;
    };
    const std::vector<Case> cases{
        {"closed door: opened, the player stays", true, [this](int) { return door({6, 5, 0}); },
         1, {5, 5, 0}, {}, "opens"},
        {"hostile creature: attacked", true,
         [this](int mover) {
             const int c = creature({6, 5, 0});
             manager.getComponent<ArtificialIntelligence>(c).hostile.insert(static_cast<std::uint32_t>(mover));
             return c;
         },
         1, {5, 5, 0}, {ActionType::MeleeAttacking}, nullptr},
        // Not struck yet, but biting: the player fights it instead of trading places with it.
        {"creature that sees the player as its enemy: attacked", true,
         [this](int mover) {
             const int c = creature({6, 5, 0});
             manager.getComponent<ArtificialIntelligence>(c).visibleEnemies.insert(static_cast<std::uint32_t>(mover));
             return c;
         },
         1, {5, 5, 0}, {ActionType::MeleeAttacking}, nullptr},
        {"idle creature in the way: waited for", false, [this](int) { return creature({6, 5, 0}); },
         1, {5, 5, 0}, {ActionType::Standing, ActionType::Moving}, nullptr},
        {"controlled creature: swapped", true,
         [this](int mover) {
             const int c = creature({6, 5, 0});
             give<Controlled>(c).controller = mover;
             return c;
         },
         1, {6, 5, 0}, {ActionType::Moving}, nullptr},
        {"friendly creature: swapped with the player", true,
         [this](int) { return creature({6, 5, 0}); }, 1, {6, 5, 0}, {ActionType::Moving}, nullptr},
        {"wall: in the way", true, [this](int) { return wall({6, 5, 0}); }, 1, {5, 5, 0}, {},
         "is in the way"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        const int mover = c.playerMoves ? makePlayer({5, 5, 0}) : creature({5, 5, 0});
        const int blocker = c.blocker(mover);
        walk(mover, {6, 5, 0});
        for (int i = 0; i < c.frames; ++i)
            frame();
        EXPECT_EQ(tileOf(mover), c.moverEnds);
        EXPECT_EQ(queueTypes(mover), c.queueAfter);
        if (c.message) {
            EXPECT_NE(lastMessage().find(c.message), std::string::npos) << lastMessage();
        }
        if (c.moverEnds != Kelvane::GridPosition{5, 5, 0}) {
            EXPECT_EQ(tileOf(blocker), (Kelvane::GridPosition{5, 5, 0})) << "the two trade places";
        }
    }
}

// Holding a walking key into a wall tries the step at every repeat, and one more may come just after the
// release; the log tells the bump once per press, however long the key stays down.
TEST_F(TileMovementTest, AHeldKeyIntoAWallIsToldOncePerPress)
{
    Kelvane::InputManager keys;
    manager.inputManager = &keys;
    InputMovement stepping{manager};
    const int walker = makePlayer({5, 5, 0});
    wall({6, 5, 0});
    const std::uint32_t forward = KeyBindings::instance().bindings.at(1).keyCode;
    auto bumps = [&] {
        return std::count_if(MessageLog::instance().lines.begin(), MessageLog::instance().lines.end(),
                             [](const Kelvane::TextLabel& line) { return line.text.find("in the way") != std::string::npos; });
    };
    // A frame as the game runs it: the systems update first, then the frame's key events come in and
    // the keys' input pass reads them. A step asked for by a press is tried in the next frame's update.
    enum class Key { Untouched, Press, Release };
    auto gameFrame = [&](Key key) {
        keys.beginFrame();
        stepping.update(50.0f);
        glide.update(1000.0f);
        movement.update(50.0f);
        if (key == Key::Press)
            keys.pressKey(forward);
        else if (key == Key::Release)
            keys.releaseKey(forward);
        stepping.input();
    };
    auto frames = [&](int count) {
        for (int n = 0; n < count; ++n)
            gameFrame(Key::Untouched);
    };
    MessageLog::instance().lines.clear();
    gameFrame(Key::Press);
    frames(10);
    gameFrame(Key::Release);
    frames(1);
    EXPECT_EQ(bumps(), 1) << "a held key asks again at every repeat: one attempt";
    gameFrame(Key::Press);
    frames(1);
    EXPECT_EQ(bumps(), 2) << "a new press is a new attempt, however soon";
    // Let go and pressed again while the last step's delay runs: the step it asks for comes once the
    // delay is over.
    gameFrame(Key::Release);
    gameFrame(Key::Press);
    frames(3);
    EXPECT_EQ(bumps(), 3) << "a press made during the delay is a new attempt";
    frames(8);
    EXPECT_EQ(bumps(), 3) << "the repeats of that press";
    // A while later, walked into by a path with no key down, it is told again.
    gameFrame(Key::Release);
    movement.update(1000.0f);
    walk(walker, {6, 5, 0});
    frames(1);
    EXPECT_EQ(bumps(), 4);
    EXPECT_EQ(tileOf(walker), (Kelvane::GridPosition{5, 5, 0}));
    manager.inputManager = nullptr;
}

// The rest key pressed while a held key's step into the wall is asked again: the refusal takes the
// rest with it, and so it is told however soon after the last bump it comes.
TEST_F(TileMovementTest, ARepeatedBumpThatTakesAnotherActionWithItIsTold)
{
    const int walker = makePlayer({5, 5, 0});
    wall({6, 5, 0});
    MessageLog& log = MessageLog::instance();
    walk(walker, {6, 5, 0});
    frame();
    const std::size_t told = log.added;
    ASSERT_NE(log.lines.back().text.find("in the way"), std::string::npos);
    walk(walker, {6, 5, 0});
    actorOf(walker).actionQueue.emplace_back(ActionType::Resting, "Rest");
    frame();
    EXPECT_TRUE(actorOf(walker).actionQueue.empty());
    EXPECT_EQ(log.added, told + 1) << "the rest went with the step, and no line said why";
    EXPECT_NE(log.lines.back().text.find("in the way"), std::string::npos);
}

TEST_F(TileMovementTest, ABumpedDoorCostsAMinuteAndLetsTheNextStepThrough)
{
    const int walker = makePlayer({5, 5, 0});
    const int gate = door({6, 5, 0});
    walk(walker, {6, 5, 0});
    frame();
    EXPECT_FLOAT_EQ(WorldClock::instance().minute, 101.0f);
    EXPECT_TRUE(manager.getComponent<Openable>(gate).open);
    EXPECT_FALSE(manager.has<Collidable>(gate));
    EXPECT_FALSE(RegionMap::instance().findLayer(gate, {6, 5, 0})->blocksMovement);
    walk(walker, {6, 5, 0});
    frame();
    EXPECT_EQ(tileOf(walker), (Kelvane::GridPosition{6, 5, 0}));
}

TEST_F(TileMovementTest, AStrongRaceBreaksAtWhatBlocksItAndPaysForItAWeakOneIsStoppedAndTold)
{
    struct Case
    {
        const char* race;
        int strength;
        bool strikes;
    };
    for (const Case& c : {Case{"t_ogre", 10, true}, Case{"t_gnome", 0, false}}) {
        SCOPED_TRACE(c.race);
        restart();
        addPassive(std::string(c.race) + "_might",
                   {passiveProperty(static_cast<PassivePropertyKind>(19), EffectValue::ofInt(c.strength))});
        addRace(c.race, {}, {std::string(c.race) + "_might"});
        const int walker = makePlayer({5, 5, 0});
        makeMember(walker, c.race);
        fullHealth(walker, 50.0f);
        const int crate = wall({6, 5, 0});
        give<Health>(crate);
        fullHealth(crate, 100.0f);
        walk(walker, {6, 5, 0});
        frame();
        EXPECT_EQ(tileOf(walker), (Kelvane::GridPosition{5, 5, 0}));
        EXPECT_EQ(manager.getComponent<Health>(crate).current < 100.0f, c.strikes);
        EXPECT_FLOAT_EQ(manager.getComponent<Health>(walker).current, c.strikes ? 45.0f : 50.0f);
        EXPECT_EQ(lastMessage().find("strikes") != std::string::npos, c.strikes) << lastMessage();
        EXPECT_EQ(lastMessage().find("in the way") != std::string::npos, !c.strikes)
            << "a weak race is stopped and told so, as at any blocker";
    }
}

TEST_F(TileMovementTest, ACreatureThatWillNotMoveIsWaitedForThreeTimesThenSwapped)
{
    const int mover = creature({5, 5, 0});
    const int idle = creature({6, 5, 0});
    walk(mover, {6, 5, 0});
    for (int bump = 1; bump <= 3; ++bump) {
        frame();
        ASSERT_EQ(queueTypes(mover), (std::vector<int>{ActionType::Standing, ActionType::Moving})) << bump;
        EXPECT_EQ(manager.getComponent<ArtificialIntelligence>(mover).bumpCount, bump);
        // The idling system's part: the wait is over.
        actorOf(mover).actionQueue.pop_front();
    }
    frame();
    EXPECT_EQ(tileOf(mover), (Kelvane::GridPosition{6, 5, 0}));
    EXPECT_EQ(tileOf(idle), (Kelvane::GridPosition{5, 5, 0}));
    EXPECT_EQ(manager.getComponent<ArtificialIntelligence>(mover).bumpCount, 0);
}

// The mind picks each tile of a flight in its turn, before this system's; a flight that came to the
// front after that turn (the action before it ended in between) is not a fault to clear.
TEST_F(TileMovementTest, AFlightWhoseNextTileIsNotPickedYetWaitsForIt)
{
    const int chaser = creature({3, 5, 0});
    const int runner = creature({5, 5, 0});
    actorOf(runner).actionQueue.emplace_back(ActionType::Fleeing, "Fleeing", chaser);
    LogCapture errors("errors.log");
    frame();
    EXPECT_EQ(errors.text(), "");
    EXPECT_EQ(queueTypes(runner), (std::vector<int>{ActionType::Fleeing}));
    EXPECT_EQ(tileOf(runner), (Kelvane::GridPosition{5, 5, 0}));
    // The mind's next turn picks the tile away from the chaser.
    manager.getComponent<Moveable>(runner).setGrid({6, 5, 0});
    frame();
    EXPECT_EQ(tileOf(runner), (Kelvane::GridPosition{6, 5, 0}));
    EXPECT_EQ(errors.text(), "");
}

TEST_F(TileMovementTest, AnExhaustedPlayerIsToldSoUnlessRestingHelps)
{
    struct Case
    {
        float fatigue;
        std::vector<int> queueAfter;
        bool told;
    };
    for (const Case& c : {Case{100.0f, {}, true}, Case{50.0f, {ActionType::Resting, ActionType::Moving}, false}}) {
        restart();
        const int walker = makePlayer({5, 5, 0});
        Stamina& stamina = give<Stamina>(walker);
        stamina.stamina = stamina.maxStamina = 100.0f;
        stamina.fatigue = c.fatigue;
        walk(walker, {6, 5, 0});
        frame();
        EXPECT_EQ(tileOf(walker), (Kelvane::GridPosition{5, 5, 0}));
        EXPECT_EQ(queueTypes(walker), c.queueAfter) << c.fatigue;
        EXPECT_EQ(lastMessage() == messageText(58), c.told) << c.fatigue;
    }
}

// A step by key keeps the walker's facing, and turning passes over a walker that keeps it. Given up
// for want of stamina, the step must not keep it: a turn asked for next would never end, and the
// player, never idle again, would be told every frame that it is too tired.
TEST_F(TileMovementTest, AStepGivenUpForWantOfStaminaLeavesTheWalkerFreeToTurn)
{
    Rotation turning{manager};
    const int walker = makePlayer({5, 5, 0});
    Stamina& stamina = give<Stamina>(walker);
    stamina.stamina = stamina.maxStamina = stamina.fatigue = 100.0f;
    sightOf(walker).keepFacing = true;
    walk(walker, {6, 5, 0});
    frame();
    EXPECT_FALSE(sightOf(walker).keepFacing);

    sightOf(walker).facing = sightOf(walker).desiredFacing = glm::ivec2(1, 0);
    actorOf(walker).actionQueue.emplace_back(ActionType::Rotating, "Rotate", 0,
                                             Kelvane::GridPosition{5, 6, 0});
    for (int update = 0; update < 20 && !actorOf(walker).actionQueue.empty(); ++update) {
        turning.update(50.0f);
        frame();
    }
    EXPECT_TRUE(actorOf(walker).actionQueue.empty());
    EXPECT_EQ(sightOf(walker).facing, glm::ivec2(0, 1));
}

// A blow that breaks off a walk paused for breath takes the step it was about to make with it: the
// next walk goes where it leads, not first onto the tile the old one was heading for.
TEST_F(TileMovementTest, AWalkBrokenOffByABlowLeavesNoStepBehind)
{
    const int walker = makePlayer({5, 5, 0});
    Stamina& stamina = give<Stamina>(walker);
    stamina.maxStamina = 100.0f;
    stamina.stamina = 99.9f;
    stamina.fatigue = 50.0f;
    walk(walker, {6, 5, 0});
    frame();
    ASSERT_EQ(queueTypes(walker), (std::vector<int>{ActionType::Resting, ActionType::Moving}));

    BaseAttack::wakeDefender(manager, walker, actorOf(walker), 0);
    ASSERT_TRUE(actorOf(walker).actionQueue.empty());
    stamina.stamina = 0.0f;
    walk(walker, {4, 5, 0});
    frame();
    EXPECT_EQ(tileOf(walker), (Kelvane::GridPosition{4, 5, 0}));
}

TEST_F(TileMovementTest, StepsGoOneTileAcrossOrStraightUpOrDown)
{
    RegionMap::instance().pushLayer(floorLayer(), {5, 5, 1});
    const int climber = creature({5, 5, 0});
    walk(climber, {5, 5, 1});
    frame();
    EXPECT_EQ(tileOf(climber), (Kelvane::GridPosition{5, 5, 1}));
    EXPECT_FLOAT_EQ(actorOf(climber).time, 1.0f);

    const int jumper = creature({8, 8, 0});
    walk(jumper, {10, 8, 0});
    frame();
    EXPECT_EQ(tileOf(jumper), (Kelvane::GridPosition{8, 8, 0}));
    EXPECT_TRUE(actorOf(jumper).actionQueue.empty()) << "a step of two tiles drops the walk";

    // One step, then the spent walk goes the next frame.
    const int walker = creature({3, 3, 0});
    walk(walker, {3, 4, 0});
    frame();
    EXPECT_EQ(tileOf(walker), (Kelvane::GridPosition{3, 4, 0}));
    EXPECT_EQ(queueTypes(walker), (std::vector<int>{ActionType::Moving}));
    frame();
    EXPECT_TRUE(actorOf(walker).actionQueue.empty());
}

// A click while a step is still pending (the walker was turning) makes a walk from that step's tile,
// so the step is not the walk's first tile.
TEST_F(TileMovementTest, AWalkMadeFromAPendingStepIsWalkedWholeAfterIt)
{
    const int walker = makePlayer({5, 5, 0});
    manager.getComponent<Moveable>(walker).setGrid({6, 5, 0});
    actorOf(walker).actionQueue.push_back(moveAlong({{9, 6, 0}, {8, 6, 0}, {7, 6, 0}}));
    LogCapture errors("errors.log");
    std::vector<Kelvane::GridPosition> walked;
    for (int i = 0; i < 5; ++i) {
        frame();
        walked.push_back(tileOf(walker));
    }
    EXPECT_EQ(walked, (std::vector<Kelvane::GridPosition>{
                          {6, 5, 0}, {7, 6, 0}, {8, 6, 0}, {9, 6, 0}, {9, 6, 0}}));
    EXPECT_TRUE(actorOf(walker).actionQueue.empty());
    EXPECT_EQ(errors.text(), "");
}

// A later walk of a plan is searched before the walks ahead of it are made, from where they start.
TEST_F(TileMovementTest, AWalkSearchedFromAnotherTileIsWalkedFromTheWalkersOwn)
{
    const int boxed = creature({2, 12, 0});
    for (const Kelvane::GridPosition& at : std::vector<Kelvane::GridPosition>{
             {11, 11, 0}, {12, 11, 0}, {13, 11, 0}, {11, 12, 0}, {13, 12, 0}, {11, 13, 0}, {12, 13, 0}, {13, 13, 0}})
        wall(at);
    // The walkable areas, as the game keeps them for every level.
    LocalMap& level = *RegionMap::instance().levelAt(0);
    level.changed = true;
    level.computeAreas(manager);

    const int walker = creature({5, 5, 0});
    walk(walker, {9, 9, 0});
    actorOf(walker).actionQueue.front().path = {{9, 9, 0}, {8, 9, 0}, {7, 9, 0}};
    LogCapture errors("errors.log");
    for (int i = 0; i < 6; ++i)
        frame();
    EXPECT_EQ(tileOf(walker), (Kelvane::GridPosition{9, 9, 0}));
    EXPECT_TRUE(actorOf(walker).actionQueue.empty());
    EXPECT_EQ(errors.text(), "");

    // A single step planned from a tile the walker has left since is walked to as well.
    walk(walker, {5, 9, 0});
    for (int i = 0; i < 6; ++i)
        frame();
    EXPECT_EQ(tileOf(walker), (Kelvane::GridPosition{5, 9, 0}));
    EXPECT_TRUE(actorOf(walker).actionQueue.empty());
    EXPECT_EQ(errors.text(), "");

    // No way to the goal: the walk is dropped where the walker stands.
    walk(boxed, {12, 12, 0});
    actorOf(boxed).actionQueue.front().path = {{12, 12, 0}, {11, 12, 0}, {10, 12, 0}};
    frame();
    EXPECT_EQ(tileOf(boxed), (Kelvane::GridPosition{2, 12, 0}));
    EXPECT_TRUE(actorOf(boxed).actionQueue.empty());
    EXPECT_EQ(errors.text(), "");
}

TEST_F(TileMovementTest, AWalkerWhoseTileLostItStandsOnTheMapAgainAndTheFaultIsInTheErrorLog)
{
    const int walker = creature({3, 3, 0});
    RegionMap::instance().removeEntityEverywhere(walker);
    LogCapture errors("errors.log");
    walk(walker, {3, 4, 0});
    frame();
    EXPECT_EQ(tileOf(walker), (Kelvane::GridPosition{3, 4, 0}));
    const LayerStack& stack = RegionMap::instance().tileAt({3, 4, 0});
    EXPECT_TRUE(std::any_of(stack.begin(), stack.end(), [&](const TileLayer& layer) { return layer.entityId == walker; }));
    EXPECT_NE(errors.text().find("lost its local tile"), std::string::npos) << errors.text();
}

// A layer of the walker's own left on the tile ahead once had it wait for itself and then swap with
// itself, losing its step and all its actions.
TEST_F(TileMovementTest, AWalkerMeetingItsOwnLeftoverLayerIsPutRightAndWalksOn)
{
    const int walker = creature({3, 3, 0});
    RegionMap::instance().pushLayer(makeTileEntry(manager, walker), {3, 4, 0});
    walk(walker, {3, 4, 0});
    walk(walker, {3, 5, 0});
    LogCapture errors("errors.log");
    frame();
    EXPECT_EQ(tileOf(walker), (Kelvane::GridPosition{3, 4, 0}));
    // The walk beyond is still there to be walked.
    EXPECT_FALSE(actorOf(walker).actionQueue.empty());
    const auto layersOf = [&](Kelvane::GridPosition at) {
        const LayerStack& stack = RegionMap::instance().tileAt(at);
        return std::count_if(stack.begin(), stack.end(), [&](const TileLayer& layer) { return layer.entityId == walker; });
    };
    EXPECT_EQ(layersOf({3, 3, 0}), 0);
    EXPECT_EQ(layersOf({3, 4, 0}), 1);
    EXPECT_NE(errors.text().find("left a layer"), std::string::npos) << errors.text();
    EXPECT_EQ(errors.text().find("Invalid moveTo"), std::string::npos) << errors.text();
}

TEST_F(TileMovementTest, OnlyThePlayerSpendsTheClockAndLeavesAtTheEdge)
{
    Kelvane::GridPosition left = Kelvane::noPosition;
    movement.leaveRegionToWorldMap = [&left](int x, int y) {
        left = {x, y, 0};
        return true;
    };
    const int walker = makePlayer({1, 5, 0});
    const int other = creature({8, 8, 0});
    walk(other, {8, 9, 0});
    walk(walker, {0, 5, 0});
    frame();
    EXPECT_EQ(left, (Kelvane::GridPosition{0, 5, 0}));
    EXPECT_FLOAT_EQ(WorldClock::instance().minute, 101.0f);
    EXPECT_EQ(tileOf(other), (Kelvane::GridPosition{8, 9, 0})) << "it walked on its own time";
}

// A creature that sets out through a connector walks to its far end as a one-tile walk; one that
// leads nowhere is given up, and one no longer a connector is left in the queue for its owner.
TEST_F(TileMovementTest, ACreaturesJourneyThroughAConnectorBecomesAStepToItsFarEnd)
{
    enum class Far { Beside, Unset, NotAConnector, Elsewhere };
    struct Case
    {
        const char* name;
        Far far;
        Kelvane::GridPosition tile;
        std::vector<int> queue;
    };
    const Case cases[] = {
        {"far end beside", Far::Beside, {6, 5, 0}, {}},
        {"far end never set", Far::Unset, {5, 5, 0}, {}},
        {"no longer a connector", Far::NotAConnector, {5, 5, 0}, {ActionType::MapConnectorTravel}},
        // The walk there stopped short: no leap to the far end.
        {"stairs standing elsewhere", Far::Elsewhere, {5, 5, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        WorldClock::instance().minute = 100.0f;
        const int traveller = creature({5, 5, 0});
        const int stairs = spawn();
        if (c.far != Far::NotAConnector)
            give<MapConnector>(stairs).target = c.far == Far::Beside      ? Kelvane::GridPosition{6, 5, 0}
                                                : c.far == Far::Elsewhere ? Kelvane::GridPosition{9, 18, 1}
                                                                          : Kelvane::noPosition;
        if (c.far == Far::Elsewhere) {
            give(stairs, Position2D({9, 18, 0}, 0));
            place(stairs, {9, 18, 0}, false);
        }
        actorOf(traveller).actionQueue.emplace_back(ActionType::MapConnectorTravel, "", stairs);
        LogCapture errors("errors.log");
        // The second frame retires the walk its step finished.
        frame();
        frame();
        EXPECT_EQ(tileOf(traveller), c.tile);
        EXPECT_EQ(queueTypes(traveller), c.queue);
        EXPECT_EQ(errors.text(), "") << "no step too far";
    }
}

// Others step only once the clock is a whole step time ahead of them, however often they are asked
// before, and the first frame after it has moved on lets them go.
TEST_F(TileMovementTest, ACreatureBehindItsStepTimeWaitsUntilTheClockMovesOn)
{
    const int walker = creature({5, 5, 0});
    actorOf(walker).time = 99.9f;
    walk(walker, {6, 5, 0});
    for (int ask = 0; ask < 3; ++ask) {
        frame();
        ASSERT_EQ(tileOf(walker), (Kelvane::GridPosition{5, 5, 0})) << ask;
    }
    const float step = movement.stepTime(walker);
    ASSERT_GT(step, 0.1f);
    WorldClock::instance().minute = 99.9f + step;
    frame();
    EXPECT_EQ(tileOf(walker), (Kelvane::GridPosition{6, 5, 0}));
    EXPECT_FLOAT_EQ(actorOf(walker).time, 99.9f + step);
}

TEST_F(TileMovementTest, StepNoiseCarriesFifteenTiles)
{
    struct Case
    {
        Kelvane::GridPosition hearer;
        bool hears;
    };
    for (const Case& c : {Case{{2, 10, 0}, true}, Case{{1, 10, 0}, false}, Case{{2, 10, 1}, false}}) {
        restart();
        // Wider than the usual level, so that sixteen tiles fit.
        RegionMap::instance().setLevelMap(LocalMap({20, 20}), {0, 0, 0});
        for (int y = 8; y <= 10; ++y)
            RegionMap::instance().pushLayer(floorLayer(), {17, y, 0});
        const int walker = makePlayer({17, 9, 0});
        const int gravel = spawn();
        Background loud;
        loud.noise = 3;
        loud.noiseIntensity = 1000;
        give(gravel, loud);
        place(gravel, {17, 10, 0}, false);
        const int hearer = spawn();
        give<Actor>(hearer);
        give<ArtificialIntelligence>(hearer);
        give(hearer, Position2D(c.hearer, 0));
        walk(walker, {17, 10, 0});
        frame();
        ASSERT_EQ(tileOf(walker), (Kelvane::GridPosition{17, 10, 0}));
        EXPECT_EQ(manager.getComponent<ArtificialIntelligence>(hearer).awareness.count(
                      static_cast<std::uint32_t>(walker)),
                  c.hears ? 1u : 0u)
            << c.hearer.x << "," << c.hearer.z;
    }
}

TEST_F(TileMovementTest, AnOwnAlarmDoesNotAlarmItsOwnerAndAnotherOwnerComesToLook)
{
    const int walker = makePlayer({5, 5, 0});
    const int guard = creature({10, 10, 0});
    for (int owner : {walker, guard}) {
        const int chest = spawn();
        Ownership ownership;
        ownership.owner = owner;
        ownership.alarm = true;
        give(chest, ownership);
        place(chest, {6, 5, 0}, false);
    }
    actorOf(walker).actionQueue.emplace_back(ActionType::Resting, "Rest");
    actorOf(walker).actionQueue.push_front(moveAlong({{6, 5, 0}}));
    frame();
    EXPECT_EQ(tileOf(walker), (Kelvane::GridPosition{6, 5, 0}));
    EXPECT_EQ(queueTypes(walker), (std::vector<int>{ActionType::Moving, ActionType::Resting}))
        << "the player's own chest stays quiet";
    ASSERT_FALSE(actorOf(guard).actionQueue.empty());
    EXPECT_EQ(actorOf(guard).actionQueue.front().position, (Kelvane::GridPosition{6, 5, 0}));
}

TEST_F(TileMovementTest, ATilesTriggersTeleportWarnOrVanishUnlessAFloorCoversThem)
{
    const int walker = makePlayer({2, 2, 0});
    const int other = creature({9, 9, 0});
    const auto trigger = [this](Kelvane::GridPosition tile, bool warning, bool temporary, bool playerOnly) {
        const int entity = spawn();
        OnEnter onEnter;
        onEnter.teleportTarget = {1, 1, 0};
        onEnter.teleportWarning = warning;
        onEnter.onlyPlayerTriggers = playerOnly;
        give(entity, onEnter);
        if (temporary)
            give<Temporary>(entity);
        place(entity, tile, false);
        return entity;
    };
    const int warned = trigger({4, 4, 0}, true, false, false);
    EXPECT_EQ(movement.triggerOnEnter(walker, {4, 4, 0}), Kelvane::noPosition);
    EXPECT_EQ(manager.getComponent<Player>(walker).state, PlayerState::ConfirmOnEnter);
    EXPECT_EQ(manager.getComponent<Player>(walker).interactionTarget, warned);
    EXPECT_EQ(movement.triggerOnEnter(other, {4, 4, 0}), (Kelvane::GridPosition{1, 1, 0}))
        << "only the player is asked first";

    const int spent = trigger({6, 6, 0}, false, true, true);
    movement.triggerOnEnter(other, {6, 6, 0});
    EXPECT_FALSE(manager.has<OnEnter>(spent));
    EXPECT_FALSE(onTile(spent, {6, 6, 0}));

    trigger({7, 7, 0}, false, false, false);
    const int floor = spawn();
    give<Background>(floor);
    place(floor, {7, 7, 0}, false);
    EXPECT_EQ(movement.triggerOnEnter(walker, {7, 7, 0}), Kelvane::noPosition) << "a floor laid over it";
}

// Everyone walks to a random neighbour whenever idle; positions hashed after every run.
std::uint64_t walkCrowd(TileMovementTest& world, std::function<void()> frame,
                        std::function<int(Kelvane::GridPosition)> makeCreature, Manager& manager)
{
    Kelvane::seedRandom(77);
    std::vector<int> crowd;
    for (int i = 0; i < 50; ++i)
        crowd.push_back(makeCreature({1 + i % 14, 1 + (i / 14) * 3, 0}));
    for (int update = 0; update < 500; ++update) {
        for (int entity : crowd) {
            auto& queue = manager.getComponent<Actor>(entity).actionQueue;
            if (!queue.empty() && queue.front().type != ActionType::Moving)
                queue.pop_front();
            if (!queue.empty())
                continue;
            const Kelvane::GridPosition at = manager.getComponent<Position2D>(entity).grid();
            const glm::ivec2 step = TileDirections::eight2D[static_cast<std::size_t>(Kelvane::randomInt(0, 7))];
            const Kelvane::GridPosition to{std::clamp(at.x + step.x, 1, 14), std::clamp(at.y + step.y, 1, 14), 0};
            if (to != at) {
                Action move(ActionType::Moving, "Move", 0, to);
                move.path = {to};
                queue.push_back(move);
            }
        }
        WorldClock::instance().minute += 0.5f;
        frame();
    }
    const auto walked = std::count_if(crowd.begin(), crowd.end(),
                                      [&manager](int entity) { return manager.getComponent<Actor>(entity).time > 20.0f; });
    EXPECT_GT(walked, 40) << "the crowd has to walk for the hash to mean anything";
    std::uint64_t hash = 1469598103934665603ull;
    for (int entity : crowd) {
        const Kelvane::GridPosition at = manager.getComponent<Position2D>(entity).grid();
        for (int v : {at.x, at.y, at.z})
            hash = (hash ^ static_cast<std::uint64_t>(v + 1000)) * 1099511628211ull;
    }
    (void)world;
    return hash;
}

TEST_F(TileMovementTest, ACrowdWalksTheSameWayTwiceFromOneSeed)
{
    Rotation rotation{manager};
    const auto runFrame = [&] {
        rotation.update(16.0f);
        glide.update(16.0f);
        movement.update(16.0f);
    };
    const auto make = [this](Kelvane::GridPosition tile) { return creature(tile); };
    const std::uint64_t first = walkCrowd(*this, runFrame, make, manager);
    restart();
    WorldClock::instance().minute = 100.0f;
    Rotation again{manager};
    TileMovement movementAgain{manager};
    ProcessMoveAnimation glideAgain{manager};
    const auto runAgain = [&] {
        again.update(16.0f);
        glideAgain.update(16.0f);
        movementAgain.update(16.0f);
    };
    EXPECT_EQ(walkCrowd(*this, runAgain, make, manager), first);
    // Nobody ends on another's tile.
    std::set<std::tuple<int, int>> tiles;
    for (int entity : manager.view<Actor, Position2D>()) {
        const Kelvane::GridPosition at = tileOf(entity);
        EXPECT_TRUE(tiles.insert({at.x, at.y}).second) << entity;
    }
}

} // namespace
