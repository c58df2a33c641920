// Whole turns in a small settlement: militia walk the border of their barracks by day, a hare runs
// from a wolf, and a bandit with empty hands takes up its best sword before it strikes.

#include <gtest/gtest.h>

#include "ai/AITestSupport.h"
#include "ai/EscapePlans.h"
#include "ai/PursuitPlans.h"
#include "ai/StandInWalker.h"
#include "components/Crafter.h"
#include "components/Equipment.h"
#include "components/Member.h"
#include "components/Value.h"
#include "components/Weapon.h"
#include "core/DayNight.h"
#include "data/entities/EntityTemplates.h"
#include "data/history/BuildingRegistry.h"
#include "systems/items/Equip.h"

namespace {

// Plays three scenes in which the planner chooses creatures' actions and the tests read the action
// queues, positions and health that result. The fixture builds an open level with the player in
// one corner, and its helpers create guards and swords. The patrol and hare scenes let StandInTurn
// pass the minutes and sample the state after each wait. The bandit scene runs sight, planning,
// equipping and attack by hand in that order, so the queue can be checked between steps. The
// building registry and the random generators outlive a test, so they are emptied or seeded around
// each one.
constexpr unsigned kBarracks = 1;

class MilitiaSceneTest : public AIWorld
{
  protected:
    // Both generators are shared, so each test seeds them again; otherwise a scene's outcome would
    // depend on which tests ran before it. The player ends at (2, 2), beside the bandit's tile (1,
    // 2) and far from the barracks.
    void SetUp() override
    {
        AIWorld::SetUp();
        EntityTemplates::instance().start();
        APatrol::random().seed(1);
        // A creature that has not noticed its enemy yet wanders; earlier scenes must not choose where.
        AWander::random().seed(1);
        makeLevel(40, {});
        moveTo(player, {2, 2, 0});
    }

    void TearDown() override
    {
        BuildingRegistry& registry = BuildingRegistry::instance();
        {
            // The inner scope gives the write lock back before the base class tears down its
            // world.
            WorldWriteLock guard(registry.lock);
            registry.instances.clear();
        }
        AIWorld::TearDown();
    }

    // The behaviour set is replaced, not extended, so a guard has behaviour 5 alone. The workplace
    // ties it to the barracks record, which the test must put into the registry itself.
    int militia(const Kelvane::GridPosition& at)
    {
        const int guard = creature(at, {"human"}, {});
        aiOf(guard).behaviors = {5};
        Member member;
        member.company = 1;
        member.workplace = kBarracks;
        manager.addComponent(guard, member);
        manager.addComponent(guard, Crafter{});
        return guard;
    }

    // The owner must already have Equipment with a free backpack slot, because the blade's id
    // overwrites the first 0 found there. Swords made here differ only in price, so the price
    // alone can decide which is best.
    int sword(int owner, int value)
    {
        const int blade = manager.createEntity();
        manager.addComponent(blade, Name("sword", "sword", "", "", ""));
        manager.addComponent(blade, Item(13, 0));
        Weapon weapon;
        weapon.weaponType = 1;
        weapon.range = 1;
        weapon.damage = {WeaponDamage{4, 6, 0}};
        manager.addComponent(blade, weapon);
        Value price;
        price.price = value;
        manager.addComponent(blade, price);
        auto& backpack = manager.getComponent<Equipment>(owner).backpack;
        *std::find(backpack.begin(), backpack.end(), 0u) = static_cast<std::uint32_t>(blade);
        return blade;
    }

