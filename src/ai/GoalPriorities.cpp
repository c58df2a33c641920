/*
 * Builds a creature's list of goals with priorities and looks up enemies it remembers.
 * prioritizeGoals gathers bodily needs, then the schedule, then enemies, adds two standing goals
 * and sorts upwards, so the most pressing goal ends up last. A creature with InProgress gets no
 * goals, and one the player is busy with gets only Relax. The weights share one scale, so changing
 * one shifts its rank against all the others. The enemy steps also tidy the ArtificialIntelligence
 * component, dropping enemies without a position, a vanished target and memories of entities that
 * are gone.
 */
#include "ai/GoalPriorities.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <shared_mutex>

#include "ai/AILog.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Consumer.h"
#include "components/InProgress.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Party.h"
#include "components/Position2D.h"
#include "components/Stamina.h"
#include "components/Tags.h"
#include "core/DayNight.h"
#include "core/WorldClock.h"
#include "data/history/CompanyRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "systems/crafting/Recipes.h"
#include "systems/movement/MovementRules.h"

namespace {

// Lies above wandering at 0.8 and below an attack at 1.0 or more, so duty beats idling and gives
// way to a fight.
constexpr float kScheduleWeight = 0.9f;
// How long, in world minutes, a creature goes on counting an enemy it noticed as known.
constexpr float kAwarenessWindow = 30.0f;

// An enemy here is anyone bearing at least one tag from the creature's own enemies list. Id 0 and
// entities without Tags never match.
bool hasEnemyTag(Manager& manager, int entity, const ArtificialIntelligence& ai)
{
    if (entity == 0 || !manager.has<Tags>(entity))
        return false;
    for (const std::string& tag : manager.getComponent<Tags>(entity).tags)
        if (std::find(ai.enemies.begin(), ai.enemies.end(), tag) != ai.enemies.end())
            return true;
    return false;
}

// The player is talking, trading, producing with or petting this creature: it waits.
bool lockedByPlayer(Manager& manager, int entity)
{
    // Read once into a local, so both lookups below concern the same player.
    const int player = playerEntityId;
    if (!manager.has<Actor>(player))
        return false;
    const std::deque<Action>& queue = manager.getComponent<Actor>(player).actionQueue;
    // Only the action at the back of the player's queue counts; an earlier one aimed at this
    // creature does not hold it.
    if (queue.empty() || queue.back().target != entity)
        return false;
    const int type = queue.back().type;
    return type == ActionType::Production || type == ActionType::Conversing || type == ActionType::Trade ||
           type == ActionType::Pet;
}

// Hunger hides thirst: the thirst goal is added only when there is no hunger goal. Stamina and
// fatigue are judged separately and can both appear.
void addNeedGoals(GoalList& goals, int entity, Manager& manager)
{
    if (manager.has<Consumer>(entity)) {
        const Consumer& consumer = manager.getComponent<Consumer>(entity);
        // The divisor is a fixed 100, not maxFood, and each stage adds a whole point: food 40 at
        // stage 1 gives 0.6 + 1 = 1.6. The added millionths differ from need to need, so needs
        // that would otherwise tie get a fixed order.
        if (consumer.food < consumer.maxFood || consumer.hungerStage > 0)
            goals.emplace_back(AIGoal::ReduceHunger,
                               1.0f - consumer.food / 100.0f + static_cast<float>(consumer.hungerStage) + 1e-6f);
        else if (consumer.water < consumer.maxWater || consumer.thirstStage > 0)
            goals.emplace_back(AIGoal::ReduceThirst,
                               1.0f - consumer.water / 100.0f + static_cast<float>(consumer.thirstStage) + 2e-6f);
    }
    if (manager.has<Stamina>(entity)) {
        const Stamina& stamina = manager.getComponent<Stamina>(entity);
        // The weight grows with the stamina value itself: 60 of 100 gives 1.5. Fatigue of 90 or
        // more suppresses this goal, leaving the fatigue goal alone.
        if (stamina.stamina > 40.0f && stamina.fatigue < 90.0f)
            goals.emplace_back(AIGoal::IncreaseStamina, stamina.stamina / stamina.maxStamina * 2.5f + 3e-6f);
        // Fatigue 80 of 100 gives 2.4, which outranks an attack on a visible enemy at 1.1.
        if (stamina.fatigue > 60.0f)
            goals.emplace_back(AIGoal::ReduceFatigue, stamina.fatigue / stamina.maxFatigue * 3.0f + 4e-6f);
    }
}

// Ascending, equal ones kept in order, as std::stable_sort leaves them, without the buffer it takes
// at every call; a priority that is not a number orders nothing, and such a list is left to it.
void sortByPriority(GoalList& goals)
{
    const auto lower = [](const auto& a, const auto& b) { return a.second < b.second; };
    if (std::any_of(goals.begin(), goals.end(), [](const auto& goal) { return std::isnan(goal.second); })) {
        std::stable_sort(goals.begin(), goals.end(), lower);
        return;
    }
    for (std::size_t i = 1; i < goals.size(); ++i) {
        // Copied out because the shifting below overwrites its slot. The strict comparison stops
        // at an equal priority, so 0.9 A, 0.8 B, 0.9 C becomes B, A, C with A still ahead of C.
        const std::pair<int, float> goal = goals[i];
        std::size_t at = i;
        for (; at > 0 && lower(goal, goals[at - 1]); --at)
            goals[at] = goals[at - 1];
        goals[at] = goal;
    }
}

} // namespace

