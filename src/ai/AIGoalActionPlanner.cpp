/*
 * Plans by recursive search: an action that needs something first has each of its preconditions
 * searched as a goal of its own, and the steps found go in front of it. planTurn walks the
 * creatures with empty queues, tries their goals one after another and queues the first chain
 * found. The search reads lookup tables from goal to plans, so indexPlans must run before
 * searchSteps, as both public ways into the search see to. Plans that throw are caught and logged,
 * and walkFloor lets the search drop a costly plan before its paths are searched.
 */
#include "ai/AIGoalActionPlanner.h"

#include <algorithm>
#include <exception>
#include <iterator>

#include "Kelvane/ecs/StorageLists.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/util/Random.h"
#include "ai/AILog.h"
#include "ai/AbilityPlans.h"
#include "ai/EscapePlans.h"
#include "ai/FightingPlans.h"
#include "ai/GoalPriorities.h"
#include "ai/ItemPlans.h"
#include "ai/NeedPlans.h"
#include "ai/PursuitPlans.h"
#include "ai/WorkPlans.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Effects.h"
#include "components/Health.h"
#include "components/Name.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "core/WorldClock.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "systems/movement/MovementRules.h"

namespace {

// Appends, so the order of the calls is the order of `plans_`, which the tables by goal keep and
// the search follows.
template <typename Plan>
void addPlan(std::vector<std::unique_ptr<AIPlan>>& plans, Manager& manager, const char* name, int type,
             std::vector<int> goals, float cost, std::vector<int> further = {})
{
    plans.push_back(std::make_unique<Plan>(manager, name, type, std::move(goals), cost, std::move(further)));
}

// Goals up to this are looked up by number; every goal of the game is.
constexpr int kIndexedGoals = 64;

// Death, the two endings and the credits after them.
bool planningPaused(int state)
{
    // The camera holds are tested as a range with both ends included, so a state numbered between
    // them pauses planning too.
    return state == PlayerState::DeathMessage ||
           (state >= PlayerState::FirstCameraHold && state <= PlayerState::LastCameraHold);
}

} // namespace

// A goal may be served by several plans, which then compete by the cost of their whole chains and
// not by the number given here alone. A plan that serves several goals, as the two for sleeping
// do, is entered under each of them.
AIGoalActionPlanner::AIGoalActionPlanner(Manager& manager) : System(manager)
{
    using namespace AIGoal;
    auto& p = plans_;
    addPlan<AMelee>(p, manager, "Melee", 9, {Attack}, 1.1f);
    addPlan<ARanged>(p, manager, "Ranged", 10, {Attack}, 1.0f);
    addPlan<AUnarmed>(p, manager, "Unarmed", 9, {Attack}, 50.1f);
    addPlan<AAbilityDamage>(p, manager, "AbilityDamage", 19, {Attack}, 0.5f);
    addPlan<AAbilityBuff>(p, manager, "AbilityBuff", 19, {Attack}, 0.25f);
    addPlan<AAbilityDebuff>(p, manager, "AbilityDebuff", 19, {Attack}, 0.3f);
    addPlan<AAbilityHeal>(p, manager, "AbilityHeal", 19, {Attack}, 0.2f);
    addPlan<AAbilitySummon>(p, manager, "AbilitySummon", 19, {Attack}, 0.2f, {HasSkill});
    addPlan<APickUp>(p, manager, "Pickup", 13, {HasItem}, 0.3f);
    addPlan<AWield>(p, manager, "Wield", 11, {ItemWielded}, 0.5f);
    addPlan<AUnwield>(p, manager, "Unwield", 12, {ItemUnequipped}, 0.7f);
    addPlan<ARest>(p, manager, "Rest", 4, {IncreaseStamina}, 1.0f);
    addPlan<ASleepInWorkplace>(p, manager, "SleepInWorkplace", 6, {ReduceFatigue, Sleep}, 80.0f);
    addPlan<ASleepOnSpot>(p, manager, "SleepOnSpot", 6, {ReduceFatigue, Sleep}, 90.0f);
    addPlan<ADrink>(p, manager, "Drink", 2, {ReduceThirst}, 0.1f);
    addPlan<ADrinkFromMap>(p, manager, "DrinkFromMap", 3, {ReduceThirst, WaterSource}, 0.1f);
    addPlan<AEat>(p, manager, "Eat", 1, {ReduceHunger}, 0.05f);
    addPlan<AFleeing>(p, manager, "Fleeing", 8, {Attack}, 2.0f);
    addPlan<ARetreat>(p, manager, "Retreating", 7, {KeepDistance}, 1.0f);
    addPlan<ATeleportAway>(p, manager, "TeleportingAway", 19, {KeepDistance}, 0.1f);
    addPlan<ATracking>(p, manager, "Tracking", 7, {EnemyInSight}, 1.0f);
    addPlan<AChase>(p, manager, "Chasing", 7, {PathAvailable}, 0.2f);
    // walkFloor adds this plan's cost for every walk it foresees. Another kind of plan for
    // PathAvailable, or a second AWalk, turns that shortcut off; the search still works but looks
    // through more paths.
    addPlan<AWalk>(p, manager, "Walking", 7, {PathAvailable}, 0.0f);
    addPlan<APatrol>(p, manager, "Patrol", 7, {WorkAtBuilding}, 0.0f);
    addPlan<AFollow>(p, manager, "Follow", 7, {WanderAround}, 0.0f);
    addPlan<AWorkingAtBuilding>(p, manager, "WorkingAtBuilding", 34, {WorkAtBuilding}, 100.0f);
    addPlan<ACrafting>(p, manager, "Crafting", 16, {WorkAtBuilding}, 1.0f);
    addPlan<AFishing>(p, manager, "Fishing", 30, {WorkAtBuilding}, 1.0f);
    addPlan<ABuilding>(p, manager, "Building", 17, {BuildingFinished}, 1.0f);
    addPlan<ARelaxAtHome>(p, manager, "RelaxAtHome", 28, {Relax}, 40.0f);
    addPlan<AIdle>(p, manager, "Idle", 28, {Relax}, 80.0f);
    addPlan<AWander>(p, manager, "Wander", 28, {WanderAround}, 1.0f);
}