    // A diagonal step counts as one: from (16, 20) to (23, 22) the distance is max(7, 2) = 7.
    static int chebyshev(const Kelvane::GridPosition& a, const Kelvane::GridPosition& b)
    {
        return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
    }
};

TEST_F(MilitiaSceneTest, MilitiaWalkTheBorderOfTheirBarracksByDay)
{
    BuildingInstance barracks;
    barracks.id = kBarracks;
    barracks.region = 0;
    barracks.position = {20, 20, 0};
    barracks.footprint = BuildingMapRect(20, 20, 6, 6);
    {
        BuildingRegistry& registry = BuildingRegistry::instance();
        WorldWriteLock guard(registry.lock);
        registry.instances[kBarracks] = barracks;
    }
    // Both guards start outside the footprint, so any visit to the border has to be walked.
    const int guards[] = {militia({5, 30, 0}), militia({34, 6, 0})};
    ASSERT_TRUE(isDay(WorldClock::instance()));

    StandInTurn turn(manager);
    std::map<int, int> borderVisits;
    for (int minute = 0; minute < 80; ++minute) {
        turn.wait(player);
        for (int guard : guards) {
            const Kelvane::GridPosition at = manager.getComponent<Position2D>(guard).grid();
            // The footprint includes both ends, 20 to 26 on each axis. (20, 23) is on the border,
            // (23, 23) is inside but not on it, and (20, 30) shares its x but is outside.
            const bool inside = at.x >= 20 && at.x <= 26 && at.y >= 20 && at.y <= 26;
            if (inside && (at.x == 20 || at.x == 26 || at.y == 20 || at.y == 26))
                ++borderVisits[guard];
            // A queue may be empty between two plans, so only a queue that holds something is
            // checked.
            const auto& queue = queueOf(guard);
            if (!queue.empty()) {
                EXPECT_EQ(queue.front().name, "Patrol") << "nothing but the round by day";
            }
        }
    }
    for (int guard : guards)
        EXPECT_GE(borderVisits[guard], 2) << "guard " << guard << " reached the border again and again";
}

TEST_F(MilitiaSceneTest, AHareRunsFromAWolf)
{
    const int hare = creature({20, 20, 0}, {"hare"}, {"wolf"});
    aiOf(hare).behaviors = {0};
    const int wolf = creature({16, 20, 0}, {"wolf"}, {"hare"});
    // The wolf only watches, so the distance shows the hare's flight alone.
    manager.removeComponent(wolf, Kelvane::componentTypeId<Moveable>);
    StandInTurn turn(manager);
    bool fled = false;
    for (int minute = 0; minute < 6; ++minute) {
        turn.wait(player);
        const auto& queue = queueOf(hare);
        // Latched, because the flight may be over and its action gone from the queue by a later
        // turn.
        fled = fled ||
               (!queue.empty() && queue.front().type == ActionType::Fleeing && queue.front().target == wolf);
    }
    EXPECT_TRUE(fled);
    const Kelvane::GridPosition at = manager.getComponent<Position2D>(hare).grid();
    // The hare starts 4 tiles away, so it must end at least 3 tiles farther off than it began.
    EXPECT_GT(chebyshev(at, {16, 20, 0}), 6) << "it ran away, not about";
}

TEST_F(MilitiaSceneTest, ABanditWithEmptyHandsTakesUpItsBestSwordBeforeItStrikes)
{
    // Facing the player beside it.
    const int bandit = creature({1, 2, 0}, {"bandit"}, {"human"});
    // Equipment has to come before the swords, since sword() writes into its backpack.
    manager.addComponent(bandit, Equipment{});
    sword(bandit, 40);
    // The better sword goes in second, so taking the first one in the backpack would fail the
    // test.
    const int best = sword(bandit, 55);
    AIFieldOfView sight(manager);
    AIGoalActionPlanner planner(manager);
    Equip equip(manager);
    WorldClock::instance().advance(1.0f);
    sight.update(16.0f);
    planner.update(16.0f);
    const auto& queue = queueOf(bandit);
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0].type, ActionType::Equipping);
    EXPECT_EQ(queue[0].target, best);
    EXPECT_EQ(queue[1].type, ActionType::MeleeAttacking);
    EXPECT_EQ(queue[1].target, player);
    // Only the equip system runs here, so the sword must reach the hand and leave the queue while
    // the blow is still waiting.
    equip.update(16.0f);
    EXPECT_EQ(manager.getComponent<Equipment>(bandit).slot(EquipmentSlot::RightHand),
              static_cast<std::uint32_t>(best));
    ASSERT_FALSE(queueOf(bandit).empty());
    EXPECT_EQ(queueOf(bandit).front().type, ActionType::MeleeAttacking) << "the blow comes after";
    EntityAttack attack(manager);
    // A reference, so the loop condition sees the damage as soon as an attack update deals it. The
    // loop allows up to three minutes for the first wound.
    const Health& health = manager.getComponent<Health>(player);
    for (int minute = 0; minute < 3 && health.current == health.maximum; ++minute) {
        WorldClock::instance().advance(1.0f);
        attack.update(16.0f);
    }
    EXPECT_LT(health.current, health.maximum);
}

} // namespace
