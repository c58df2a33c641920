/*
 * Answers a creature's bodily needs and idle hours with one proposed action per plan: eating,
 * drinking, resting, sleeping, relaxing at the workplace or just standing. Each evaluate first
 * checks the components it will read, then picks a target from the backpack, the world or the
 * workplace, and gives a bare makeAction() when nothing fits. Where the creature has to be
 * somewhere else first, a PathAvailable goal is attached as precondition. Sleep may also get a
 * time limit, in absolute minutes of the world clock. The building registry is read under its
 * lock, and the random engine for relaxing is shared by all creatures.
 */
#include "ai/NeedPlans.h"

#include <cmath>
#include <mutex>
#include <shared_mutex>

#include "Kelvane/util/Random.h"
#include "ai/AILog.h"
#include "ai/GoalPriorities.h"
#include "ai/PursuitPlans.h"
#include "ai/WorkBuildings.h"
#include "components/ActionNames.h"
#include "components/Equipment.h"
#include "components/Food.h"
#include "components/LiquidSource.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Ownership.h"
#include "components/Persona.h"
#include "components/Position2D.h"
#include "components/RestingPlace.h"
#include "components/Stamina.h"
#include "core/DayNight.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/history/BuildingRegistry.h"
#include "data/manager/Manager.h"
#include "systems/crafting/Recipes.h"
#include "systems/movement/MovementRules.h"

namespace {

// Both limits are inclusive: sleep on the spot is offered from fatigue 85, and from 90 a worker no
// longer walks to the bed.
constexpr float kNeedSleepOnSpotFatigue = 85.0f;
constexpr float kNeedSleepAtOnceFatigue = 90.0f;
// A length, not a time of day: it is added to the clock's current minute to form the limit.
constexpr float kNeedSpotSleepMinutes = 300.0f;
constexpr double kNeedRelaxDetourChance = 0.1;
// Exclusive limit of the water search: a source at reach 1000 or more is not found.
constexpr int kNeedWaterSearchStart = 1000;

// Used for carried vessels and for sources on the map alike, so a type added here becomes
// drinkable in both plans.
bool needDrinkableLiquid(int type)
{
    return type == 1 || type == 2 || type == 3 || type == 7 || type == 8;
}

// A target of 0 means the tile itself is the aim and no entity on it.
PlanGoal needPathGoal(int target, const Kelvane::GridPosition& at)
{
    PlanGoal goal(AIGoal::PathAvailable);
    goal.target = target;
    goal.position = at;
    return goal;
}

// The minute of the day as the night rule counts it: 480 is the clock's minute 0.
float needDayMinute(const WorldClock& clock)
{
    // The fallback keeps fmod from getting a divisor of 0, which would yield NaN.
    const float day = clock.minutesPerDay > 0 ? static_cast<float>(clock.minutesPerDay) : 1440.0f;
    // With a day of 1440, clock minute 100 becomes 580, and 1000 becomes 1480 and wraps round to
    // 40.
    return std::fmod(clock.minute + 480.0f, day);
}

// Sleepers rise at 120 and lie down at 1260 of the night rule's day.
float needNightSleepEnd(const WorldClock& clock)
{
    // The result is a minute on the world clock, not of the day: the minutes still to go are added
    // to the present one. With a day of 1440, m = 60 ends the sleep 60 minutes from now, and m =
    // 1300 aims at 1560, which is 260 minutes away.
    const float m = needDayMinute(clock);
    const float day = clock.minutesPerDay > 0 ? static_cast<float>(clock.minutesPerDay) : 1440.0f;
    float target = 120.0f;
    // Between rising and lying down the next turning point is 1260; from 1260 on it is the rising
    // of the following day, hence the added day.
    if (m > 120.0f && m < 1260.0f)
        target = 1260.0f;
    else if (m >= 1260.0f)
        target = day + 120.0f;
    return clock.minute + (target - m);
}

} // namespace

// The first food in backpack order is taken, without comparing it to the rest.
Action AEat::evaluate(int entity, const PlanGoal&)
{
    if (!manager->has<Equipment>(entity)) {
        aiInfo("AEat: No Equipment.");
        return makeAction();
    }
    // An entry of 0 is an empty place in the backpack, not an entity, and must be skipped before
    // any component is asked for.
    for (std::uint32_t item : manager->getComponent<Equipment>(entity).backpack) {
        if (item == 0 || !manager->has<Food>(static_cast<int>(item)))
            continue;
        aiInfo("AEat: Available item {} to eat.", item);
        return Action(actionType, name, static_cast<int>(item), Kelvane::noPosition, cost);
    }
    aiInfo("AEat: Nothing to eat in equipment.");
    return makeAction();
}