// Returns 0 when planning is paused and 1 after a pass, whether or not a creature had to plan.
// Each creature that plans leaves its loop with at least one action queued: a flight, a chain or
// the idle action.
int AIGoalActionPlanner::planTurn()
{
    const int player = playerEntityId;
    if (manager->has<Player>(player) && planningPaused(manager->getComponent<Player>(player).state))
        return 0;
    indexPlans();
    const WorldClock& clock = WorldClock::instance();
    // Most creatures have something to do: whether one has is read straight from the list of actors.
    const Kelvane::StorageLists<const Actor> actors(manager->getStorage<Actor>());
    const auto busy = [&actors](int entity) { return !actors.of(entity).actionQueue.empty(); };
    const Kelvane::StorageLists<const Health> healths(manager->getStorage<Health>());
    // Counted ahead because the path searches' shared view of the map is opened with the number of
    // creatures expected to use it. Health is not looked at here, so the count may include some
    // that are skipped below.
    int planning = 0;
    for (int entity : manager->view<Name, Actor, ArtificialIntelligence>())
        planning += busy(entity) ? 0 : 1;
    // Each creature that plans searches a path or two.
    const PassWalkTiles::Open walking(walkTiles_, *manager, planning);
    for (int entity : manager->view<Name, Actor, ArtificialIntelligence>()) {
        if (busy(entity))
            continue;
        // A creature without a Health component is planned for like a living one.
        if (healths.contains(entity) && healths.of(entity).current <= 0.0f)
            continue;
        selectEntityLog(*manager, entity);
        aiDebug("----- Start of AIGoalActionPlanner -----");
        aiDebug("time {}, last action {}", clock.minute, actors.of(entity).time);
        // May still hold goals the previous creature never got to, since its loop ends at the
        // first chain found.
        GoalList& goals = goals_;
        prioritizeGoals(entity, *manager, goals);
        // The queue is looked up again after every search: a plan may add components and so move it.
        auto queue = [&]() -> std::deque<Action>& { return manager->getComponent<Actor>(entity).actionQueue; };
        while (queue().empty()) {
            if (goals.empty()) {
                aiInfo("AI have no goals available. Idling for 1.0 turn.");
                // Reached when no goals were given or each one failed. The action fills the queue,
                // so the creature is not planned for again until it is done.
                queue().emplace_back(ActionType::Standing, "Idle", 0, Kelvane::noPosition, 0.0f);
                break;
            }
            // Asked before each goal is taken, so fear goes ahead of even the most pressing one.
            if (checkFleeing(entity, queue()))
                break;
            // Goals are taken from the back, so the list has to be sorted with the most pressing
            // last.
            const int goal = goals.back().first;
            goals.pop_back();
            // Stands in while the search runs and is replaced by the chain's real total. It stays
            // at 10000 when the goals tried lead to nothing and the creature idles.
            manager->getComponent<Actor>(entity).plannedCost = 10000.0f;
            std::vector<Action> chain = searchSteps(entity, PlanGoal(goal));
            if (chain.empty()) {
                aiInfo("No actions chosen.");
                continue;
            }
            float total = 0.0f;
            for (const Action& action : chain)
                total += action.cost;
            // Fetched only now, after the search, because a reference taken before it could point
            // to where the component used to be.
            Actor& planned = manager->getComponent<Actor>(entity);
            // Appended at the back of the empty queue, where its block has room: assigning inserts at the
            // front and takes a new block for nearly every creature.
            for (Action& action : chain)
                planned.actionQueue.push_back(std::move(action));
            planned.plannedCost = total;
            if (debugLogging()) {
                aiInfo("{} {} actions chosen:", entity, manager->getComponent<Name>(entity).getFullName());
                for (const Action& action : planned.actionQueue)
                    aiInfo("{} [target: {} - {},{},{}]", actionTypeName(action.type), action.target,
                           action.position.x, action.position.y, action.position.z);
                Kelvane::getLogger("")->flush();
            }
        }
        aiDebug("----- End of AIGoalActionPlanner -----");
    }
    return 1;
}

