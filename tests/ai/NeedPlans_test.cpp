// Eating, drinking, resting and sleeping: what each plan picks, where a worker's bed is, and how the
// plans read the building registry that the history tasks write.

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "Kelvane/app/ThreadPool.h"
#include "ai/NeedPlans.h"
#include "ai/SettlementWorld.h"
#include "components/ActionNames.h"
#include "components/Food.h"
#include "components/LiquidSource.h"
#include "data/history/WorldLocks.h"

namespace {

// Checks the plans for eating, drinking, resting, sleeping and relaxing by calling evaluate
// directly, without a planner or passing turns. Each test sets up a worker's belongings, stamina,
// clock or building and reads the returned action, where type 0 means the plan does not apply. A
// plan that needs a walk returns a PathAvailable precondition and leaves the route to others. Bed
// and home lookups also depend on the shared building registry, so the last test holds its write
// lock on another thread to show that a reader waits.
class NeedPlansTest : public SettlementWorld
{
  protected:
    // Kind 0 adds food; any other number adds a liquid source of that type with amount 0, so {7}
    // gives an empty vessel of liquid 7. An empty list gives a thing with only a name, which
    // neither eating nor drinking can use.
    int carried(std::vector<int> components)
    {
        const int entity = manager.createEntity();
        manager.addComponent(entity, Name("thing", "thing", "", "", ""));
        for (int kind : components) {
            if (kind == 0)
                manager.addComponent(entity, Food(10, ""));
            else
                manager.addComponent(entity, LiquidSource(kind, 0));
        }
        return entity;
    }