// As with food, the first fitting vessel in backpack order is the answer. The liquid's type is
// tested, its amount is not.
Action ADrink::evaluate(int entity, const PlanGoal&)
{
    if (!manager->has<Equipment>(entity)) {
        aiInfo("ADrink: No Equipment.");
        return makeAction();
    }
    for (std::uint32_t item : manager->getComponent<Equipment>(entity).backpack) {
        const int carried = static_cast<int>(item);
        // An empty vessel is still offered: the drinking itself finds it dry.
        if (item == 0 || !manager->has<LiquidSource>(carried) ||
            !needDrinkableLiquid(manager->getComponent<LiquidSource>(carried).liquidType))
            continue;
        aiInfo("ADrink: Available.");
        return Action(actionType, name, carried, Kelvane::noPosition, cost);
    }
    aiInfo("ADrink: Nothing in equipment to drink.");
    return makeAction();
}

// Looks at every liquid source that has a position and keeps the nearest; of two equally near the
// first one met stays.
Action ADrinkFromMap::evaluate(int entity, const PlanGoal&)
{
    if (!manager->has<Position2D>(entity)) {
        aiInfo("ADrinkFromMap: No water source nearby.");
        return makeAction();
    }
    const Kelvane::GridPosition own = manager->getComponent<Position2D>(entity).grid();
    ++planStorageScans().drinkFromMap;
    int best = kNeedWaterSearchStart;
    int source = 0;
    Kelvane::GridPosition at = Kelvane::noPosition;
    for (int candidate : manager->view<LiquidSource, Position2D>()) {
        const LiquidSource& liquid = manager->getComponent<LiquidSource>(candidate);
        const Kelvane::GridPosition tile = manager->getComponent<Position2D>(candidate).grid();
        // Unlike a carried vessel, a dry source is left out, as it would cost a walk for nothing.
        // Sources without a place on the map have no distance to measure.
        if (liquid.amount == 0 || tile == Kelvane::noPosition || !needDrinkableLiquid(liquid.liquidType))
            continue;
        const int distance = MovementRules::reach(own, tile);
        if (distance < best) {
            best = distance;
            source = candidate;
            at = tile;
        }
    }
    if (source == 0) {
        aiInfo("ADrinkFromMap: No water source nearby.");
        return makeAction();
    }
    aiInfo("ADrinkFromMap: Found water source at {},{},{}.", at.x, at.y, at.z);
    // The reach is added to the plan's cost, so near water is cheaper: reach 7 with a cost of 1
    // makes 8.
    Action action(actionType, name, source, at, static_cast<float>(best) + cost);
    // Even from beside it: the walk turns the drinker towards the water.
    action.preconditions.push_back(needPathGoal(source, at));
    return action;
}

// Fatigue acts as the mark that stamina can recover to. With fatigue 25 and stamina 40 resting is
// offered; with both at 40 there is nothing to regain.
Action ARest::evaluate(int entity, const PlanGoal&)
{
    if (!manager->has<Stamina>(entity)) {
        aiInfo("ARest: No Stamina.");
        return makeAction();
    }
    const Stamina& stamina = manager->getComponent<Stamina>(entity);
    // Rest gives stamina back only down to the fatigue.
    if (stamina.fatigue >= stamina.stamina) {
        aiInfo("ARest: Full stamina.");
        return makeAction();
    }
    aiInfo("ARest: Available.");
    return Action(actionType, name, 0, Kelvane::noPosition, cost);
}

// Needs neither bed nor workplace, only enough fatigue, and ends after a fixed time whatever the
// hour.
Action ASleepOnSpot::evaluate(int entity, const PlanGoal&)
{
    if (!manager->has<Stamina>(entity)) {
        aiInfo("ASleepOnSpot: Missing Stamina.");
        return makeAction();
    }
    const Stamina& stamina = manager->getComponent<Stamina>(entity);
    if (stamina.fatigue < kNeedSleepOnSpotFatigue) {
        aiInfo("ASleepOnSpot: Fatigue too low {}, Stamina: {}.", stamina.fatigue, stamina.stamina);
        return makeAction();
    }
    Action action(actionType, name, 0, Kelvane::noPosition, cost);
    action.timeLimit = WorldClock::instance().minute + kNeedSpotSleepMinutes;
    return action;
}

