// Working at the workplace's tools, taking over orders, fishing and helping with constructions, and the
// one day rule that the goals, sleep and work hours share.

#include <array>
#include <random>
#include <utility>

#include "Kelvane/util/Random.h"
#include "ai/GoalPriorities.h"
#include "ai/NeedPlans.h"
#include "ai/SettlementWorld.h"
#include "ai/WorkPlans.h"
#include "components/ActionNames.h"
#include "components/InProgress.h"
#include "components/Party.h"
#include "core/DayNight.h"

namespace {

// Puts small settlements on a level and checks what the plan actions make of them. Each test lays
// out buildings, tools, beds or fishing spots, asks an action to evaluate a worker for a goal, and
// reads the returned Action: type 0 is a refusal, otherwise target, position and preconditions say
// what to do and what must hold first. The clock, the region map, the building registry and the
// working action's random generator are shared rather than owned by a test, so the clock, level or
// seed has to be set before an evaluation that depends on it.
class WorkPlansTest : public SettlementWorld
{
  protected:
    void SetUp() override
    {
        // The base sets up the world first. The generator belongs to the class and not to
        // `working`, so without a new seed the draws would depend on which tests ran before.
        SettlementWorld::SetUp();
        AWorkingAtBuilding::random().seed(1);
    }

    // Compares the goal alone, so a precondition counts whatever its target or position; an action
    // without preconditions gives false.
    bool hasPrecondition(const Action& action, int goal)
    {
        for (const PlanGoal& precondition : action.preconditions)
            if (precondition.goal == goal)
                return true;
        return false;
    }