    // The last argument is the plan's own cost. Eating returns it unchanged as 0.05, while the
    // idle plan below returns 0 although it is built with 80.
    AEat eat{manager, "Eat", ActionType::Eating, {AIGoal::ReduceHunger}, 0.05f};
    ADrink drink{manager, "Drink", ActionType::Drinking, {AIGoal::ReduceThirst}, 0.1f};
    ADrinkFromMap drinkFromMap{manager,
                               "DrinkFromMap",
                               ActionType::DrinkingFromMap,
                               {AIGoal::ReduceThirst, AIGoal::WaterSource},
                               0.1f};
    ARest rest{manager, "Rest", ActionType::Resting, {AIGoal::IncreaseStamina}, 1.0f};
    ASleepOnSpot sleepOnSpot{manager, "SleepOnSpot", ActionType::Sleeping, {AIGoal::ReduceFatigue}, 90.0f};
    ASleepInWorkplace sleepAtWork{
        manager, "SleepInWorkplace", ActionType::Sleeping, {AIGoal::ReduceFatigue}, 80.0f};
    ARelaxAtHome relax{manager, "RelaxAtHome", ActionType::Standing, {AIGoal::Relax}, 40.0f};
    AIdle idle{manager, "Idle", ActionType::Standing, {AIGoal::Relax}, 80.0f};
};

TEST_F(NeedPlansTest, EatingAndDrinkingTakeTheFirstFittingCarriedItem)
{
    const int self = worker({5, 5, 0}, 0);
    const int sword = carried({});
    const int bread = carried({0});
    const int oil = carried({4});
    const int emptyFlask = carried({7});
    std::vector<std::uint32_t>& backpack = manager.getComponent<Equipment>(self).backpack;
    // The plans have to skip the empty slot 0 and the unfit items ahead of the right one: sword
    // and oil before the bread, and bread as well before the flask.
    backpack = {0, static_cast<std::uint32_t>(sword), static_cast<std::uint32_t>(oil),
                static_cast<std::uint32_t>(bread), static_cast<std::uint32_t>(emptyFlask)};
    const Action meal = eat.evaluate(self, PlanGoal(AIGoal::ReduceHunger));
    EXPECT_EQ(meal.type, ActionType::Eating);
    EXPECT_EQ(meal.target, bread);
    EXPECT_FLOAT_EQ(meal.cost, 0.05f);
    // An empty vessel of a drinkable liquid is still offered; oil never is.
    EXPECT_EQ(drink.evaluate(self, PlanGoal(AIGoal::ReduceThirst)).target, emptyFlask);

    // With only oil left, both plans must decline rather than fall back on the nearest thing to a
    // match.
    backpack = {0, static_cast<std::uint32_t>(oil)};
    EXPECT_EQ(eat.evaluate(self, PlanGoal(AIGoal::ReduceHunger)).type, 0);
    EXPECT_EQ(drink.evaluate(self, PlanGoal(AIGoal::ReduceThirst)).type, 0);
}

TEST_F(NeedPlansTest, DrinkingFromTheMapWalksToTheNearestSourceEvenFromBesideIt)
{
    const int self = worker({5, 5, 0}, 0);
    // Unlike bed(), this does not place the entity in a tile layer, so a source is described by
    // its position and liquid components alone.
    auto pool = [&](const Kelvane::GridPosition& at, int type, int amount) {
        const int entity = manager.createEntity();
        manager.addComponent(entity, Position2D(at, 0));
        manager.addComponent(entity, LiquidSource(type, amount));
        return entity;
    };
    pool({5, 6, 0}, 4, -1); // lamp oil beside it
    pool({4, 5, 0}, 1, 0);  // a dry puddle beside it
    pool({9, 9, 0}, 1, -1); // far water
    // The pond is one diagonal step from (5, 5) and the far water is four. The two sources that
    // are just as near drop out, one for its liquid type 4 and one for its amount 0.
    const int pond = pool({6, 6, 0}, 1, 5);
    const Action action = drinkFromMap.evaluate(self, PlanGoal(AIGoal::ReduceThirst));
    EXPECT_EQ(action.type, ActionType::DrinkingFromMap);
    EXPECT_EQ(action.target, pond);
    // The plan's own 0.1 plus 1 for a pond one step away; the sum is not exact in floating point,
    // hence the tolerance.
    EXPECT_NEAR(action.cost, 1.1f, 1e-5f);
    // Even beside the pond the plan does not drink at once but asks for a path to the pond's own
    // tile.
    ASSERT_EQ(action.preconditions.size(), 1u);
    EXPECT_EQ(action.preconditions[0].goal, AIGoal::PathAvailable);
    EXPECT_EQ(action.preconditions[0].target, pond);
    EXPECT_EQ(action.preconditions[0].position, (Kelvane::GridPosition{6, 6, 0}));
}

TEST_F(NeedPlansTest, RestAndSleepFollowStaminaAndFatigue)
{
    // The stamina field counts what has been used, so a higher number means a more tired worker.
    // Rest applies while fatigue is below the stamina used: 30 against 30 does not, 29 against 30
    // does. Sleeping on the spot starts at a fatigue of exactly 85, so 84.9 is still refused.
    struct Case
    {
        float used;
        float fatigue;
        bool rests;
        bool sleepsOnSpot;
    };
    const Case cases[] = {
        {30.0f, 30.0f, false, false},
        {30.0f, 29.0f, true, false},
        {90.0f, 84.9f, true, false},
        {90.0f, 85.0f, true, true},
    };
    const int self = worker({5, 5, 0}, 0);
    WorldClock::instance().minute = 100.0f;
    for (const Case& c : cases) {
        Stamina& stamina = manager.getComponent<Stamina>(self);
        stamina.stamina = c.used;
        stamina.fatigue = c.fatigue;
        EXPECT_EQ(rest.evaluate(self, PlanGoal(AIGoal::IncreaseStamina)).type != 0, c.rests) << c.fatigue;
        const Action sleep = sleepOnSpot.evaluate(self, PlanGoal(AIGoal::Sleep));
        EXPECT_EQ(sleep.type != 0, c.sleepsOnSpot) << c.fatigue;
        if (c.sleepsOnSpot) {
            // The limit is a point on the clock, not a duration: minute 100 plus 300 minutes of
            // sleep.
            EXPECT_FLOAT_EQ(sleep.timeLimit, 400.0f);
        }
    }
}

TEST_F(NeedPlansTest, AWorkerSleepsInItsBedUntilTheNightRuleSaysSo)
{
    // minutesAhead is counted from the moment of planning, and a negative value stands for no
    // limit at all.
    struct Case
    {
        int dayMinute;
        float fatigue;
        int type;
        float minutesAhead;
        bool toBed;
    };
    // A start at 100 ends at day minute 120, and a start at 1300 ends 260 later at 1560, which is
    // 120 of the next day. A start at 200 runs to 1260.
    const Case cases[] = {
        {100, 20.0f, ActionType::SleepingUntilDawn, 20.0f, true},
        {200, 20.0f, ActionType::SleepingUntilDawn, 1060.0f, true},
        {1300, 20.0f, ActionType::SleepingUntilDawn, 260.0f, true},
        // Too tired to walk: where it stands, night or not, the bed free or not.
        {1300, 95.0f, ActionType::Sleeping, 300.0f, false},
        // By day there is no waking time.
        {600, 20.0f, ActionType::Sleeping, -1.0f, true},
    };
    const unsigned home = building(2, 2, 6, 6);
    const int self = worker({3, 3, 0}, home);
    const int cot = bed({6, 6, 0});
    for (const Case& c : cases) {
        setDayMinute(c.dayMinute);
        manager.getComponent<Stamina>(self).fatigue = c.fatigue;
        const Action action = sleepAtWork.evaluate(self, PlanGoal(AIGoal::Sleep));
        EXPECT_EQ(action.type, c.type) << c.dayMinute;
        if (c.minutesAhead < 0.0f) {
            EXPECT_EQ(action.timeLimit, FLT_MAX);
        } else {
            // The limit is in clock minutes, which are offset from day minutes, so the clock is
            // subtracted first. Day minute 100 is clock minute 1060, and the limit 1080 leaves 20.
            EXPECT_FLOAT_EQ(action.timeLimit - WorldClock::instance().minute, c.minutesAhead) << c.dayMinute;
        }
        EXPECT_EQ(action.target, c.toBed ? cot : 0);
        // An assertion, because the next check indexes the list; without a bed to walk to the list
        // is empty.
        ASSERT_EQ(action.preconditions.size(), c.toBed ? 1u : 0u);
        if (c.toBed) {
            EXPECT_EQ(action.preconditions[0].position, (Kelvane::GridPosition{6, 6, 0}));
        }
    }
}

TEST_F(NeedPlansTest, ABedIsTakenOnlyByALivingCoWorker)
{
    struct Case
    {
        const char* owner;
        bool free;
    };
    const Case cases[] = {
        {"nobody", true},         {"self", true},           {"co-worker", false},
        {"dead co-worker", true}, {"other building", true},
    };
    const unsigned home = building(2, 2, 6, 6);
    const unsigned elsewhere = building(10, 10, 3, 3);
    const int self = worker({3, 3, 0}, home);
    const int colleague = worker({4, 3, 0}, home);
    const int departed = worker({5, 3, 0}, home);
    // He stays a member of the same building, so being dead is the only thing that frees his bed.
    manager.getComponent<Persona>(departed).dead = true;
    const int stranger = worker({11, 11, 0}, elsewhere);
    // Owner 0 makes bed() leave out the Ownership component altogether. Lookup uses at(), so a
    // misspelt case name throws instead of passing as unowned.
    const std::map<std::string, int> owners{{"nobody", 0},
                                            {"self", self},
                                            {"co-worker", colleague},
                                            {"dead co-worker", departed},
                                            {"other building", stranger}};
    for (const Case& c : cases) {
        const int cot = bed({6, 6, 0}, owners.at(c.owner));
        EXPECT_EQ(sleepAtWork.findRestingPlace(self), c.free ? cot : 0) << c.owner;
        // Every case puts its bed on the same tile. The old one must leave the tile before it is
        // destroyed, or the next case would find a dead id there.
        RegionMap::instance().removeEntityAt(cot, {6, 6, 0});
        manager.destroyEntity(cot);
    }
}

TEST_F(NeedPlansTest, AWorkplaceWhoseMapIsGoneHasNoBedsAndStopsNothing)
{
    const unsigned home = building(2, 2, 6, 6);
    {
        WorldWriteLock guard = registryLock();
        // No building map is stored under this name, so the lookup fails although the building
        // record itself exists. The lock ends with the scope, because looking for a bed has to
        // take the same lock.
        BuildingRegistry::instance().instances[home].mapName = "torn_down";
    }
    const int self = worker({3, 3, 0}, home);
    bed({6, 6, 0});
    EXPECT_EQ(sleepAtWork.findRestingPlace(self), 0);
    EXPECT_EQ(sleepAtWork.evaluate(self, PlanGoal(AIGoal::Sleep)).type, 0);
}

TEST_F(NeedPlansTest, RelaxingGoesUnderTheRoofFromOutsideAndStaysInsideMostEvenings)
{
    const unsigned home = building(2, 2, 4, 4);
    LocalMap& level = *RegionMap::instance().levelAt(0);
    // Covers exactly the footprint, 2 to 6 on both axes; tiles are stored row by row, so the index
    // is y * width + x.
    for (int x = 2; x <= 6; ++x)
        for (int y = 2; y <= 6; ++y)
            level.covered[static_cast<std::size_t>(y * level.width() + x)] = true;
    const int self = worker({12, 12, 0}, home);
    const Action outside = relax.evaluate(self, PlanGoal(AIGoal::Relax));
    EXPECT_EQ(outside.type, ActionType::Standing);
    ASSERT_EQ(outside.preconditions.size(), 1u);
    EXPECT_TRUE(BuildingRegistry::instance().instances[home].footprint.contains(
        outside.preconditions[0].position.x, outside.preconditions[0].position.y));

    moveTo(self, {4, 4, 0});
    ARelaxAtHome::random().seed(1);
    // A detour is an evening on which a worker already inside is still sent to walk somewhere. The
    // bounds allow for about one evening in ten, and the fixed seed makes the count repeatable.
    int detours = 0;
    for (int evening = 0; evening < 1000; ++evening)
        detours += relax.evaluate(self, PlanGoal(AIGoal::Relax)).preconditions.empty() ? 0 : 1;
    EXPECT_GT(detours, 50);
    EXPECT_LT(detours, 150);

    moveTo(self, {12, 12, 0});
    // The building is in region 0, so a worker in region 3 cannot walk home. Relaxing declines and
    // idling still gives it something to do.
    manager.getComponent<Position2D>(self).region = 3;
    EXPECT_EQ(relax.evaluate(self, PlanGoal(AIGoal::Relax)).type, 0);
    const Action standing = idle.evaluate(self, PlanGoal(AIGoal::Relax));
    EXPECT_EQ(standing.type, ActionType::Standing);
    EXPECT_FLOAT_EQ(standing.cost, 0.0f);
}

TEST_F(NeedPlansTest, PlansWaitForAHistoryTaskWritingTheRegistryAndNeverAddARecord)
{
    const unsigned home = building(2, 2, 6, 6);
    const int self = worker({3, 3, 0}, home);
    const int cot = bed({6, 6, 0});

    // Two flags order the threads: holding tells the test that the writer has the lock, and
    // release lets the writer finish.
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    auto writer = Kelvane::globalThreadPool().push([&] {
        WorldWriteLock lock(BuildingRegistry::instance().lock);
        holding = true;
        while (!release)
            std::this_thread::yield();
    });
    // Without this wait the reader could take the lock first and return at once, proving nothing.
    while (!holding)
        std::this_thread::yield();
    // The async policy forces a separate thread. A deferred call would not start until get(), and
    // wait_for would report deferred instead of timeout.
    auto reading = std::async(std::launch::async, [&] { return sleepAtWork.findRestingPlace(self); });
    // Deliberately not an assertion: returning here would leave the writer spinning on flags that
    // no longer exist.
    EXPECT_EQ(reading.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    // The writer must be released before either get(), since both would otherwise wait for a lock
    // that is never given up.
    release = true;
    writer.get();
    EXPECT_EQ(reading.get(), cot);

    // No building 77 exists. Reading a map with operator[] would insert an empty record, so the
    // counts below show that the plans only look it up.
    manager.getComponent<Member>(self).workplace = 77;
    EXPECT_EQ(sleepAtWork.evaluate(self, PlanGoal(AIGoal::Sleep)).type, 0);
    EXPECT_EQ(relax.evaluate(self, PlanGoal(AIGoal::Relax)).type, 0);
    const BuildingRegistry& registry = BuildingRegistry::instance();
    EXPECT_EQ(registry.instances.count(77), 0u);
    EXPECT_EQ(registry.buildings.count(77), 0u);
    EXPECT_EQ(registry.orders.count(77), 0u);
}

} // namespace