// Sorting a copy of the ids makes the outcome of a scan independent of how the awareness container
// orders its entries: the lowest matching id is met first.
std::vector<std::uint32_t> awarenessInIdOrder(const ArtificialIntelligence& ai)
{
    std::vector<std::uint32_t> ids;
    ids.reserve(ai.awareness.size());
    for (const auto& entry : ai.awareness)
        ids.push_back(entry.first);
    std::sort(ids.begin(), ids.end());
    return ids;
}

GoalList prioritizeGoals(int entity, Manager& manager)
{
    GoalList goals;
    prioritizeGoals(entity, manager, goals);
    return goals;
}

// Fills a list owned by the caller, dropping what it held. The entity must have
// ArtificialIntelligence, which addEnemyGoals reads without a test.
void prioritizeGoals(int entity, Manager& manager, GoalList& goals)
{
    goals.clear();
    if (manager.has<InProgress>(entity))
        return;
    if (debugLogging() && manager.has<Name>(entity)) {
        const Name& name = manager.getComponent<Name>(entity);
        aiDebug("Prioritizing goals for [{}] {}", name.definitionId, name.name);
    }
    if (lockedByPlayer(manager, entity)) {
        aiDebug("Locked goals, waiting for player to talk.");
        goals.emplace_back(AIGoal::Relax, 0.7f);
        return;
    }
    addNeedGoals(goals, entity, manager);
    addScheduleGoals(goals, entity, manager);
    addEnemyGoals(goals, entity, manager);
    // These two are added on every full pass, so the list then has at least two entries.
    // EnemyInSight at 0.01 ranks below everything else with a positive weight above that.
    goals.emplace_back(AIGoal::WanderAround, 0.8f);
    goals.emplace_back(AIGoal::EnemyInSight, 0.01f);
    if (debugLogging())
        for (const auto& [goal, priority] : goals)
            aiDebug("Goal {} has priority {}", aiGoalName(goal), priority);
    sortByPriority(goals);
}