    // These are built from the base class's manager, which exists by then because bases are
    // constructed before members. They go on being used after a test resets that manager.
    AWorkingAtBuilding working{
        manager, "WorkingAtBuilding", ActionType::Working, {AIGoal::WorkAtBuilding}, 100.0f};
    ACrafting crafting{manager, "Crafting", ActionType::Creating, {AIGoal::WorkAtBuilding}, 1.0f};
    AFishing fishing{manager, "Fishing", ActionType::Production, {AIGoal::WorkAtBuilding}, 1.0f};
    ABuilding helping{manager, "Building", ActionType::Building, {AIGoal::BuildingFinished}, 1.0f};
    ASleepInWorkplace sleepAtWork{manager, "SleepInWorkplace", ActionType::Sleeping, {AIGoal::Sleep}, 80.0f};
};

// Asks the clock rules, the schedule goals, the sleep action and the work action about the same
// minute, so that a boundary moved in just one of them fails here. For example 1200 + 480 = 1680,
// which is 240 on the next day and still night; one minute later is day and work time.
TEST_F(WorkPlansTest, GoalsSleepWorkAndSightShareOneDayRule)
{
    struct Case
    {
        float minute;
        bool dayDisabled;
        bool nightDisabled;
        bool night;
        // Kept apart from `night` because the two are not opposites: at 1259 it is neither night
        // nor working hours.
        bool working;
    };
    // Time of day = minute + 480; with both switches the short day counts it modulo 360.
    const Case cases[] = {
        {1200.0f, false, false, true, false}, // 240
        {1201.0f, false, false, false, true}, // 241
        {779.0f, false, false, false, false}, // 1259: day, but the evening's phase is for home
        {780.0f, false, false, true, false},  // 1260
        {310.0f, true, true, true, false},    // short day 70
        {311.0f, true, true, false, true},    // short day 71
        {1200.0f, false, true, false, true},  // never night
        {200.0f, true, false, true, false},   // never day
    };
    const unsigned home = building(2, 2, 6, 6);
    const int self = worker({3, 3, 0}, home);
    const int cot = bed({6, 6, 0});
    tool({7, 7, 0});
    for (const Case& c : cases) {
        WorldClock& clock = WorldClock::instance();
        clock.minute = c.minute;
        clock.dayDisabled = c.dayDisabled;
        clock.nightDisabled = c.nightDisabled;
        // The case writes the clock's fields directly; advancing by zero lets the clock take them
        // in without leaving the minute under test.
        clock.advance(0.0f);
        EXPECT_EQ(isNight(clock), c.night) << c.minute;
        EXPECT_EQ(isDay(clock), !c.night) << c.minute;
        EXPECT_EQ(isWorkingHours(clock), c.working) << c.minute;

        GoalList goals;
        addScheduleGoals(goals, self, manager);
        // The sleep goal has to lead the list, not merely be in it. The empty check comes first
        // because front() on an empty list is undefined.
        const bool sleepGoal = !goals.empty() && goals.front().first == AIGoal::Sleep;
        EXPECT_EQ(sleepGoal, c.night) << c.minute;

        // Sleep is evaluated by day as well: the bed is found either way, and only the type of
        // sleep follows the clock.
        const Action sleep = sleepAtWork.evaluate(self, PlanGoal(AIGoal::Sleep));
        EXPECT_EQ(sleep.target, cot);
        EXPECT_EQ(sleep.type, c.night ? ActionType::SleepingUntilDawn : ActionType::Sleeping) << c.minute;

        const Action work = working.evaluate(self, PlanGoal(AIGoal::WorkAtBuilding));
        EXPECT_EQ(work.type, ActionType::Working);
        // Outside working hours the work is not refused but made to depend on WorkingAtNight. That
        // includes minute 779, which is still day.
        EXPECT_EQ(hasPrecondition(work, AIGoal::WorkingAtNight), !c.working) << c.minute;
    }
}

// World generation settles people into buildings through their membership alone; nothing else tells
// them where they work.
TEST_F(WorkPlansTest, ASettlerPlacedByItsMembershipWorksAndSleepsAtThatBuilding)
{
    // The last two numbers are extents with the far edge included, so this building covers 2 to 10
    // on both axes and holds the bench at 9 and the bed at 6.
    const unsigned home = building(2, 2, 8, 8);
    const int bench = tool({9, 9, 0});
    const int cot = bed({6, 6, 0});
    struct Case
    {
        unsigned workplace;
        bool withCrafter;
        bool works;
    };
    // The first case shows that a Crafter is not needed in order to work, the last that a Crafter
    // without a workplace (0) does not suffice.
    const Case cases[] = {{home, false, true}, {home, true, true}, {0, true, false}};
    for (int k = 0; k < 3; ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(testing::Message() << c.workplace << " " << c.withCrafter);
        // Earlier settlers stay in the level, so each new one gets a tile of its own, at x = 3, 4
        // and 5.
        const int settler = creature({3 + k, 3, 0}, {"human"}, {});
        Member member;
        member.family = 1;
        member.workplace = c.workplace;
        manager.addComponent(settler, member);
        if (c.withCrafter)
            manager.addComponent(settler, Crafter{});
        manager.addComponent(settler, Equipment{});
        manager.addComponent(settler, Stamina(100.0f, 100.0f, 1.0f));
        manager.addComponent(settler, Persona{});

        setDayMinute(600);
        GoalList goals;
        addScheduleGoals(goals, settler, manager);
        // Searches the whole list, since the work goal need not come first.
        const bool workGoal = std::any_of(goals.begin(), goals.end(),
                                          [](const auto& goal) { return goal.first == AIGoal::WorkAtBuilding; });
        EXPECT_EQ(workGoal, c.works);
        const Action work = working.evaluate(settler, PlanGoal(AIGoal::WorkAtBuilding));
        EXPECT_EQ(work.type, c.works ? ActionType::Working : 0);
        EXPECT_EQ(work.target, c.works ? bench : 0);

        setDayMinute(60);
        // Without a workplace no bed is found, although the same cot still stands in the level.
        EXPECT_EQ(sleepAtWork.evaluate(settler, PlanGoal(AIGoal::Sleep)).target, c.works ? cot : 0);
    }
}

TEST_F(WorkPlansTest, WorkersGoToToolsBeforeProducersAndWorkWhereTheyStandBesideOne)
{
    setDayMinute(600);
    const unsigned home = building(2, 2, 8, 8);
    const int self = worker({3, 3, 0}, home);
    // The loom stands right beside the worker and the bench six tiles away. Being only a producer,
    // the loom neither wins by nearness nor counts as a place to work where one stands.
    const int producer = manager.createEntity();
    manager.addComponent(producer, Name("loom", "loom", "", "", ""));
    manager.addComponent(producer, Producer{});
    placeLayer(producer, {4, 4, 0}, false);
    const int bench = tool({9, 9, 0});

    const Action far = working.evaluate(self, PlanGoal(AIGoal::WorkAtBuilding));
    EXPECT_EQ(far.target, bench);
    EXPECT_EQ(far.position, (Kelvane::GridPosition{9, 9, 0}));
    ASSERT_EQ(far.preconditions.size(), 1u);
    EXPECT_EQ(far.preconditions[0].goal, AIGoal::PathAvailable);
    // The action's position is the bench's own tile, but the walk has to end on a tile next to it.
    EXPECT_EQ(MovementRules::reach(far.preconditions[0].position, {9, 9, 0}), 1);

    // Beside the bench: no walk and no target, in the evening too.
    moveTo(self, {8, 9, 0});
    // 1300 lies past the 1260 at which night begins. A worker further off would now get the
    // WorkingAtNight precondition; one already beside a tool gets none.
    setDayMinute(1300);
    const Action beside = working.evaluate(self, PlanGoal(AIGoal::WorkAtBuilding));
    EXPECT_EQ(beside.type, ActionType::Working);
    EXPECT_TRUE(beside.preconditions.empty());
    EXPECT_EQ(beside.target, 0);
    EXPECT_EQ(beside.position, Kelvane::noPosition);

    // The coordinates are still those beside the bench, but in another region than the building's,
    // so the work is refused.
    manager.getComponent<Position2D>(self).region = 4;
    EXPECT_EQ(working.evaluate(self, PlanGoal(AIGoal::WorkAtBuilding)).type, 0);
}

TEST_F(WorkPlansTest, AWorkshopReachingPastTheLevelFindsTheToolOnIt)
{
    // The level is 16 tiles a side: the rectangles run off it below, above and on every side.
    struct Case
    {
        const char* what;
        // Low corner, then extents: {10, 11, 9, 8} runs to x = 19 and y = 19 while the level ends
        // at 15, and {-3, -4, 6, 7} covers -3 to 3 both ways. The search has to keep to the tiles
        // that exist.
        std::array<int, 4> rect;
        Kelvane::GridPosition bench;
        // At least two tiles from the bench, because a worker beside it would be given neither a
        // target nor a walk.
        Kelvane::GridPosition standing;
    };
    const std::vector<Case> cases{
        {"past the low corner", {-3, -4, 6, 7}, {1, 2, 0}, {2, 0, 0}},
        {"past the high corner", {10, 11, 9, 8}, {14, 15, 0}, {11, 12, 0}},
        {"around the whole level", {-2, -2, 19, 19}, {7, 9, 0}, {3, 3, 0}},
    };
    setDayMinute(600);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last rectangle also covers the tiles where the earlier benches stood, so each case
        // starts on a new level with only its own bench to find.
        makeLevel(16, {});
        const unsigned home = building(c.rect[0], c.rect[1], c.rect[2], c.rect[3]);
        const int self = worker(c.standing, home);
        const int bench = tool(c.bench);
        const Action walk = working.evaluate(self, PlanGoal(AIGoal::WorkAtBuilding));
        EXPECT_EQ(walk.type, ActionType::Working);
        EXPECT_EQ(walk.target, bench);
        EXPECT_EQ(walk.position, c.bench);
        EXPECT_TRUE(hasPrecondition(walk, AIGoal::PathAvailable));
    }
}

