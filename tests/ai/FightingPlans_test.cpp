// Melee, ranged and bare-handed attacks: whom they choose and what they need first.

#include <gtest/gtest.h>

#include "ai/AITestSupport.h"
#include "ai/FightingPlans.h"
#include "components/ActionNames.h"
#include "components/Equipment.h"
#include "components/Stackable.h"
#include "components/Weapon.h"

namespace {

// Three attack plans share the world's entity manager, and the name and cost passed to each
// constructor come back in the actions it makes. A test places creatures, lets know() put an enemy
// into the attacker's AI, and then reads the target and the preconditions that evaluate() returns.
// An empty precondition list means the attack can start at once, and an action of type 0 means the
// plan has nothing to offer.
class FightingTest : public AIWorld
{
  protected:
    AMelee melee{manager, "Melee", 9, {AIGoal::Attack}, 1.1f};
    ARanged ranged{manager, "Ranged", 10, {AIGoal::Attack}, 1.0f};
    AUnarmed unarmed{manager, "Unarmed", 9, {AIGoal::Attack}, 50.1f};

    // Keeps order and repeats, so a single comparison checks which goals are asked for, how many
    // and in what sequence.
    static std::vector<int> goalsOf(const Action& action)
    {
        std::vector<int> goals;
        for (const PlanGoal& goal : action.preconditions)
            goals.push_back(goal.goal);
        return goals;
    }

    // Fills two separate records: the enemy in sight now, and the minute it was last noticed.
    // Tests rely on the split, clearing the first alone to get an enemy that is known but out of
    // sight.
    void know(int viewer, int enemy, float minute)
    {
        aiOf(viewer).visibleEnemies.insert(static_cast<std::uint32_t>(enemy));
        aiOf(viewer).awareness[static_cast<std::uint32_t>(enemy)] = minute;
    }

    // The entity carries nothing but a Weapon and is in nobody's hand until the caller stores its
    // id in an equipment slot.
    int weapon(int type, int range)
    {
        const int entity = manager.createEntity();
        Weapon held;
        held.weaponType = type;
        held.range = range;
        manager.addComponent(entity, held);
        return entity;
    }
};

TEST_F(FightingTest, MeleePrefersTheWoundedNeighbour)
{
    // The two deer stand one step away on either side, so distance cannot decide between them and
    // the lowered health has to.
    const int wolf = creature({5, 5, 0}, {"wolf"}, {"deer"});
    const int wounded = creature({6, 5, 0}, {"deer"}, {});
    const int healthy = creature({4, 5, 0}, {"deer"}, {});
    manager.getComponent<Health>(wounded).current = 2.5f;
    know(wolf, wounded, 0.0f);
    know(wolf, healthy, 0.0f);
    // 5 adjacent + 2 known + 1 not hidden + 2 weak and near = 10 against 8, whatever the coin says.
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        // The choice has a random part. Four fixed seeds make the draws repeatable and show that
        // the lead of two points holds under each of them.
        Kelvane::seedRandom(seed);
        const Action bite = melee.evaluate(wolf, PlanGoal(AIGoal::Attack));
        EXPECT_EQ(bite.type, ActionType::MeleeAttacking);
        EXPECT_EQ(bite.name, "Melee");
        EXPECT_EQ(bite.target, wounded);
        EXPECT_TRUE(bite.preconditions.empty()) << "no equipment, no weapon needed";
        EXPECT_FLOAT_EQ(bite.cost, 1.1f);
    }
}