// Settles on a bed first and then chooses between three kinds of sleep: at once where the creature
// stands, in the bed until the night's end, or in the bed by day. The Member check has to come
// before value1 is read.
Action ASleepInWorkplace::evaluate(int entity, const PlanGoal&)
{
    if (!manager->has<Stamina>(entity)) {
        aiInfo("ASleepInWorkplace: Missing Stamina.");
        return makeAction();
    }
    if (!manager->has<Member>(entity)) {
        aiInfo("ASleepInWorkplace: Not a Member.");
        return makeAction();
    }
    if (workplaceOf(*manager, entity) == 0) {
        aiInfo("ASleepInWorkplace: Not employed in any building.");
        return makeAction();
    }
    // value1 holds the entity id of the creature's own bed, 0 if it has none. An id whose entity
    // no longer has a Name counts as gone, and a free bed is searched for instead.
    const int assigned = static_cast<int>(manager->getComponent<Member>(entity).value1);
    const int bed = assigned != 0 && manager->has<Name>(assigned) ? assigned : findRestingPlace(entity);
    if (bed == 0) {
        aiInfo("ASleepInWorkplace: No resting places available.");
        return makeAction();
    }
    const WorldClock& clock = WorldClock::instance();
    // Too tired to walk: target 0 and no position make it sleep on the spot. The test follows the
    // search for a bed, so a worker for whom none was found does not get this far.
    if (manager->getComponent<Stamina>(entity).fatigue >= kNeedSleepAtOnceFatigue) {
        Action action(ActionType::Sleeping, name, 0, Kelvane::noPosition, cost);
        action.timeLimit = clock.minute + kNeedSpotSleepMinutes;
        return action;
    }
    const Kelvane::GridPosition bedTile =
        manager->has<Position2D>(bed) ? manager->getComponent<Position2D>(bed).grid() : Kelvane::noPosition;
    const bool night = isNight(clock);
    // The kind of sleep replaces the plan's own actionType: night sleep is a separate action from
    // a nap by day.
    Action action(night ? ActionType::SleepingUntilDawn : ActionType::Sleeping, name, bed, bedTile, cost);
    const bool standsThere =
        manager->has<Position2D>(entity) && manager->getComponent<Position2D>(entity).grid() == bedTile;
    // A walk is added only if the creature is not yet on the bed's tile and that tile can be
    // entered. The last argument is false for a creature with tag two, the same value ARelaxAtHome
    // calls doorsOpen.
    if (!standsThere &&
        RegionMap::instance().isPassable(*manager, bedTile, true, !hasTagTwo(*manager, entity))) {
        action.preconditions.push_back(needPathGoal(0, bedTile));
        aiInfo("ASleepInWorkplace: Targeting resting place {} at {},{},{}", bed, bedTile.x, bedTile.y,
               bedTile.z);
    }
    // Only sleep at night gets its limit from the clock; a nap in bed by day keeps the limit the
    // action was built with.
    if (night)
        action.timeLimit = needNightSleepEnd(clock);
    return action;
}