TEST_F(WorkPlansTest, ATurnedWorkshopIsWalkedRowByRowWhicheverWayItsCornersRun)
{
    // The tools found, and where there are none the building's tiles, are shuffled in the order of the
    // rows, so the same draws pick the same place whichever order a turned building lists its corners in.
    setDayMinute(600);
    makeLevel(16, {});
    // The workshop covers 2 to 6 on both axes, which puts the benches at (6, 2) and (6, 6) on its
    // edge. The shed covers x 9 to 12 and y 9 to 11 and has no tool.
    const unsigned workshop = building(2, 2, 4, 4);
    const unsigned shed = building(9, 9, 3, 2);
    // Listed by y and then by x, so (6, 2) comes before (2, 3). The expected shuffle starts from
    // this order, and changing it changes the expected pick.
    std::vector<std::pair<int, Kelvane::GridPosition>> benches;
    for (const Kelvane::GridPosition at :
         {Kelvane::GridPosition{6, 2, 0}, {2, 3, 0}, {4, 3, 0}, {3, 5, 0}, {6, 6, 0}})
        benches.emplace_back(tool(at), at);
    std::vector<Kelvane::GridPosition> shedTiles;
    for (int y = 9; y <= 11; ++y)
        for (int x = 9; x <= 12; ++x)
            shedTiles.push_back({x, y, 0});
    // Both workers stand outside their buildings, so neither is beside a tool and each evaluation
    // has to choose a place to walk to.
    const int smith = worker({14, 14, 0}, workshop);
    const int carter = worker({1, 14, 0}, shed);
    const std::array<std::array<int, 4>, 4> orders{{{0, 1, 2, 3}, {3, 2, 1, 0}, {1, 3, 0, 2}, {2, 0, 3, 1}}};
    for (const std::array<int, 4>& order : orders) {
        // Packs the order into one number for the failure message: {3, 2, 1, 0} reads 3210, and
        // the unchanged order reads 123 without its leading zero.
        SCOPED_TRACE(order[0] * 1000 + order[1] * 100 + order[2] * 10 + order[3]);
        {
            // The inner block gives the lock back before the actions are evaluated.
            WorldWriteLock guard = registryLock();
            for (const unsigned id : {workshop, shed}) {
                BuildingMapRect& rect = BuildingRegistry::instance().instances[id].footprint;
                // The corners are read from a copy because writing in place would lose some: with
                // {3, 2, 1, 0}, corner 0 is overwritten before corner 3 reads it. The copy holds
                // them as the previous pass left them, so the orders build on one another.
                const BuildingMapRect upright = rect;
                for (std::size_t corner = 0; corner < 4; ++corner)
                    rect.corners[corner] = upright.corners[static_cast<std::size_t>(order[corner])];
            }
        }
        // Several draws, so that a walk in another order cannot pick the same place by chance.
        for (const unsigned seed : {1u, 2u, 3u, 4u}) {
            // Works out the expected pick with the same seed and the same shuffle. It agrees with
            // the action only while the action gathers the tools row by row and draws nothing
            // before it shuffles them.
            std::mt19937_64 draws(seed);
            std::vector<std::pair<int, Kelvane::GridPosition>> tools = benches;
            Kelvane::shuffleList(draws, tools);
            AWorkingAtBuilding::random().seed(seed);
            const Action atBench = working.evaluate(smith, PlanGoal(AIGoal::WorkAtBuilding));
            EXPECT_EQ(atBench.target, tools.front().first);
            EXPECT_EQ(atBench.position, tools.front().second);

            draws.seed(seed);
            std::vector<Kelvane::GridPosition> tiles = shedTiles;
            Kelvane::shuffleList(draws, tiles);
            // The smith's evaluation has used up draws, so the generator is seeded again before
            // the carter's.
            AWorkingAtBuilding::random().seed(seed);
            const Action inShed = working.evaluate(carter, PlanGoal(AIGoal::WorkAtBuilding));
            EXPECT_EQ(inShed.target, 0);
            EXPECT_EQ(inShed.position, tiles.front());
            ASSERT_EQ(inShed.preconditions.size(), 1u);
            // With no tool to stand beside, the walk ends on the chosen tile itself.
            EXPECT_EQ(inShed.preconditions[0].position, tiles.front());
        }
    }
}