TEST_F(FightingTest, MeleeOnAFarForgottenEnemyNeedsAPathAndATrail)
{
    const int wolf = creature({5, 5, 0}, {"wolf"}, {"deer"});
    const int deer = creature({8, 5, 0}, {"deer"}, {});
    // The deer was noticed at minute 0, so the knowledge is 31 minutes old, and it stands three
    // steps off. The plan is expected to ask for the path first and the trail second.
    WorldClock::instance().minute = 31.0f;
    know(wolf, deer, 0.0f);
    const Action bite = melee.evaluate(wolf, PlanGoal(AIGoal::Attack));
    EXPECT_EQ(bite.target, deer);
    EXPECT_EQ(goalsOf(bite), (std::vector<int>{AIGoal::PathAvailable, AIGoal::Track}));
    EXPECT_EQ(bite.preconditions[0].target, deer);

    // Nobody to aim at but one it knows of out of sight: it must be seen first.
    aiOf(wolf).visibleEnemies.clear();
    // With the clock still at 31 this knowledge is one minute old, so the trail goal drops out.
    // Sight is now the sole precondition, and even the path is not asked for yet.
    aiOf(wolf).awareness[static_cast<std::uint32_t>(deer)] = 30.0f;
    const Action hunt = melee.evaluate(wolf, PlanGoal(AIGoal::Attack));
    EXPECT_EQ(hunt.target, deer);
    EXPECT_EQ(goalsOf(hunt), (std::vector<int>{AIGoal::EnemyInSight}));
}

TEST_F(FightingTest, WeaponsInHandDecideWhatMustBeWieldedOrPutAway)
{
    const int guard = creature({5, 5, 0}, {"human"}, {"orc"});
    const int orc = creature({6, 5, 0}, {"orc"}, {});
    know(guard, orc, 0.0f);
    Equipment equipment;
    const int bowRight = weapon(5, 3);
    const int bowLeft = weapon(5, 3);
    // Slots hold entity ids, and 0 means an empty hand.
    equipment.slot(EquipmentSlot::RightHand) = static_cast<std::uint32_t>(bowRight);
    equipment.slot(EquipmentSlot::LeftHand) = static_cast<std::uint32_t>(bowLeft);
    manager.addComponent(guard, equipment);

    const Action withBows = melee.evaluate(guard, PlanGoal(AIGoal::Attack));
    // Stops the test on a mismatch, because the next lines index the first precondition.
    ASSERT_EQ(goalsOf(withBows), std::vector<int>{AIGoal::ItemWielded});
    EXPECT_EQ(withBows.preconditions[0].itemType, 13);
    EXPECT_TRUE(withBows.preconditions[0].meleeOnly);

    const Action bare = unarmed.evaluate(guard, PlanGoal(AIGoal::Attack));
    // One goal for each occupied hand. The order matters to the check below, which expects the
    // right-hand weapon at index 0.
    EXPECT_EQ(goalsOf(bare), (std::vector<int>{AIGoal::ItemUnequipped, AIGoal::ItemUnequipped}));
    EXPECT_EQ(bare.preconditions[0].target, bowRight) << "right hand first";
    EXPECT_FLOAT_EQ(bare.cost, 50.1f);

    // Changes through this reference reach the equipment the plan reads, as the different answer
    // of the next evaluate() shows.
    Equipment& held = manager.getComponent<Equipment>(guard);
    held.slot(EquipmentSlot::RightHand) = 0;
    held.slot(EquipmentSlot::LeftHand) = static_cast<std::uint32_t>(weapon(1, 1));
    EXPECT_TRUE(melee.evaluate(guard, PlanGoal(AIGoal::Attack)).preconditions.empty()) << "a sword in the left";
}