// Rebuilds both tables and `floorWalk_` from `plans_`. The tables hold bare pointers into that
// list, so they must be built again once a plan is removed from it.
void AIGoalActionPlanner::indexPlans()
{
    // The inner lists are emptied but not freed, so building them again each pass reuses their
    // room.
    for (std::vector<AIPlan*>& serving : plansByGoal_)
        serving.clear();
    plansByOtherGoal_.clear();
    plansByGoal_.resize(kIndexedGoals);
    for (const std::unique_ptr<AIPlan>& plan : plans_)
        for (const int goal : plan->goalsSatisfied) {
            // With 64 indexed goals, goal 63 goes into the vector, while 64 or a negative number
            // goes into the map.
            std::vector<AIPlan*>& serving = goal >= 0 && goal < kIndexedGoals
                                                ? plansByGoal_[static_cast<std::size_t>(goal)]
                                                : plansByOtherGoal_[goal];
            // A goal named twice by one plan still has it asked once.
            if (serving.empty() || serving.back() != plan.get())
                serving.push_back(plan.get());
        }
    // Only a walk reaches a place without a target (a chase needs one): the floor holds while the
    // plans for a way are one walk and chases.
    floorWalk_ = nullptr;
    for (AIPlan* plan : plansServing(AIGoal::PathAvailable)) {
        // A second walk fails this test because `floorWalk_` is already set, and it is no chase
        // either, so it ends in the branch that gives the floor up.
        if (dynamic_cast<const AWalk*>(plan) != nullptr && floorWalk_ == nullptr) {
            floorWalk_ = plan;
        } else if (dynamic_cast<const AChase*>(plan) == nullptr) {
            floorWalk_ = nullptr;
            break;
        }
    }
}

// The reference stays good until the tables are next built. A goal no plan serves gets the shared
// empty list, so callers can loop without a check.
const std::vector<AIPlan*>& AIGoalActionPlanner::plansServing(int goal) const
{
    static const std::vector<AIPlan*> none;
    if (goal >= 0 && static_cast<std::size_t>(goal) < plansByGoal_.size())
        return plansByGoal_[static_cast<std::size_t>(goal)];
    const auto found = plansByOtherGoal_.find(goal);
    return found != plansByOtherGoal_.end() ? found->second : none;
}

// Only faults derived from std::exception are caught; anything else ends the pass.
Action AIGoalActionPlanner::evaluateSafely(AIPlan& plan, int entity, const PlanGoal& goal)
{
    try {
        return plan.evaluate(entity, goal);
    } catch (const std::exception& fault) {
        const std::string reason = fault.what();
        // The key is plan and message without the creature, so a fault that hits fifty creatures
        // alike is logged once, with the first one's id.
        if (reportedFaults_.insert(plan.name + '\n' + reason).second)
            Kelvane::getLogger("errors.log")
                ->error("AIGoalActionPlanner: plan {} failed for entity {}: {}", plan.name, entity, reason);
        return plan.makeAction();
    }
}

// Only searches: the creature's queue is left as it is, and neither fear nor health is looked at.
std::deque<Action> AIGoalActionPlanner::searchChain(int entity, const PlanGoal& goal)
{
    indexPlans();
    std::vector<Action> best = searchSteps(entity, goal);
    return std::deque<Action>(std::make_move_iterator(best.begin()), std::make_move_iterator(best.end()));
}