TEST_F(WorkPlansTest, ACrafterTakesAnOrderOverAndIsBusyOnlyOnTheNextEvaluation)
{
    const unsigned home = building(2, 2, 6, 6);
    const int self = worker({3, 3, 0}, home);
    CraftingOrder order;
    order.kind = 1;
    order.item = "stool";
    order.quantity = 2;
    // The order is already assigned to this worker, who has not begun it.
    order.crafter = static_cast<unsigned>(self);
    int id = 0;
    {
        WorldWriteLock guard = registryLock();
        id = BuildingRegistry::instance().addOrder(home, order);
    }

    // Type 0 is not a plain refusal here: the call copies the order into the Crafter and marks it
    // started, and only the next call returns something to do.
    EXPECT_EQ(crafting.evaluate(self, PlanGoal(AIGoal::WorkAtBuilding)).type, 0);
    const Crafter& crafter = manager.getComponent<Crafter>(self);
    EXPECT_EQ(crafter.orderId, id);
    EXPECT_EQ(crafter.plannedItem, "stool");
    EXPECT_EQ(crafter.batchCount, 2);
    {
        WorldWriteLock guard = registryLock();
        EXPECT_TRUE(BuildingRegistry::instance().findOrder(home, id)->started);
    }
    const Action busy = crafting.evaluate(self, PlanGoal(AIGoal::WorkAtBuilding));
    EXPECT_EQ(busy.type, ActionType::Creating);
    EXPECT_TRUE(busy.preconditions.empty());

    // An upgrade of a thing that has no name cannot be made: the order is let go.
    Crafter& current = manager.getComponent<Crafter>(self);
    // With the item cleared, only the upgrade is left to make, and nothing in this test gives 4242
    // a name.
    current.plannedItem.clear();
    current.plannedUpgrade = 4242;
    EXPECT_EQ(crafting.evaluate(self, PlanGoal(AIGoal::WorkAtBuilding)).type, 0);
    // This refusal also clears the order id, whereas the first one left it set. A caller sees type
    // 0 both times and can tell them apart only by the Crafter.
    EXPECT_EQ(manager.getComponent<Crafter>(self).orderId, 0);
}