void addScheduleGoals(GoalList& goals, int entity, Manager& manager)
{
    // A party member helps while anything at all is in progress, and this comes before the night
    // check, so building work goes ahead of sleep.
    if (manager.has<Party>(entity) && manager.getStorage<InProgress>().size() > 0) {
        goals.emplace_back(AIGoal::BuildingFinished, kScheduleWeight);
        return;
    }
    const WorldClock& clock = WorldClock::instance();
    if (isNight(clock)) {
        goals.emplace_back(AIGoal::Sleep, kScheduleWeight);
        return;
    }
    // From here on only members of a company outside the party have a daily schedule; for the
    // others the function adds nothing by day.
    if (!manager.has<Member>(entity) || manager.has<Party>(entity))
        return;
    // There is no return here, so in these phases a worker gets Relax and WorkAtBuilding with
    // equal weight. The stable sort keeps Relax before the work goal.
    if (clock.phase == 8 || clock.phase == 9)
        goals.emplace_back(AIGoal::Relax, kScheduleWeight);
    if (workplaceOf(manager, entity) != 0) {
        goals.emplace_back(AIGoal::WorkAtBuilding, kScheduleWeight);
        return;
    }
    const std::uint32_t company = manager.getComponent<Member>(entity).company;
    if (company == 0)
        return;
    CompanyRegistry& companies = CompanyRegistry::instance();
    int kind = 0;
    {
        std::shared_lock lock(companies.lock);
        // Only the number is copied out, so the lock is gone before the list is touched. The const
        // view keeps the call to reading, which is all a shared lock permits.
        kind = std::as_const(companies).getCompany(company).kind;
    }
    goals.emplace_back(kind == 2 ? AIGoal::PatrolSettlement : AIGoal::Relax, kScheduleWeight);
}

// Adds at most one KeepDistance and at most one Attack goal. Attack comes from the first source
// that applies: a visible enemy, then a remembered one, then the commanded target.
void addEnemyGoals(GoalList& goals, int entity, Manager& manager)
{
    ArtificialIntelligence& ai = manager.getComponent<ArtificialIntelligence>(entity);
    // Has to come first: the distance check below reads the position of every enemy left in the
    // set.
    std::erase_if(ai.visibleEnemies, [&](std::uint32_t enemy) { return !manager.has<Position2D>(enemy); });

    if (ai.behaviors.count(16) != 0 && manager.has<Position2D>(entity)) {
        const Position2D& own = manager.getComponent<Position2D>(entity);
        for (std::uint32_t enemy : ai.visibleEnemies)
            if (MovementRules::reach(own.grid(), manager.getComponent<Position2D>(static_cast<int>(enemy)).grid()) ==
                1) {
                // At 1.5 stepping away outranks attacking a visible enemy at 1.1. One adjacent
                // enemy is enough, hence the break.
                goals.emplace_back(AIGoal::KeepDistance, 1.5f);
                break;
            }
    }
    aiInfo("Enemies in set: {}", ai.visibleEnemies.size());
    aiInfo("Visible entities:");
    for (std::uint32_t enemy : ai.visibleEnemies)
        if (ai.visible.count(enemy) != 0) {
            aiInfo("Enemy found in visible {}", enemy);
            goals.emplace_back(AIGoal::Attack, 1.1f);
            return;
        }
    aiInfo("Aware of entities:");
    const float now = WorldClock::instance().minute;
    for (std::uint32_t known : awarenessInIdOrder(ai)) {
        // Noticed at minute 100, an enemy still counts at 130 and is passed over at 131.
        if (now > ai.awareness.at(known) + kAwarenessWindow)
            continue;
        if (ai.hostile.count(known) != 0) {
            aiInfo("Enemy from attacked by nearby {}", known);
            goals.emplace_back(AIGoal::Attack, 1.0f);
            return;
        }
        if (hasEnemyTag(manager, static_cast<int>(known), ai)) {
            aiInfo("Enemy nearby {}", known);
            goals.emplace_back(AIGoal::Attack, 1.0f);
            return;
        }
    }
    // Reached only when neither loop above found an enemy. A target that no longer has a Name is
    // cleared, so it is not looked at again.
    if (ai.target != 0) {
        if (manager.has<Name>(ai.target)) {
            aiInfo("Commanded to target {}", ai.target);
            goals.emplace_back(AIGoal::Attack, 2.0f);
        } else {
            ai.target = 0;
        }
    }
}