// Chains are built in vectors, as even an empty deque allocates; only the chosen one becomes a deque.
std::vector<Action> AIGoalActionPlanner::searchSteps(int entity, const PlanGoal& goal)
{
    const std::string goalName = debugLogging() ? aiGoalName(goal.goal) : std::string();
    aiInfo("Searching for action chain for goal {}", goalName);
    float bestCost = 1e9f;
    std::vector<Action> best;
    for (AIPlan* plan : plansServing(goal.goal)) {
        aiInfo("Found plan {} for goal {}", plan->name, goalName);
        Action action = evaluateSafely(*plan, entity, goal);
        // Type 0 marks a plan that doesn't apply to this creature now.
        if (action.type == 0)
            continue;
        // A chain that must cost more than the best one so far can neither win nor tie: its walks are
        // not searched. The log tells of every search, so a logged creature searches them all.
        if (bestCost < 1e9f && !action.preconditions.empty() && !debugLogging()) {
            // Only a floor strictly above the best cost rules a plan out; an equal one could still
            // tie and win the draw below.
            const std::optional<float> floor = walkFloor(entity, action);
            if (floor && *floor > bestCost)
                continue;
        }
        std::vector<Action> chain;
        float sum = 0.0f;
        bool complete = true;
        for (const PlanGoal& precondition : action.preconditions) {
            std::vector<Action> sub = searchSteps(entity, precondition);
            // One precondition that can't be met drops the whole plan, along with the steps
            // already gathered for it.
            if (sub.empty()) {
                if (debugLogging())
                    aiInfo("Missing actions for precondition {}, entity {}, position {},{},{}, can't continue "
                           "with action {}",
                           aiGoalName(precondition.goal), precondition.target, precondition.position.x,
                           precondition.position.y, precondition.position.z, actionTypeName(action.type));
                complete = false;
                break;
            }
            if (std::any_of(sub.begin(), sub.end(), [](const Action& step) { return step.type == 0; })) {
                complete = false;
                break;
            }
            for (Action& step : sub) {
                sum += step.cost;
                chain.push_back(std::move(step));
            }
        }
        if (!complete) {
            aiInfo("Couldn't fulfill preconditions for plan {}", plan->name);
            continue;
        }
        sum += action.cost;
        chain.push_back(std::move(action));
        // The draw is made only on an exact tie. Of three equal chains the last wins half the time
        // and the first two a quarter each, as each newcomer faces the current best.
        if (sum < bestCost || (sum == bestCost && Kelvane::randomBool())) {
            best = std::move(chain);
            bestCost = sum;
        }
    }
    if (!best.empty())
        aiInfo("Established a chain of {} actions for goal {}.", best.size(), goalName);
    else
        aiInfo("Couldn't find any action chain for goal {}.", goalName);
    return best;
}

// With one walk of reach 6, a walk cost of 0 and an action cost of 1.1 the floor is 7.1: the plan
// is passed over when a chain costing 5 is known, but searched when the best so far costs 8.
std::optional<float> AIGoalActionPlanner::walkFloor(int entity, const Action& action) const
{
    if (!manager->has<Position2D>(entity))
        return std::nullopt;
    const AIPlan* walk = floorWalk_;
    if (walk == nullptr)
        return std::nullopt;
    const Kelvane::GridPosition own = manager->getComponent<Position2D>(entity).grid();
    // Summed as the search sums the chain: float sums of non-negative terms never fall below the
    // same sums of smaller terms.
    float floor = 0.0f;
    // A single precondition that isn't a plain walk leaves the whole action without a floor, as
    // its cost can't be bounded from here.
    for (const PlanGoal& precondition : action.preconditions) {
        if (precondition.goal != AIGoal::PathAvailable || precondition.target != 0 ||
            precondition.position == Kelvane::noPosition || precondition.position.z != own.z)
            return std::nullopt;
        // A path of n tiles, the start left out, ends at most n tiles away along either axis; one
        // that stops short of its place is no walk.
        floor += static_cast<float>(MovementRules::reach(own, precondition.position)) + walk->cost;
    }
    return floor + action.cost;
}

// Returns true only when it has replaced the whole queue with a single flight. The entity must
// have an ArtificialIntelligence component, which is fetched without a check.
bool AIGoalActionPlanner::checkFleeing(int entity, std::deque<Action>& queue)
{
    if (!manager->has<Effects>(entity))
        return false;
    const Effects& effects = manager->getComponent<Effects>(entity);
    if (!effects.hasEffectKind(EffectKind::Fear, WorldClock::instance().minute))
        return false;
    // A flight already under way is left alone, so its time limit doesn't start over.
    if (!queue.empty() && queue.front().type == ActionType::Fleeing)
        return false;
    const ArtificialIntelligence& ai = manager->getComponent<ArtificialIntelligence>(entity);
    if (ai.visibleEnemies.empty())
        return false;
    // The first in the set's own order; distance plays no part.
    const int enemy = static_cast<int>(*ai.visibleEnemies.begin());
    queue.clear();
    Action flight(ActionType::Fleeing, "Fleeing", enemy);
    flight.timeLimit = effects.getFearTime();
    queue.push_back(std::move(flight));
    aiInfo("AIGoalActionPlanner: AI is fleeing from {}!", enemy);
    return true;
}