TEST_F(WorkPlansTest, OnlyTheLastMissingToolIsWalkedTo)
{
    const unsigned home = building(2, 2, 6, 6);
    const int self = worker({3, 3, 0}, home);
    tool({5, 5, 0}, 3);
    const int bench = tool({7, 7, 0}, 14);
    // The tools lie two and four tiles away, so both are out of reach, yet one walk comes back,
    // for 14, the last in the list.
    const std::vector<PlanGoal> walk = toolPathPrecondition(manager, self, {3, 14}, "ACrafting");
    ASSERT_EQ(walk.size(), 1u);
    EXPECT_EQ(walk[0].target, bench);
    EXPECT_EQ(walk[0].position, (Kelvane::GridPosition{7, 7, 0}));
    // A tool that exists nowhere and an empty list of tools give the same empty result, so empty
    // does not mean that the tools are at hand.
    EXPECT_TRUE(toolPathPrecondition(manager, self, {6}, "ACrafting").empty());
    EXPECT_TRUE(toolPathPrecondition(manager, self, {}, "ACrafting").empty());
}

TEST_F(WorkPlansTest, FishersFishBesideAClearSpotAndWalkToOneFurtherOff)
{
    struct Case
    {
        const char* name;
        Kelvane::GridPosition spotAt;
        bool blockedLine;
        float carried;
        bool withRod;
        bool fishes;
        bool walks;
    };
    const Case cases[] = {
        {"beside, clear", {6, 5, 0}, false, 0.0f, true, true, false},
        {"beside, line blocked: no tile around sees it", {6, 5, 0}, true, 0.0f, true, false, false},
        {"four off", {9, 5, 0}, false, 0.0f, true, true, true},
        {"room for a catch", {6, 5, 0}, false, 16.0f, true, true, false},
        // No strength: the fisher carries 20.
        {"too loaded", {6, 5, 0}, false, 16.1f, true, false, false},
        {"no rod", {6, 5, 0}, false, 0.0f, false, false, false},
    };
    for (const Case& c : cases) {
        makeLevel(16, {});
        const int self = fisher({5, 5, 0}, 0);
        // The otter of the blocked case goes on the spot's own tile, so the line is cut from
        // whichever side the fisher tries.
        const int spot = fishingSpot(c.spotAt);
        if (c.blockedLine)
            creature(c.spotAt, {"otter"}, {});
        // Against a limit of 20, a load of 16.0 leaves 4.0 and still passes, while 16.1 leaves 3.9
        // and does not: the catch may fill the load exactly.
        manager.getComponent<Equipment>(self).carriedWeight = c.carried;
        if (!c.withRod)
            manager.getComponent<Equipment>(self).slot(EquipmentSlot::RightHand) = 0;
        const Action action = fishing.evaluate(self, PlanGoal(AIGoal::WorkAtBuilding));
        EXPECT_EQ(action.type != 0, c.fishes) << c.name;
        if (action.type != 0) {
            EXPECT_EQ(action.target, spot) << c.name;
            // The same key under which a spot's Producer keeps the delay of its catch.
            EXPECT_EQ(action.productionAction, "4");
            EXPECT_EQ(action.preconditions.size(), c.walks ? 1u : 0u) << c.name;
            if (c.walks) {
                // Which tile is chosen is left open; it must only lie within five tiles of the
                // spot and have a clear line to it.
                const Kelvane::GridPosition stand = action.preconditions[0].position;
                EXPECT_LE(MovementRules::reach(stand, c.spotAt), 5) << c.name;
                EXPECT_TRUE(hasClearPath(manager, stand, c.spotAt)) << c.name;
            }
        }
        // Drops this case's fisher and spot so that the next case cannot find them; the components
        // are registered again before new entities are made.
        manager.reset();
        manager.registerComponents();
    }
}