TEST_F(FightingTest, RangedNeedsDistanceRangeSightAndAmmunition)
{
    const int archer = creature({5, 5, 0}, {"elf"}, {"orc"});
    Equipment equipment;
    // A range of 4 is what the distances in the table below are measured against.
    equipment.slot(EquipmentSlot::RightHand) = static_cast<std::uint32_t>(weapon(5, 4));
    const int arrows = item({0, 0, 0}, 15);
    Stackable stack;
    // The count is a placeholder, since every case sets its own before the plan is asked.
    stack.count = 0;
    manager.addComponent(arrows, stack);
    equipment.slot(EquipmentSlot::Ammo) = static_cast<std::uint32_t>(arrows);
    manager.addComponent(archer, equipment);

    struct Case
    {
        Kelvane::GridPosition at;
        int arrowCount;
        std::vector<int> goals;
    };
    // The archer stands at x = 5 with range 4. An orc at x = 8 is 3 steps away and can be shot, at
    // x = 6 it is 1 step away and too near, and at x = 12 it is 7 steps away and out of range. The
    // last row repeats the good distance with no arrows, so that ammunition alone is at issue.
    const Case cases[] = {
        {{8, 5, 0}, 5, {}},
        {{6, 5, 0}, 5, {AIGoal::KeepDistance}},
        {{12, 5, 0}, 5, {AIGoal::PositionShootingRange}},
        {{8, 5, 0}, 0, {AIGoal::ItemWielded}},
    };
    for (const Case& c : cases) {
        const int orc = creature(c.at, {"orc"}, {});
        // Drops the previous case's orc, which no longer exists, so that the new one is the sole
        // enemy in sight.
        aiOf(archer).visibleEnemies.clear();
        know(archer, orc, 0.0f);
        manager.getComponent<Stackable>(arrows).count = c.arrowCount;
        const Action shot = ranged.evaluate(archer, PlanGoal(AIGoal::Attack));
        EXPECT_EQ(shot.type, ActionType::Shooting);
        EXPECT_EQ(shot.target, orc);
        EXPECT_EQ(goalsOf(shot), c.goals) << c.at.x << " arrows " << c.arrowCount;
        // An empty quiver is expressed as an item to wield, and the goal's item type has to be
        // that of the arrows, not of the bow.
        if (c.arrowCount == 0) {
            EXPECT_EQ(shot.preconditions[0].itemType, 15);
        }
        // The map entry goes while the tile is still known. Two cases use (8, 5, 0), and a
        // leftover entry would leave the id of a destroyed orc on that tile.
        RegionMap::instance().removeEntityAt(orc, c.at);
        manager.destroyEntity(orc);
    }

    // Behind a wall and out of range: both reasons name the same goal.
    const int hidden = creature({12, 5, 0}, {"orc"}, {});
    TileLayer wall;
    wall.blocksLight = true;
    wall.blocksMovement = true;
    // The wall at x = 9 lies on the straight line from x = 5 to x = 12, while the 7 steps already
    // exceed the range of 4.
    RegionMap::instance().pushLayer(wall, {9, 5, 0});
    aiOf(archer).visibleEnemies.clear();
    know(archer, hidden, 0.0f);
    manager.getComponent<Stackable>(arrows).count = 5;
    // The repeated goal is expected as it is. Merging equal preconditions in the plan would make
    // this fail.
    EXPECT_EQ(goalsOf(ranged.evaluate(archer, PlanGoal(AIGoal::Attack))),
              (std::vector<int>{AIGoal::PositionShootingRange, AIGoal::PositionShootingRange}));
}

TEST_F(FightingTest, NoFightWithoutFighterOrEnemies)
{
    const int deer = creature({5, 5, 0}, {"deer"}, {});
    // The deer is a fighter here but has no enemies, and all three plans answer with type 0.
    EXPECT_EQ(melee.evaluate(deer, PlanGoal(AIGoal::Attack)).type, 0);
    EXPECT_EQ(unarmed.evaluate(deer, PlanGoal(AIGoal::Attack)).type, 0);
    EXPECT_EQ(ranged.evaluate(deer, PlanGoal(AIGoal::Attack)).type, 0);
    // Now the reason is the other one: a hostile entry is added, but without the Fighter component
    // melee still has to decline.
    manager.removeComponent(deer, Kelvane::componentTypeId<Fighter>);
    aiOf(deer).hostile.insert(static_cast<std::uint32_t>(player));
    EXPECT_EQ(melee.evaluate(deer, PlanGoal(AIGoal::Attack)).type, 0);
}

} // namespace
