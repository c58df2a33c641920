// Chases and flights turned into single steps.

#include <gtest/gtest.h>

#include "ai/AIMovement.h"
#include "ai/AITestSupport.h"
#include "components/ActionNames.h"
#include "components/Equipment.h"
#include "components/Summon.h"
#include "components/Weapon.h"

namespace {

// Runs AIMovement over walks and flights that the tests queue by hand, and checks the single step
// it writes into Moveable or what it leaves in the queue. An actor is moved while its own time
// lies behind the clock, and a chase also needs its target to have been noticed lately, so most
// tests set the awareness before they call update. The step is only written down here: the
// creature itself stays on its tile until a test moves it.
class MovementTest : public AIWorld
{
  protected:
    void SetUp() override
    {
        AIWorld::SetUp();
        // New actors, whose own time most tests leave alone, count as behind a clock of 10 and so
        // are moved.
        WorldClock::instance().minute = 10.0f;
        movement = std::make_unique<AIMovement>(manager);
    }

    // Reads the step that waits to be carried out, not where the creature stands; with none
    // waiting it equals noPosition.
    Kelvane::GridPosition nextStep(int entity)
    {
        const Moveable& moveable = manager.getComponent<Moveable>(entity);
        return {moveable.x, moveable.y, moveable.z};
    }

    // Without this, the step of an earlier update would still be there and could satisfy the next
    // check.
    void clearStep(int entity)
    {
        Moveable& moveable = manager.getComponent<Moveable>(entity);
        moveable.x = moveable.y = moveable.z = -10000000;
    }