TEST_F(WorkPlansTest, ASpotWhoseCatchComesLaterTodayIsSkipped)
{
    WorldClock::instance().minute = 100.0f;
    const int self = fisher({5, 5, 0}, 0);
    const int spot = fishingSpot({6, 5, 0});
    // The delay is compared with the world minute: at 100 the spot is passed over although it is
    // the only one and right beside the fisher, and at 301 it is taken.
    manager.getComponent<Producer>(spot).delayMinutes["4"] = 300.0f;
    EXPECT_EQ(fishing.findFishingSpot(self).entity, 0);
    WorldClock::instance().minute = 301.0f;
    const AFishing::Spot ready = fishing.findFishingSpot(self);
    EXPECT_EQ(ready.entity, spot);
    EXPECT_TRUE(ready.withinReach);
}

TEST_F(WorkPlansTest, OnlySpotsOfAKindThatGivesFishAreFished)
{
    // Water of a kind without a catch, among the fishing spots.
    const auto spotOf = [&](const char* kind, const Kelvane::GridPosition& at) {
        const int entity = fishingSpot(at);
        // Only the definition id is changed, so the entity stays among the fishing spots and has
        // to be ruled out by its kind.
        manager.getComponent<Name>(entity).definitionId = kind;
        return entity;
    };
    struct Case
    {
        const char* first;
        const char* second;
        // Which one is fished (1 or 2; 0 for none), and whether from where the fisher stands.
        int fished;
        bool withinReach;
    };
    // In the first case the fishing spot four tiles off wins over a reed bed beside the fisher; in
    // the last both give fish and the nearer one is taken.
    const Case cases[] = {
        {"fishing_spot", "reed_bed", 1, false},
        {"reed_bed", "fishing_spot", 2, true},
        {"reed_bed", "reed_bed", 0, false},
        {"fishing_spot", "fishing_spot", 2, true},
    };
    for (const Case& c : cases) {
        makeLevel(16, {});
        const int self = fisher({5, 5, 0}, 0);
        // The first lies four tiles off, the second beside the fisher.
        const int spots[] = {0, spotOf(c.first, {9, 5, 0}), spotOf(c.second, {6, 5, 0})};
        const AFishing::Spot found = fishing.findFishingSpot(self);
        // Slot 0 of `spots` holds entity 0, so a case that expects no spot goes through the same
        // comparison.
        EXPECT_EQ(found.entity, spots[c.fished]) << c.first << ", " << c.second;
        EXPECT_EQ(found.withinReach, c.withinReach) << c.first << ", " << c.second;
        manager.reset();
        manager.registerComponents();
    }
}

