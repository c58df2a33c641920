// The planner: its table of plans, the chain search, the idle fallback, flight from fear and plans
// that fail on bad data.

#include <algorithm>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "Kelvane/map/PathFinding.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "ai/AIGoalActionPlanner.h"
#include "ai/AITestSupport.h"
#include "ai/PursuitPlans.h"
#include "components/ActionNames.h"
#include "components/Effects.h"

namespace {

// Runs the goal planner in the small test world, mostly with its table of plans swapped for
// scripted ones that give a fixed action and cost. A test makes creatures, refills the table
// behind planner->plans(), and calls searchChain for one goal, planTurn for whoever is due, or
// checkFleeing for a creature in fear. Results are read from the returned chain, the actor's
// queue, the captured log or the global count of level searches. The base SetUp has to run before
// the planner is used, as it registers the components and makes the level and the player.
class PlannerTest : public AIWorld
{
  protected:
    void SetUp() override
    {
        AIWorld::SetUp();
        planner = std::make_unique<AIGoalActionPlanner>(manager);
    }

    // A member of the derived fixture, so it is destroyed before the manager of the base that it
    // was built on. Each test gets a new one, and a table emptied by one test does not carry over
    // to the next.
    std::unique_ptr<AIGoalActionPlanner> planner;
};

// Answers with a fixed action, or throws, to drive the search.
class ScriptedPlan : public AIPlan
{
  public:
    // The base reads type and cost from the parameter before the member takes it over by move;
    // bases are initialised first, so that order holds. A later change to the member answer alters
    // what evaluate returns, not the values given to the base here.
    ScriptedPlan(Manager& manager, std::string name, std::vector<int> goals, Action answer, bool throws = false)
        : AIPlan(manager, std::move(name), answer.type, std::move(goals), answer.cost), answer(std::move(answer)),
          throws(throws)
    {
    }
    Action evaluate(int, const PlanGoal&) override
    {
        // Counted ahead of the throw, so a call that fails is counted too.
        ++calls;
        if (throws)
            throw std::out_of_range("no name for item type 77");
        return answer;
    }
    // Handed out by value, so a test may replace it between two searches and the next search gets
    // the new one.
    Action answer;
    bool throws;
    int calls = 0;
};

TEST_F(PlannerTest, TableHoldsEveryPlanInSearchOrder)
{
    const std::vector<std::string> attack = {"Melee",       "Ranged",      "Unarmed",       "AbilityDamage",
                                             "AbilityBuff", "AbilityDebuff", "AbilityHeal", "AbilitySummon",
                                             "Fleeing"};
    // Keeps the table's own order while filtering by goal, so a missing, an added or a moved
    // attack plan shows up in the comparison.
    std::vector<std::string> tried;
    for (const auto& plan : planner->plans()) {
        const auto& goals = plan->goalsSatisfied;
        if (std::find(goals.begin(), goals.end(), AIGoal::Attack) != goals.end())
            tried.push_back(plan->name);
    }
    EXPECT_EQ(tried, attack);
    ASSERT_EQ(planner->plans().size(), 32u);
    // Every place of the table holds a plan with rules of its own.
    for (const auto& plan : planner->plans()) {
        // typeid gives the type of the held object only when applied to the object itself, hence
        // the reference; on the smart pointer it would name the pointer's type. A bare AIPlan in
        // the table would compare equal and fail.
        const AIPlan& held = *plan;
        EXPECT_NE(typeid(held), typeid(AIPlan)) << plan->name;
    }
    // The places checked from here on are fixed numbers: a plan put in ahead of them shifts them,
    // and they have to be changed along with the table.
    const AIPlan& summon = *planner->plans()[7];
    EXPECT_EQ(summon.getFurtherGoals(), std::vector<int>{AIGoal::HasSkill});
    EXPECT_EQ(planner->plans()[8]->name, "Pickup");
    EXPECT_FLOAT_EQ(planner->plans()[2]->getCost(), 50.1f);
    EXPECT_EQ(planner->plans().back()->name, "Wander");
}

TEST_F(PlannerTest, CheaperChainWinsAndEqualOnesAreACoinFlip)
{
    const int wolf = creature({5, 5, 0}, {"wolf"}, {});
    // The planner hands out its table as const, so the test casts that away to put in its own
    // plans. The reference stays bound to the planner's vector, which is why later edits reach the
    // next search.
    auto& plans = const_cast<std::vector<std::unique_ptr<AIPlan>>&>(planner->plans());
    plans.clear();
    Action walk(7, "Walking", 0, Kelvane::GridPosition{6, 5, 0}, 1.0f);
    // The bite costs 1 and needs a way, which the walk serves for another 1, so its chain costs 2.
    // The howl below costs 2 alone and needs nothing, which makes the two equal.
    Action bite(9, "Melee", 0, Kelvane::noPosition, 1.0f);
    bite.preconditions.push_back(PlanGoal(AIGoal::PathAvailable));
    plans.push_back(std::make_unique<ScriptedPlan>(manager, "Walking", std::vector<int>{AIGoal::PathAvailable}, walk));
    plans.push_back(std::make_unique<ScriptedPlan>(manager, "Melee", std::vector<int>{AIGoal::Attack}, bite));
    Action howl(19, "AbilityDamage", 0, Kelvane::noPosition, 2.0f);
    plans.push_back(std::make_unique<ScriptedPlan>(manager, "Howl", std::vector<int>{AIGoal::Attack}, howl));

    // Two chains of cost 2: which one wins follows the global engine, and both do over a few seeds.
    std::set<std::string> winners;
    for (std::uint64_t seed = 1; seed <= 16; ++seed) {
        // A fixed seed for each round keeps the outcome the same from run to run, while sixteen of
        // them give both chains a chance to win.
        Kelvane::seedRandom(seed);
        const std::deque<Action> chain = planner->searchChain(wolf, PlanGoal(AIGoal::Attack));
        // The deed stands last in a chain, behind its preconditions, so back() tells which plan
        // won.
        winners.insert(chain.back().name);
        if (chain.back().name == "Melee") {
            ASSERT_EQ(chain.size(), 2u);
            EXPECT_EQ(chain.front().name, "Walking") << "preconditions come first";
        }
    }
    EXPECT_EQ(winners, (std::set<std::string>{"Melee", "AbilityDamage"}));

    // 1.5 against 2 leaves nothing to flip for, so a single search settles it.
    static_cast<ScriptedPlan&>(*plans[2]).answer.cost = 1.5f;
    EXPECT_EQ(planner->searchChain(wolf, PlanGoal(AIGoal::Attack)).back().name, "AbilityDamage");
    // A precondition no plan serves drops the plan that needs it.
    static_cast<ScriptedPlan&>(*plans[2]).answer.preconditions.push_back(PlanGoal(AIGoal::OpeningDoor));
    // The howl would still be the cheaper one at 1.5, so the bite winning at 2 shows that the howl
    // was dropped and not outbid.
    EXPECT_EQ(planner->searchChain(wolf, PlanGoal(AIGoal::Attack)).back().name, "Melee");
}

// The number of level searches tells whether the far walk was looked for: the near walk takes one,
// and the far walk adds a second.
TEST_F(PlannerTest, AWalkThatCannotBeatTheBestChainIsNotSearchedUnlessLogged)
{
    const int worker = creature({1, 8, 0}, {"human"}, {});
    auto& plans = const_cast<std::vector<std::unique_ptr<AIPlan>>&>(planner->plans());
    plans.clear();
    // The game's own walking plan with a base cost of 0, so a walk costs what its path costs, one
    // for each tile here.
    plans.push_back(std::make_unique<AWalk>(manager, "Walking", 7, std::vector<int>{AIGoal::PathAvailable}, 0.0f));
    const auto walkTo = [](const Kelvane::GridPosition& at) {
        PlanGoal walk(AIGoal::PathAvailable);
        walk.position = at;
        return walk;
    };
    // One step and 5: a chain of 6.
    Action near(34, "Near", 0, Kelvane::noPosition, 5.0f);
    near.preconditions.push_back(walkTo({2, 8, 0}));
    plans.push_back(std::make_unique<ScriptedPlan>(manager, "Near", std::vector<int>{AIGoal::WorkAtBuilding}, near));
    plans.push_back(std::make_unique<ScriptedPlan>(manager, "Far", std::vector<int>{AIGoal::WorkAtBuilding},
                                                   Action(30, "Far", 0, Kelvane::noPosition, 1.0f)));
    struct Case
    {
        // Tiles to the east of the worker at x 1. The far chain costs this plus 1: at 12 that is
        // 13 against the near chain's 6, at 5 it is 6 as well.
        int distance;
        // With debugging on, the walk that cannot win is searched all the same.
        bool logged;
        bool farWalked;
    };
    // At 5 tiles the far chain ties the near one and takes its coin flip; at 12 it cannot win.
    for (const Case& c : {Case{12, false, false}, Case{12, true, true}, Case{5, false, true}}) {
        Action far(30, "Far", 0, Kelvane::noPosition, 1.0f);
        far.preconditions.push_back(walkTo({1 + c.distance, 8, 0}));
        static_cast<ScriptedPlan&>(*plans[2]).answer = far;
        GlobalSettings::instance().debugEnabled = c.logged;
        // The counter is global and adds up, so it is put to zero before each search that is
        // measured.
        Kelvane::levelSearchStats() = {};
        const std::deque<Action> chain = planner->searchChain(worker, PlanGoal(AIGoal::WorkAtBuilding));
        // Put back before the checks, because a failing ASSERT leaves the test at once and
        // TearDown does not reset this setting.
        GlobalSettings::instance().debugEnabled = false;
        EXPECT_EQ(Kelvane::levelSearchStats().searches, c.farWalked ? 2u : 1u) << c.distance << c.logged;
        ASSERT_EQ(chain.size(), 2u);
        // At 5 tiles the coin may fall either way, so the winner is checked for the long distance
        // alone.
        if (c.distance > 5)
            EXPECT_EQ(chain.back().name, "Near");
    }
    // Another plan for a way, which may reach a place cheaper than a walk, lets the far walk be
    // searched again.
    plans.push_back(std::make_unique<ScriptedPlan>(manager, "Ferry", std::vector<int>{AIGoal::PathAvailable},
                                                   Action(0, "Ferry")));
    Action far(30, "Far", 0, Kelvane::noPosition, 1.0f);
    far.preconditions.push_back(walkTo({13, 8, 0}));
    static_cast<ScriptedPlan&>(*plans[2]).answer = far;
    Kelvane::levelSearchStats() = {};
    EXPECT_EQ(planner->searchChain(worker, PlanGoal(AIGoal::WorkAtBuilding)).back().name, "Near");
    // Debugging is off and the distance is 12, as in the first case, which took one search. A
    // second plan listed for PathAvailable is what brings the far walk back, even though its
    // answer has type 0.
    EXPECT_EQ(Kelvane::levelSearchStats().searches, 2u);
}

// Whatever the planner remembers about which plan serves which goal has to follow the table, both
// when a plan is added and when the goals of a plan are rewritten in place.
TEST_F(PlannerTest, PlansChangedBetweenSearchesAreTheOnesSearched)
{
    const int wolf = creature({5, 5, 0}, {"wolf"}, {});
    auto& plans = const_cast<std::vector<std::unique_ptr<AIPlan>>&>(planner->plans());
    plans.clear();
    plans.push_back(std::make_unique<ScriptedPlan>(manager, "Melee", std::vector<int>{AIGoal::Attack},
                                                   Action(9, "Melee", 0, Kelvane::noPosition, 1.0f)));
    // This search runs before the howl is added, so anything remembered from it would lack the
    // howl.
    ASSERT_EQ(planner->searchChain(wolf, PlanGoal(AIGoal::Attack)).back().name, "Melee");
    plans.push_back(std::make_unique<ScriptedPlan>(manager, "Howl", std::vector<int>{AIGoal::Attack},
                                                   Action(19, "Howl", 0, Kelvane::noPosition, 0.5f)));
    auto& howl = static_cast<ScriptedPlan&>(*plans[1]);
    struct Case
    {
        std::vector<int> howlServes;
        int goal;
        // Null where no plan serves the goal and the chain has to be empty.
        const char* chosen;
        // How often the search asks the howl.
        int howlCalls;
    };
    // Melee serves Attack at cost 1 throughout, so the howl at 0.5 wins whenever it serves Attack
    // too, and Melee is left when it does not.
    const Case cases[] = {
        {{AIGoal::Attack}, AIGoal::Attack, "Howl", 1},
        {{AIGoal::Relax}, AIGoal::Attack, "Melee", 0},
        {{AIGoal::Relax}, AIGoal::Relax, "Howl", 1},
        // Goals no plan of the game serves, above and below the game's own.
        {{1000}, 1000, "Howl", 1},
        {{-3}, -3, "Howl", 1},
        {{-3}, 1000, nullptr, 0},
        // A goal named twice is still one plan to try.
        {{AIGoal::Attack, AIGoal::Attack}, AIGoal::Attack, "Howl", 1},
    };
    for (const Case& c : cases) {
        howl.goalsSatisfied = c.howlServes;
        howl.calls = 0;
        const std::deque<Action> chain = planner->searchChain(wolf, PlanGoal(c.goal));
        // The null case is split off because comparing a std::string with a null character pointer
        // is undefined. In the other branch an empty chain is compared as an empty name, as back()
        // must not be called on it.
        if (c.chosen == nullptr)
            EXPECT_TRUE(chain.empty()) << c.goal;
        else
            EXPECT_EQ(chain.empty() ? "" : chain.back().name, c.chosen) << c.goal;
        EXPECT_EQ(howl.calls, c.howlCalls) << c.goal;
    }
}

TEST_F(PlannerTest, ThrowingPlanCountsAsNotApplyingAndIsReportedOnce)
{
    const int wolf = creature({5, 5, 0}, {"wolf"}, {});
    auto& plans = const_cast<std::vector<std::unique_ptr<AIPlan>>&>(planner->plans());
    plans.clear();
    plans.push_back(std::make_unique<ScriptedPlan>(manager, "Wield", std::vector<int>{AIGoal::Attack},
                                                   Action(11, "Wield"), true));
    plans.push_back(std::make_unique<ScriptedPlan>(manager, "Melee", std::vector<int>{AIGoal::Attack},
                                                   Action(9, "Melee", 0, Kelvane::noPosition, 1.0f)));
    // Has to be in place before the first search: the failure is reported once, and later rounds
    // would leave nothing to capture.
    LogCapture errors;
    for (int round = 0; round < 3; ++round)
        EXPECT_EQ(planner->searchChain(wolf, PlanGoal(AIGoal::Attack)).back().name, "Melee");
    const std::string text = errors.text();
    EXPECT_NE(text.find("Wield"), std::string::npos);
    EXPECT_NE(text.find(std::to_string(wolf)), std::string::npos);
    EXPECT_NE(text.find("no name for item type 77"), std::string::npos);
    // Looks on from one character past the first hit, so a report repeated in the second or third
    // round would be found.
    EXPECT_EQ(text.find("no name", text.find("no name") + 1), std::string::npos) << text;
}

TEST_F(PlannerTest, WhoGetsPlanned)
{
    const int wolf = creature({5, 5, 0}, {"wolf"}, {});
    const int dead = creature({7, 7, 0}, {"wolf"}, {});
    // The dead wolf keeps its components and its tile; health at 0 is what sets it apart from the
    // living one.
    manager.getComponent<Health>(dead).current = 0.0f;
    auto& plans = const_cast<std::vector<std::unique_ptr<AIPlan>>&>(planner->plans());
    // With no plans left, the idle action is all that can reach a queue, so an empty queue means
    // the creature was not planned at all.
    plans.clear();
    for (int state : {10, 25, 26, 27}) {
        manager.getComponent<Player>(player).state = state;
        planner->planTurn();
        EXPECT_TRUE(queueOf(wolf).empty()) << state;
    }
    manager.getComponent<Player>(player).state = 31;
    planner->planTurn();
    // No plan serves any goal: it idles once.
    ASSERT_EQ(queueOf(wolf).size(), 1u);
    EXPECT_EQ(queueOf(wolf).front().type, ActionType::Standing);
    EXPECT_EQ(queueOf(wolf).front().name, "Idle");
    EXPECT_TRUE(queueOf(dead).empty());
}

// The steps cost 1, 2, 3 and 4 and the deed 5, so the planned cost has to be 15 on each turn, with
// the queue holding step0 to step3 and then the deed.
TEST_F(PlannerTest, TheChosenChainFillsTheQueueInOrderWhereverTheLastOneEnded)
{
    // Four steps before the deed: a chain spanning the queue's blocks. Between turns some of it is
    // carried out and the rest dropped, so each chain is queued after a different front.
    const int wolf = creature({5, 5, 0}, {"wolf"}, {});
    auto& plans = const_cast<std::vector<std::unique_ptr<AIPlan>>&>(planner->plans());
    plans.clear();
    const std::vector<int> stepGoals{AIGoal::PathAvailable, AIGoal::HasItem, AIGoal::ItemWielded,
                                     AIGoal::OpeningDoor};
    std::vector<std::string> names;
    for (std::size_t i = 0; i < stepGoals.size(); ++i) {
        names.push_back("step" + std::to_string(i));
        const Action step(7, names.back(), 0, Kelvane::noPosition, static_cast<float>(i + 1));
        plans.push_back(
            std::make_unique<ScriptedPlan>(manager, names.back(), std::vector<int>{stepGoals[i]}, step));
    }
    names.push_back("deed");
    Action deed(9, "deed", 0, Kelvane::noPosition, 5.0f);
    for (const int goal : stepGoals)
        deed.preconditions.push_back(PlanGoal(goal));
    // planTurn picks the goal itself, so the deed serves the goals from 0 to 63 and whichever of
    // them is picked leads to it. The four step goals are left out so that the deed cannot be
    // chosen as a step towards itself.
    std::vector<int> everyOtherGoal;
    for (int goal = 0; goal < 64; ++goal)
        if (std::find(stepGoals.begin(), stepGoals.end(), goal) == stepGoals.end())
            everyOtherGoal.push_back(goal);
    plans.push_back(std::make_unique<ScriptedPlan>(manager, "deed", everyOtherGoal, deed));

    // How many actions are taken off the front before the rest is cleared; 5 uses up the whole
    // chain. Uneven counts in a row make the next chain start at differing places in the queue's
    // storage.
    for (const std::size_t carriedOut : {0u, 1u, 2u, 4u, 3u, 5u, 1u, 2u, 2u}) {
        SCOPED_TRACE(carriedOut);
        planner->planTurn();
        std::vector<std::string> queued;
        for (const Action& action : queueOf(wolf))
            queued.push_back(action.name);
        EXPECT_EQ(queued, names);
        EXPECT_FLOAT_EQ(manager.getComponent<Actor>(wolf).plannedCost, 15.0f);
        for (std::size_t i = 0; i < carriedOut && !queueOf(wolf).empty(); ++i)
            queueOf(wolf).pop_front();
        queueOf(wolf).clear();
    }
}

TEST_F(PlannerTest, FearSendsItRunningFromTheLowestEnemy)
{
    const int hare = creature({5, 5, 0}, {"hare"}, {});
    Effects effects;
    ActiveEffect fear;
    fear.ability.effects.push_back(AbilityEffect{EffectKind::Fear, EffectValue::ofInt(1)});
    // The flight takes its time limit from this end.
    fear.endTime = 50.0f;
    effects.activeEffects.push_back(fear);
    manager.addComponent(hare, effects);

    std::deque<Action> queue;
    EXPECT_FALSE(planner->checkFleeing(hare, queue)) << "nothing in sight to run from";
    // Bare ids are enough, with no creature behind them. The lower one is listed second, so taking
    // the first as written would give 12.
    aiOf(hare).visibleEnemies = {12, 7};
    ASSERT_TRUE(planner->checkFleeing(hare, queue));
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.front().type, ActionType::Fleeing);
    EXPECT_EQ(queue.front().target, 7);
    EXPECT_EQ(queue.front().timeLimit, 50.0f);
    EXPECT_FALSE(planner->checkFleeing(hare, queue)) << "already running";

    WorldClock::instance().minute = 51.0f;
    // The old flight has to go first, or the refusal could just as well mean that the hare is
    // already running.
    queue.clear();
    EXPECT_FALSE(planner->checkFleeing(hare, queue)) << "the fear has ended";
}

} // namespace