namespace {

// The shared scan of both lookups; `forget` collects entries of entities that are gone.
template <typename Found>
int scanAwareness(Manager& manager, int entity, std::string_view prefix, bool checkPosition,
                  std::vector<std::uint32_t>* forget, Found found)
{
    // Walks the remembered ids upwards and stops at the first that passes every test, after
    // handing it to found. The entity needs ArtificialIntelligence and Position2D.
    const ArtificialIntelligence& ai = manager.getComponent<ArtificialIntelligence>(entity);
    const int level = manager.getComponent<Position2D>(entity).z;
    const float now = WorldClock::instance().minute;
    for (std::uint32_t known : awarenessInIdOrder(ai)) {
        const int other = static_cast<int>(known);
        // Tested before age and sight, so that even outdated entries of vanished entities are
        // collected. With checkPosition a missing position is enough to skip an entry; otherwise
        // it is id 0 or a missing Name.
        if (checkPosition ? !manager.has<Position2D>(other) : (other == 0 || !manager.has<Name>(other))) {
            if (forget)
                forget->push_back(known);
            continue;
        }
        // Visible entities are left out: this search is for enemies the creature remembers but
        // cannot see at the moment.
        if (ai.visible.count(known) != 0)
            continue;
        // The commanded target is exempt from the time limit, so it can be looked for however long
        // ago it was noticed.
        if (ai.awareness.at(known) < now - kAwarenessWindow && other != ai.target)
            continue;
        if (!manager.has<Position2D>(other))
            continue;
        const Position2D& at = manager.getComponent<Position2D>(other);
        const bool attacker = ai.hostile.count(known) != 0;
        if (!attacker && !hasEnemyTag(manager, other, ai))
            continue;
        if (at.z != level)
            continue;
        found(other, at, attacker);
        return other;
    }
    return 0;
}

} // namespace

std::pair<int, Kelvane::GridPosition> findAwareEnemy(Manager& manager, int entity, std::string_view prefix)
{
    std::vector<std::uint32_t> gone;
    Kelvane::GridPosition position = Kelvane::noPosition;
    const int enemy = scanAwareness(manager, entity, prefix, false, &gone,
                                    [&](int other, const Position2D& at, bool attacker) {
                                        position = at.grid();
                                        if (attacker)
                                            aiInfo("{}: Found enemy (attacked by) {} at position {},{},{}",
                                                   prefix, other, at.x, at.y, at.z);
                                        else
                                            aiInfo("{}: Found enemy {} at position {},{},{}", prefix, other,
                                                   at.x, at.y, at.z);
                                    });
    if (enemy != 0)
        return {enemy, position};
    // Erasing waits until the scan is over, as the scan works on the same awareness entries. After
    // a match the function has already returned, and the dead entries stay until a call that finds
    // nobody.
    ArtificialIntelligence& ai = manager.getComponent<ArtificialIntelligence>(entity);
    for (std::uint32_t known : gone)
        ai.awareness.erase(known);
    aiInfo("{}: Not aware of any enemies.", prefix);
    return {0, Kelvane::noPosition};
}

// Unlike findAwareEnemy it forgets nothing and leaves the creature's memory unchanged, and it
// passes over an entity without a position at the first test.
int findAwareEnemyId(Manager& manager, int entity, std::string_view prefix)
{
    const int enemy = scanAwareness(manager, entity, prefix, true, nullptr,
                                    [&](int other, const Position2D& at, bool) {
                                        aiInfo("{}: Found enemy {} at position {},{},{}", prefix, other, at.x,
                                               at.y, at.z);
                                    });
    if (enemy == 0)
        aiInfo("{}: Not aware of any enemies.", prefix);
    return enemy;
}