TEST_F(WorkPlansTest, PartyMembersHelpWithThePlayersNearestConstruction)
{
    const int self = worker({3, 3, 0}, 0);
    manager.addComponent(self, Party{});
    auto site = [&](const Kelvane::GridPosition& at, int orderedBy) {
        const int entity = manager.createEntity();
        manager.addComponent(entity, Name("wall_site", "wall", "", "", ""));
        manager.addComponent(entity, Position2D(at, 0));
        InProgress progress;
        progress.orderedBy = static_cast<std::uint32_t>(orderedBy);
        manager.addComponent(entity, progress);
        return entity;
    };
    EXPECT_EQ(helping.evaluate(self, PlanGoal(AIGoal::BuildingFinished)).type, 0);
    // One tile away, but ordered by the worker itself: nearness does not make up for the wrong
    // owner.
    site({4, 3, 0}, self);
    EXPECT_EQ(helping.evaluate(self, PlanGoal(AIGoal::BuildingFinished)).type, 0) << "not the player's";
    // Placed before the nearer one, so taking the first site found would fail. From (3, 3) the two
    // lie seven and five tiles away.
    const int far = site({10, 10, 0}, player);
    const int near = site({8, 8, 0}, player);
    const Action action = helping.evaluate(self, PlanGoal(AIGoal::BuildingFinished));
    EXPECT_EQ(action.target, near);
    ASSERT_EQ(action.preconditions.size(), 1u);
    EXPECT_EQ(action.preconditions[0].target, near);
    // (9, 9) touches both (8, 8) and (10, 10), so either site may be chosen, and neither needs a
    // walk.
    moveTo(self, {9, 9, 0});
    const Action beside = helping.evaluate(self, PlanGoal(AIGoal::BuildingFinished));
    EXPECT_TRUE(beside.target == near || beside.target == far);
    EXPECT_TRUE(beside.preconditions.empty());
}

TEST_F(WorkPlansTest, AnUnknownWorkBuildingAddsNothingToTheRegistry)
{
    const int self = worker({3, 3, 0}, 77);
    EXPECT_EQ(working.evaluate(self, PlanGoal(AIGoal::WorkAtBuilding)).type, 0);
    EXPECT_EQ(crafting.evaluate(self, PlanGoal(AIGoal::WorkAtBuilding)).type, 0);
    const BuildingRegistry& registry = BuildingRegistry::instance();
    // Asked with count() because reading through operator[] would itself add the entry. A lookup
    // of that kind inside the actions is what this test would catch.
    EXPECT_EQ(registry.instances.count(77), 0u);
    EXPECT_EQ(registry.buildings.count(77), 0u);
    EXPECT_EQ(registry.orders.count(77), 0u);
}

} // namespace