    std::unique_ptr<AIMovement> movement;
};

TEST_F(MovementTest, FleeingTriesAwayThenTurnsAsideInRingOrder)
{
    // The enemy stands west on the same row: straight east first, then turning either way.
    const std::vector<Kelvane::GridPosition> order = {{6, 5, 0}, {6, 4, 0}, {6, 6, 0}, {5, 4, 0},
                                                      {5, 6, 0}, {4, 4, 0}, {4, 6, 0}};
    // The tile (4, 5), straight towards the enemy, is not in the list: it stays open in the last
    // round, and the hare still does not take it.
    const int enemy = creature({2, 5, 0}, {"wolf"}, {});
    // Shuts the first so many tiles of the order. With 3 walls the step has to be order[3], which
    // is (5, 4); with all 7 there is none left.
    for (std::size_t blocked = 0; blocked <= order.size(); ++blocked) {
        makeLevel(16, std::vector<Kelvane::GridPosition>(order.begin(), order.begin() + blocked));
        // Made after the level, because a new level holds no layers of the creatures made before
        // it.
        const int hare = creature({5, 5, 0}, {"hare"}, {});
        const Kelvane::GridPosition step = movement->fleeStep(hare, enemy, {5, 5, 0});
        EXPECT_EQ(step, blocked < order.size() ? order[blocked] : Kelvane::noPosition) << blocked;
    }
    // All seven ways shut: it stands instead.
    const int hare = creature({5, 5, 0}, {"hare"}, {});
    // The level of the last round, with its seven walls, is still in place.
    queueOf(hare).emplace_back(ActionType::Fleeing, "Fleeing", enemy);
    movement->update(16.0f);
    ASSERT_EQ(queueOf(hare).size(), 1u);
    EXPECT_EQ(queueOf(hare).front().name, "Idle");
}

TEST_F(MovementTest, FlightEndsWithItsTimeLimit)
{
    const int enemy = creature({4, 5, 0}, {"wolf"}, {});
    const int hare = creature({5, 5, 0}, {"hare"}, {});
    Action flight(ActionType::Fleeing, "Fleeing", enemy);
    // Equal to the clock, which already counts as over.
    flight.timeLimit = 10.0f;
    queueOf(hare).push_back(flight);
    movement->update(16.0f);
    EXPECT_TRUE(queueOf(hare).empty());
    EXPECT_EQ(nextStep(hare), Kelvane::noPosition);
}

TEST_F(MovementTest, OnlyActorsBehindTheClockWithATargetAreMoved)
{
    const int wolf = creature({2, 2, 0}, {"wolf"}, {"human"});
    moveTo(player, {6, 2, 0});
    // Noticed at the very minute the clock shows, so the chase is not dropped as forgotten.
    aiOf(wolf).awareness[static_cast<std::uint32_t>(player)] = 10.0f;
    queueOf(wolf).emplace_back(ActionType::Moving, "Chasing", player);

    // Equal to the clock is not behind it, so the wolf has to wait; 9.9 further down is just
    // enough to be moved.
    manager.getComponent<Actor>(wolf).time = 10.0f;
    movement->update(16.0f);
    EXPECT_EQ(nextStep(wolf), Kelvane::noPosition) << "caught up with the clock";

    manager.getComponent<Actor>(wolf).time = 9.9f;
    movement->update(16.0f);
    EXPECT_EQ(nextStep(wolf), (Kelvane::GridPosition{3, 2, 0}));
    EXPECT_EQ(manager.getComponent<Sight>(wolf).turnDirection, 0) << "already facing +x";

    clearStep(wolf);
    queueOf(wolf).front().target = 0;
    movement->update(16.0f);
    EXPECT_EQ(nextStep(wolf), Kelvane::noPosition) << "a walk along a path is not this system's";

    // In these player states update moves nobody and returns 0. The target is put back first, so
    // that the state is the one thing holding the wolf.
    for (int state : {7, 10, 31}) {
        queueOf(wolf).front().target = player;
        manager.getComponent<Player>(player).state = state;
        EXPECT_EQ(movement->update(16.0f), 0);
        EXPECT_EQ(nextStep(wolf), Kelvane::noPosition);
    }
}

// The second walk of a plan is searched while the walker still stands where the first one starts.
TEST_F(MovementTest, AWalkToAThingSearchedFromElsewhereSetsOutFromTheWalkersTile)
{
    const int cook = creature({2, 2, 0}, {"human"}, {});
    const int pot = item({8, 2, 0});
    Action walk(ActionType::Moving, "Move", pot, {8, 2, 0});
    // A path is stored goal first, so its back, (6, 2), would be the next tile. The cook stands
    // four tiles short of it at (2, 2), so a way has to be found from there, and its first step is
    // (3, 2).
    walk.path = {{8, 2, 0}, {7, 2, 0}, {6, 2, 0}};
    queueOf(cook).push_back(walk);
    movement->update(16.0f);
    EXPECT_EQ(nextStep(cook), (Kelvane::GridPosition{3, 2, 0}));
    ASSERT_EQ(queueOf(cook).size(), 1u);
    EXPECT_EQ(queueOf(cook).front().path.front(), (Kelvane::GridPosition{8, 2, 0})) << "the same goal";

    // Walled off from the goal: the walk goes.
    makeLevel(16, {{7, 1, 0}, {7, 2, 0}, {7, 3, 0}, {8, 1, 0}, {8, 3, 0}, {9, 1, 0}, {9, 2, 0}, {9, 3, 0}});
    // The new level has no layer for the earlier pot and cook, so both are made again, the pot
    // inside a ring of eight walls.
    const int boxed = item({8, 2, 0});
    const int walker = creature({2, 2, 0}, {"human"}, {});
    // The walk keeps its old path, which again does not start beside the walker, so the way is
    // searched anew and not found.
    walk.target = boxed;
    queueOf(walker).push_back(walk);
    movement->update(16.0f);
    EXPECT_EQ(nextStep(walker), Kelvane::noPosition);
    EXPECT_TRUE(queueOf(walker).empty());
}

// An interrupted walk leaves its step behind, and a recoil may carry the creature off before its next
// walk: that walk sets out from where the creature landed, not with the step from the tile it left.
TEST_F(MovementTest, AStepGoesWithTheWalkItBelongsTo)
{
    moveTo(player, {10, 5, 0});
    const int wisp = creature({5, 5, 0}, {"wisp"}, {"human"});
    aiOf(wisp).awareness[static_cast<std::uint32_t>(player)] = 10.0f;
    queueOf(wisp).emplace_back(ActionType::Moving, "Chasing", player);
    movement->update(16.0f);
    ASSERT_EQ(nextStep(wisp), (Kelvane::GridPosition{6, 5, 0}));

    // Clearing the queue leaves the step to (6, 5) in Moveable, as an interruption would.
    queueOf(wisp).clear();
    queueOf(wisp).emplace_back(ActionType::UseAbility, "Recoil");
    // With something other than a walk in front, this update takes the stale step away. Were it
    // kept, the wisp would be sent from (3, 5) to (6, 5).
    movement->update(16.0f);
    moveTo(wisp, {3, 5, 0});
    queueOf(wisp).clear();
    queueOf(wisp).emplace_back(ActionType::Moving, "Chasing", player);
    movement->update(16.0f);
    EXPECT_EQ(nextStep(wisp), (Kelvane::GridPosition{4, 5, 0}));

    // Only a walk in front keeps its step, also while the creature waits for its time; a step up a
    // climb is a walk with no one to follow.
    const std::vector<std::pair<int, bool>> fronts = {
        {ActionType::Moving, true},    {ActionType::Fleeing, true},   {ActionType::UseAbility, false},
        {ActionType::Rotating, false}, {ActionType::Standing, false}, {-1, false}};
    const int walker = creature({8, 8, 0}, {"wisp"}, {"human"});
    // Level with the clock, so the walker is not moved and no new step is worked out: what is read
    // afterwards is the step set by hand, either kept or wiped.
    manager.getComponent<Actor>(walker).time = 10.0f;
    for (const auto& [type, kept] : fronts) {
        queueOf(walker).clear();
        // -1 stands for an empty queue.
        if (type != -1)
            queueOf(walker).emplace_back(type, "Front", type == ActionType::Fleeing ? player : 0);
        Moveable& moveable = manager.getComponent<Moveable>(walker);
        moveable.x = 9, moveable.y = 8, moveable.z = 0;
        movement->update(16.0f);
        EXPECT_EQ(nextStep(walker), (kept ? Kelvane::GridPosition{9, 8, 0} : Kelvane::noPosition)) << type;
    }
}

TEST_F(MovementTest, ChaseDropsAForgottenTargetUnlessSummoned)
{
    const int wolf = creature({2, 2, 0}, {"wolf"}, {"human"});
    moveTo(player, {6, 2, 0});
    // The wolf noticed the player at 10, so 31 minutes have passed, which is already too long for
    // a chase.
    WorldClock::instance().minute = 41.0f;
    aiOf(wolf).awareness[static_cast<std::uint32_t>(player)] = 10.0f;
    queueOf(wolf).emplace_back(ActionType::Moving, "Chasing", player);
    movement->update(16.0f);
    EXPECT_TRUE(queueOf(wolf).empty()) << "noticed 31 minutes ago";

    manager.addComponent(wolf, Summon{});
    // Emptied altogether, so the summoned wolf follows a target it has no record of noticing.
    aiOf(wolf).awareness.clear();
    queueOf(wolf).emplace_back(ActionType::Moving, "Chasing", player);
    movement->update(16.0f);
    EXPECT_EQ(nextStep(wolf), (Kelvane::GridPosition{3, 2, 0}));
}

TEST_F(MovementTest, UnreachableTargetCostsAMinuteUnlessASleepFollows)
{
    // The player walled in on three sides and the fourth a wall too, but one neighbour open
    // behind a closed ring: the search cannot end on its tile.
    std::vector<Kelvane::GridPosition> walls;
    // A wall from edge to edge at x 8 parts the wolf at x 2 from the player at x 12.
    for (int y = 0; y < 16; ++y)
        walls.push_back({8, y, 0});
    makeLevel(16, walls);
    moveTo(player, {12, 5, 0});
    placeLayer(player, {12, 5, 0}, true);
    const int wolf = creature({2, 5, 0}, {"wolf"}, {"human"});
    aiOf(wolf).awareness[static_cast<std::uint32_t>(player)] = 10.0f;
    // Behind the clock of 10, so the wolf is moved; the failed chase then takes its time from 5 to
    // 6.
    manager.getComponent<Actor>(wolf).time = 5.0f;
    queueOf(wolf).emplace_back(ActionType::Moving, "Chasing", player);
    movement->update(16.0f);
    EXPECT_TRUE(queueOf(wolf).empty());
    EXPECT_FLOAT_EQ(manager.getComponent<Actor>(wolf).time, 6.0f);

    queueOf(wolf).emplace_back(ActionType::Moving, "Chasing", player);
    queueOf(wolf).emplace_back(ActionType::Sleeping, "Sleep");
    movement->update(16.0f);
    // The chase is gone and the sleep has moved up, now with the wolf's own tile as its place. The
    // time stays at 6, so this failure cost nothing.
    ASSERT_EQ(queueOf(wolf).size(), 1u);
    EXPECT_EQ(queueOf(wolf).front().position, (Kelvane::GridPosition{2, 5, 0}));
    EXPECT_FLOAT_EQ(manager.getComponent<Actor>(wolf).time, 6.0f);
}

TEST_F(MovementTest, ArcherStopsWhenTheShotReaches)
{
    const int archer = creature({2, 5, 0}, {"elf"}, {"human"});
    moveTo(player, {6, 5, 0});
    aiOf(archer).awareness[static_cast<std::uint32_t>(player)] = 10.0f;
    const int bow = manager.createEntity();
    Weapon held;
    held.weaponType = 5;
    held.range = 4;
    manager.addComponent(bow, held);
    Equipment equipment;
    equipment.slot(EquipmentSlot::RightHand) = static_cast<std::uint32_t>(bow);
    manager.addComponent(archer, equipment);

    Action approach(ActionType::Moving, "Chasing", player);
    // Four tiles, goal first, from the player's tile back to the one beside the archer.
    approach.path = {{6, 5, 0}, {5, 5, 0}, {4, 5, 0}, {3, 5, 0}};
    queueOf(archer).push_back(approach);
    // The shot waiting behind the approach is what lets the approach end early; the bow's range of
    // 4 decides when.
    queueOf(archer).emplace_back(ActionType::Shooting, "Ranged", player);
    movement->update(16.0f);
    EXPECT_EQ(queueOf(archer).size(), 2u) << "a path of 4 needs a reach of 5";
    EXPECT_EQ(combatMusicRequests, 1);

    clearStep(archer);
    // Three tiles now, which need a reach of 4, just what the bow has, so the approach is dropped
    // and the shot comes to the front.
    queueOf(archer).front().path = {{6, 5, 0}, {5, 5, 0}, {4, 5, 0}};
    movement->update(16.0f);
    ASSERT_EQ(queueOf(archer).size(), 1u);
    EXPECT_EQ(queueOf(archer).front().type, ActionType::Shooting);
}

} // namespace
