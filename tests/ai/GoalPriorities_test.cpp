// Which goals a creature has, how pressing, and the enemies it knows of without seeing them.

#include <gtest/gtest.h>

#include "ai/AITestSupport.h"
#include "ai/GoalPriorities.h"
#include "components/ActionNames.h"
#include "components/Consumer.h"
#include "components/Crafter.h"
#include "components/InProgress.h"
#include "components/Member.h"
#include "components/Stamina.h"

namespace {

using GoalPrioritiesTest = AIWorld;

// Returns the first match in list order, and -1 when the goal is absent. The tables below use -1
// as the expected value for a goal that must not appear.
float priorityOf(const GoalList& goals, int goal)
{
    for (const auto& [id, priority] : goals)
        if (id == goal)
            return priority;
    return -1.0f;
}

// Each row sets the bars of one wolf and looks at a single goal. Other goals in the list are
// ignored, apart from the check that the whole list is sorted.
TEST_F(GoalPrioritiesTest, NeedsWeighTheirBars)
{
    struct Case
    {
        float food;
        int hunger;
        float water;
        float usedStamina;
        float fatigue;
        int goal;
        float priority;
    };
    // Food 40 gives (100 - 40) / 100 = 0.6 plus 0.000001, and hunger stage 2 with full food gives
    // 2 plus the same fraction. Water 10 gives 0.9 plus 0.000002. The tiny fraction differs from
    // need to need, so needs that weigh the same still have a fixed order. The rows also pin
    // limits: stamina 40 gives no goal and 50 does, unless fatigue is at 90, while fatigue 60
    // gives none and 61 does.
    const Case cases[] = {
        {40.0f, 0, 100.0f, 0.0f, 0.0f, AIGoal::ReduceHunger, 0.600001f},
        {100.0f, 2, 100.0f, 0.0f, 0.0f, AIGoal::ReduceHunger, 2.000001f},
        // Thirst waits while hunger is there.
        {50.0f, 0, 10.0f, 0.0f, 0.0f, AIGoal::ReduceThirst, -1.0f},
        {100.0f, 0, 10.0f, 0.0f, 0.0f, AIGoal::ReduceThirst, 0.900002f},
        {100.0f, 0, 100.0f, 40.0f, 0.0f, AIGoal::IncreaseStamina, -1.0f},
        {100.0f, 0, 100.0f, 50.0f, 90.0f, AIGoal::IncreaseStamina, -1.0f},
        {100.0f, 0, 100.0f, 50.0f, 0.0f, AIGoal::IncreaseStamina, 1.250003f},
        {100.0f, 0, 100.0f, 0.0f, 61.0f, AIGoal::ReduceFatigue, 1.830004f},
        {100.0f, 0, 100.0f, 0.0f, 60.0f, AIGoal::ReduceFatigue, -1.0f},
    };
    const int wolf = creature({5, 5, 0}, {"wolf"}, {});
    for (const Case& c : cases) {
        Consumer consumer;
        consumer.food = c.food;
        consumer.hungerStage = c.hunger;
        consumer.water = c.water;
        // The same wolf serves all rows, so the whole component is overwritten and nothing carries
        // over from the row before.
        manager.getOrAdd<Consumer>(wolf) = consumer;
        Stamina stamina;
        stamina.stamina = c.usedStamina;
        stamina.fatigue = c.fatigue;
        manager.getOrAdd<Stamina>(wolf) = stamina;
        const GoalList goals = prioritizeGoals(wolf, manager);
        EXPECT_FLOAT_EQ(priorityOf(goals, c.goal), c.priority) << aiGoalName(c.goal) << " food " << c.food;
        // Ascending order puts the most pressing goal at the back of the list, which is where a
        // reader has to look for it.
        EXPECT_TRUE(std::is_sorted(goals.begin(), goals.end(),
                                   [](const auto& a, const auto& b) { return a.second < b.second; }));
    }
}

TEST_F(GoalPrioritiesTest, FallbacksAndTheLocks)
{
    const int wolf = creature({5, 5, 0}, {"wolf"}, {});
    // With no needs and no enemies two fallbacks remain. List comparison uses exact float
    // equality, so these priorities have to match without any tolerance.
    const GoalList plain = prioritizeGoals(wolf, manager);
    EXPECT_EQ(plain, (GoalList{{AIGoal::EnemyInSight, 0.01f}, {AIGoal::WanderAround, 0.8f}}));

    // The player talking to it keeps it where it is; talking to another does not.
    queueOf(player).emplace_back(ActionType::Conversing, "Converse", wolf);
    EXPECT_EQ(prioritizeGoals(wolf, manager), (GoalList{{AIGoal::Relax, 0.7f}}));
    queueOf(player).back().target = wolf + 100;
    EXPECT_EQ(prioritizeGoals(wolf, manager), plain);

    // A list handed in is emptied first, also where the creature has no goals.
    GoalList kept{{AIGoal::Sleep, 5.0f}, {AIGoal::Attack, 0.0f}};
    prioritizeGoals(wolf, manager, kept);
    EXPECT_EQ(kept, plain);

    manager.addComponent(wolf, InProgress{});
    EXPECT_TRUE(prioritizeGoals(wolf, manager).empty());
    // The list still holds the two fallback goals from the earlier call, so ending up empty shows
    // that the clearing also happens on the path that adds nothing.
    prioritizeGoals(wolf, manager, kept);
    EXPECT_TRUE(kept.empty());
}

TEST_F(GoalPrioritiesTest, ScheduleOfAMemberByClock)
{
    const int smith = creature({5, 5, 0}, {"human"}, {});
    Member member;
    member.workplace = 12;
    manager.addComponent(smith, member);
    struct Case
    {
        float minute;
        int phase;
        GoalList schedule;
    };
    // Minute and phase are set together, because the schedule depends on the clock: in phase 4,
    // minute 0 means work and minute 800 means sleep.
    const Case cases[] = {
        {0.0f, 4, {{AIGoal::WorkAtBuilding, 0.9f}}},
        {800.0f, 4, {{AIGoal::Sleep, 0.9f}}},
        // In the evening it wants both; work, added later, is tried first.
        {600.0f, 8, {{AIGoal::Relax, 0.9f}, {AIGoal::WorkAtBuilding, 0.9f}}},
    };
    for (const Case& c : cases) {
        WorldClock::instance().minute = c.minute;
        WorldClock::instance().phase = c.phase;
        GoalList schedule;
        // Calling the schedule step directly on an empty list keeps fallbacks and needs out of the
        // comparison.
        addScheduleGoals(schedule, smith, manager);
        EXPECT_EQ(schedule, c.schedule) << c.minute;
    }
    // Sets the evening again instead of relying on the last row, so the table can be reordered.
    // Both goals weigh 0.9, so work ends up last only if sorting leaves equal entries in the order
    // they were added.
    WorldClock::instance().minute = 600.0f;
    WorldClock::instance().phase = 8;
    const GoalList goals = prioritizeGoals(smith, manager);
    // Taking back() of an empty list would be undefined, so the size is asserted first.
    ASSERT_GE(goals.size(), 2u);
    EXPECT_EQ(goals.back().first, AIGoal::WorkAtBuilding);
}

TEST_F(GoalPrioritiesTest, EnemiesSeenKnownAndCommanded)
{
    const int wolf = creature({5, 5, 0}, {"wolf"}, {"human"});
    ArtificialIntelligence& ai = aiOf(wolf);
    WorldClock::instance().minute = 100.0f;

    // Both sets are filled, as the player counts as an enemy in sight and as something visible.
    // The attack weighs 1.1 here, against 1.0 below for an enemy that is merely known.
    ai.visibleEnemies = {static_cast<std::uint32_t>(player)};
    ai.visible = {static_cast<std::uint32_t>(player)};
    GoalList seen;
    addEnemyGoals(seen, wolf, manager);
    EXPECT_EQ(seen, (GoalList{{AIGoal::Attack, 1.1f}}));

    ai.visibleEnemies.clear();
    ai.visible.clear();
    // At minute 100 an entry of 69 is 31 minutes old and ignored, while the 70 used next is
    // exactly 30 minutes old and still counts. The limit is inclusive.
    ai.awareness[static_cast<std::uint32_t>(player)] = 69.0f;
    GoalList stale;
    addEnemyGoals(stale, wolf, manager);
    EXPECT_TRUE(stale.empty()) << "noticed 31 minutes ago";

    ai.awareness[static_cast<std::uint32_t>(player)] = 70.0f;
    GoalList known;
    addEnemyGoals(known, wolf, manager);
    EXPECT_EQ(known, (GoalList{{AIGoal::Attack, 1.0f}}));

    ai.awareness.clear();
    // An id that stands for no entity made here. Adding enemy goals is not purely a read: it also
    // resets such a target to 0 in the creature's AI.
    ai.target = 99999;
    GoalList gone;
    addEnemyGoals(gone, wolf, manager);
    EXPECT_TRUE(gone.empty());
    EXPECT_EQ(ai.target, 0) << "a commanded target without a name is dropped";
}

TEST_F(GoalPrioritiesTest, KeepDistanceCountsLevelsAsSteps)
{
    const int archer = creature({5, 5, 0}, {"elf"}, {"orc"});
    aiOf(archer).behaviors.insert(16);
    // From (5, 5, 0) the diagonal neighbour is 1 step away and keeps its distance goal, and (7, 5,
    // 0) is 2 steps away and has none. The tile at (6, 5, 1) is 1 step across plus 1 level up,
    // which makes 2 as well.
    const struct
    {
        Kelvane::GridPosition at;
        bool keeps;
    } cases[] = {{{6, 6, 0}, true}, {{7, 5, 0}, false}, {{6, 5, 1}, false}};
    for (const auto& c : cases) {
        const int orc = manager.createEntity();
        // A position is all these orcs get, as the distance is what is being tested. Earlier orcs
        // stay in the world, but the assignment below replaces the set of visible enemies.
        manager.addComponent(orc, Position2D(c.at, 0));
        aiOf(archer).visibleEnemies = {static_cast<std::uint32_t>(orc)};
        GoalList goals;
        addEnemyGoals(goals, archer, manager);
        // An absent goal yields -1, which differs from 1.5, so the one comparison covers both
        // outcomes.
        EXPECT_EQ(priorityOf(goals, AIGoal::KeepDistance) == 1.5f, c.keeps) << c.at.x << "," << c.at.z;
    }
}

TEST_F(GoalPrioritiesTest, AwareEnemyIsUnseenOnTheSameLevelAndTheLowestId)
{
    const int wolf = creature({5, 5, 0}, {"wolf"}, {"human"});
    // Made before the expected winner, so that it would win by its lower id if levels were
    // ignored.
    const int upstairs = creature({5, 5, 1}, {"human"}, {});
    const int first = creature({9, 9, 0}, {"human"}, {});
    const int second = creature({3, 9, 0}, {"human"}, {});
    ArtificialIntelligence& ai = aiOf(wolf);
    WorldClock::instance().minute = 100.0f;
    // Entered with the later creature first, so the result cannot come from the order of
    // insertion.
    for (int known : {second, first, upstairs, player})
        ai.awareness[static_cast<std::uint32_t>(known)] = 90.0f;
    // The player is known and hostile too, but being visible takes it out of a search for unseen
    // enemies.
    ai.visible = {static_cast<std::uint32_t>(player)};
    ai.awareness[54321] = 90.0f;

    // The search returns the id together with the position, and an id of 0 when nobody qualifies.
    const auto [enemy, at] = findAwareEnemy(manager, wolf, "ATracking");
    EXPECT_EQ(enemy, first);
    EXPECT_EQ(at, (Kelvane::GridPosition{9, 9, 0}));
    EXPECT_EQ(findAwareEnemyId(manager, wolf, "AMelee"), first);

    // Stale entries count no more, except the commanded target's.
    ai.awareness[static_cast<std::uint32_t>(first)] = 10.0f;
    ai.awareness[static_cast<std::uint32_t>(second)] = 10.0f;
    // The enemy upstairs still has a fresh entry at this point, so the 0 also confirms that the
    // level check holds when no other candidate is left.
    EXPECT_EQ(findAwareEnemy(manager, wolf, "ATracking").first, 0);
    EXPECT_EQ(ai.awareness.count(54321), 0u) << "an entry of an entity that is gone is forgotten";
    // The entry is still 90 minutes old, and naming the creature as target is the sole change that
    // brings it back.
    ai.target = second;
    EXPECT_EQ(findAwareEnemy(manager, wolf, "ATracking").first, second);
}

} // namespace