// Goes through the building level by level and answers with the first bed that is free, not the
// nearest one; 0 means none.
int ASleepInWorkplace::findRestingPlace(int entity)
{
    if (!manager->has<Member>(entity))
        return 0;
    const std::uint32_t workplace = workplaceOf(*manager, entity);
    std::vector<int> levels;
    std::vector<Kelvane::GridPosition> area;
    {
        BuildingRegistry& registry = BuildingRegistry::instance();
        // Held only while the levels and tiles are copied. The search below works on those copies,
        // so the lock is already released when tiles and components are read.
        std::shared_lock guard(registry.lock);
        const auto found = registry.instances.find(workplace);
        if (found == registry.instances.end() || found->second.mapName.empty())
            return 0;
        // A map a mod no longer brings leaves the building without beds rather than stopping the turn.
        if (!registry.hasBuildingMap(found->second.mapName))
            return 0;
        // The map's levels are offsets from the building's own height: at z = 2, offsets -1, 0 and
        // 1 become levels 1, 2 and 3.
        for (const auto& [offset, grid] : registry.getBuildingMap(found->second.mapName).levels)
            levels.push_back(found->second.position.z + offset);
        area = buildingTiles(found->second.footprint, 0);
    }
    const RegionMap& region = RegionMap::instance();
    for (int z : levels) {
        // The tile is taken by value, since its z is overwritten for each level while `area` is
        // used again for the next.
        for (Kelvane::GridPosition tile : area) {
            tile.z = z;
            // A tile without layers has no top layer, so this test must stay ahead of topLayerAt.
            if (region.layerCount(tile) == 0)
                continue;
            // Only the topmost layer is looked at: a bed with another layer above it is not found.
            const TileLayer& top = region.topLayerAt(tile);
            const int bed = top.entityId;
            if (top.blocksMovement || bed == 0 || !manager->has<RestingPlace>(bed))
                continue;
            if (!manager->has<Ownership>(bed))
                return bed;
            const int owner = manager->getComponent<Ownership>(bed).owner;
            // Ownership bars the creature only if the owner is someone else who works in the same
            // building. Its own bed, and one whose owner works elsewhere or is gone, may be used.
            const bool coWorker = owner != 0 && owner != entity && manager->has<Name>(owner) &&
                                  manager->has<Member>(owner) && workplaceOf(*manager, owner) == workplace;
            const bool ownerDead = manager->has<Persona>(owner) && manager->getComponent<Persona>(owner).dead;
            if (!coWorker || ownerDead)
                return bed;
        }
    }
    return 0;
}

// One engine serves all creatures and starts from a fixed seed, so the same calls in the same
// order give the same choices in each run. Drawing changes its state, so two threads must not use
// it at once.
std::mt19937_64& ARelaxAtHome::random()
{
    static std::mt19937_64 engine(1);
    return engine;
}

// Applies to workers who are in the same region as their building. Those outside its footprint are
// sent in; those inside mostly stay where they are.
Action ARelaxAtHome::evaluate(int entity, const PlanGoal&)
{
    if (!manager->has<Member>(entity)) {
        aiInfo("ARelaxAtHome: Not a Member.");
        return makeAction();
    }
    const std::uint32_t workplace = workplaceOf(*manager, entity);
    if (workplace == 0) {
        aiInfo("ARelaxAtHome: Not working at any buildings.");
        return makeAction();
    }
    const std::optional<BuildingPlace> placed = placeOfBuilding(workplace);
    if (!placed || !manager->has<Position2D>(entity) ||
        manager->getComponent<Position2D>(entity).region != placed->region) {
        aiInfo("ARelaxAtHome: Not in same world position as work building.");
        return makeAction();
    }
    Action action(actionType, name, 0, Kelvane::noPosition, cost);
    const Kelvane::GridPosition own = manager->getComponent<Position2D>(entity).grid();
    // Now and then someone inside walks to another spot under the roof.
    const bool detour = Kelvane::randomDouble(random()) < kNeedRelaxDetourChance;
    // Compares x and y only, so someone above or below the building's level also counts as inside.
    if (!placed->footprint.contains(own.x, own.y) || detour) {
        std::vector<Kelvane::GridPosition> tiles = buildingTiles(placed->footprint, placed->position.z);
        // After the shuffle the first tile that passes is a random one, and workers spread out
        // instead of heading for the same corner.
        Kelvane::shuffleList(random(), tiles);
        const RegionMap& region = RegionMap::instance();
        const bool doorsOpen = !hasTagTwo(*manager, entity);
        for (const Kelvane::GridPosition& tile : tiles) {
            // The floor mark is required besides passability, so a tile inside the footprint that
            // lacks it is not chosen. If no tile passes, the action is offered without a walk.
            if (region.hasFloorMark(tile) && region.isPassable(*manager, tile, true, doorsOpen)) {
                action.preconditions.push_back(needPathGoal(0, tile));
                aiInfo("ARelaxAtHome: Needs to go to the building.");
                break;
            }
        }
    }
    aiInfo("ARelaxAtHome: Available.");
    return action;
}

// Has no refusing path and reads nothing of the creature, so it is available even when each of the
// plans above has turned the creature down.
Action AIdle::evaluate(int, const PlanGoal&)
{
    // Standing costs nothing once chosen; the plan's cost only ranks it below the others.
    return Action(actionType, name, 0, Kelvane::noPosition, 0.0f);
}
