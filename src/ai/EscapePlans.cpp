/*
 * Each evaluate checks the components its plan needs, looks for a tile or a path, and answers with
 * a priced Action, or with makeAction() when the plan does not apply. Fleeing and retreating look
 * only one step away and cope with a missing Moveable by adding a transport goal; following and
 * patrolling ask RegionMap for a path and refuse without Moveable. Those paths run backwards, with
 * the destination at the front and the next step at the back. Patrolling also reads the building
 * registry, which other threads write, so it holds that registry's read lock while it chooses.
 */
#include "ai/EscapePlans.h"

#include <cstdlib>

#include "Kelvane/map/PathFinding.h"
#include "Kelvane/map/TileDirections.h"
#include "Kelvane/util/Random.h"
#include "ai/AILog.h"
#include "ai/PursuitPlans.h"
#include "ai/WorkBuildings.h"
#include "components/ActionNames.h"
#include "components/ArtificialIntelligence.h"
#include "components/Controlled.h"
#include "components/Member.h"
#include "components/Moveable.h"
#include "components/Name.h"
#include "components/Party.h"
#include "components/Position2D.h"
#include "core/maps/RegionMap.h"
#include "data/history/BuildingRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"

namespace {

// Start value of the search for the nearest enemy, so an enemy at this distance or beyond is not
// fled from.
constexpr int kEscapeFarAway = 1000;
constexpr int kEscapeFollowTries = 150;
constexpr int kEscapeFollowLimit = 1000;
constexpr int kEscapePatrolLimit = 2000;
constexpr int kEscapePatrolBehavior = 5;

// Reduces a difference of whatever size to one step: 7 gives 1, -3 gives -1 and 0 stays 0.
int escapeSign(int value)
{
    return (value > 0) - (value < 0);
}

// A diagonal step counts as one and levels are added on top: from (2,3,0) to (5,1,1) it is
// max(3,2) + 1 = 4.
int escapeDistance(const Kelvane::GridPosition& a, const Kelvane::GridPosition& b)
{
    return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)) + std::abs(a.z - b.z);
}

// The direction must already be wrapped to 0..7: a negative one would become a huge index in the
// cast.
Kelvane::GridPosition escapeStep(const Kelvane::GridPosition& from, int direction)
{
    const glm::ivec3& offset = TileDirections::ring3[static_cast<std::size_t>(direction)];
    return {from.x + offset.x, from.y + offset.y, from.z + offset.z};
}

bool escapeCanEnter(Manager& manager, const Kelvane::GridPosition& tile, bool doorsOpen)
{
    const RegionMap& region = RegionMap::instance();
    const LocalMap* level = region.levelAt(tile.z);
    // The null check has to come first because the level is dereferenced last, and the bounds are
    // tested before the level is asked about the tile.
    return level && region.isInBounds(tile) && level->canEnter(manager, tile, true, doorsOpen);
}

// Without legs of its own the creature still wants the tile: another way of getting there is planned.
void escapeNeedsTransport(Action& action, const Kelvane::GridPosition& tile)
{
    PlanGoal transport(AIGoal::PathAvailable);
    transport.position = tile;
    action.preconditions.push_back(transport);
}

} // namespace

// Finds the nearest visible enemy that has a position and offers the tile fleeTile gives for it.
// The goal is ignored; what the creature sees decides.
Action AFleeing::evaluate(int entity, const PlanGoal&)
{
    const bool coward = manager->has<ArtificialIntelligence>(entity) &&
                        manager->getComponent<ArtificialIntelligence>(entity).isCoward();
    // The coward test stands first because it also covers a missing ArtificialIntelligence, which
    // the next operand reads.
    if (!coward || manager->getComponent<ArtificialIntelligence>(entity).visibleEnemies.empty() ||
        !manager->has<Position2D>(entity)) {
        aiInfo("AFleeing: Fleeing unavailable, not a coward, no enemies or no position component.");
        return makeAction();
    }
    const Kelvane::GridPosition own = manager->getComponent<Position2D>(entity).grid();
    int target = 0;
    int best = kEscapeFarAway;
    Kelvane::GridPosition tile = Kelvane::noPosition;
    // Ascending ids, so of equally near enemies the lower id is fled from.
    for (std::uint32_t enemy : manager->getComponent<ArtificialIntelligence>(entity).visibleEnemies) {
        const int id = static_cast<int>(enemy);
        if (!manager->has<Position2D>(id))
            continue;
        const Kelvane::GridPosition at = manager->getComponent<Position2D>(id).grid();
        const int distance = escapeDistance(own, at);
        // Only a strictly nearer enemy replaces the choice. Target and tile change together, so
        // when the nearest enemy leaves no way out the plan is refused, even if a farther one had
        // yielded a tile.
        if (distance >= best)
            continue;
        best = distance;
        target = id;
        tile = fleeTile(entity, own, at);
    }
    if (target == 0 || tile == Kelvane::noPosition) {
        aiInfo("AFleeing: Fleeing unavailable, no valid path.");
        return makeAction();
    }
    Action action(actionType, name, target, tile, cost);
    if (!manager->has<Moveable>(entity)) {
        aiInfo("AFleeing: Missing Moveable, look for other transport options.");
        escapeNeedsTransport(action, tile);
    }
    aiInfo("AFleeing: Available, matched target {}, running towards {},{},{}.", target, tile.x, tile.y,
           tile.z);
    return action;
}

Kelvane::GridPosition AFleeing::fleeTile(int entity, const Kelvane::GridPosition& own,
                                         const Kelvane::GridPosition& enemy)
{
    const bool doorsOpen = !hasTagTwo(*manager, entity);
    // One step per axis, whatever the gap: own (5,5,0) and enemy (2,5,0) give (1,0,0), so the
    // first tile tried is (6,5,0). A difference in level counts too and moves that tile up or
    // down.
    const glm::ivec3 away{escapeSign(own.x - enemy.x), escapeSign(own.y - enemy.y),
                          escapeSign(own.z - enemy.z)};
    const Kelvane::GridPosition straight{own.x + away.x, own.y + away.y, own.z + away.z};
    if (escapeCanEnter(*manager, straight, doorsOpen))
        return straight;
    // Standing on the enemy's tile gives no direction: start from the one opposite the first.
    int n = away == glm::ivec3{0, 0, 0} ? 4 : 8;
    // If no ring offset equals the direction, n keeps its start value; 8 then acts like 0 in the
    // modulo below.
    for (int i = 0; i < 8; ++i)
        if (TileDirections::ring3[static_cast<std::size_t>(i)] == away)
            n = i;
    const Kelvane::GridPosition flat{own.x, own.y, own.z};
    // Fans out from n on the creature's own level. With n = 2 the order is 3, 1, 4, 0, 5, 7;
    // direction 6, the one opposite n, is left out because it would lead back towards the enemy.
    // The added 8 keeps n - i from going negative.
    for (int i = 1; i <= 3; ++i) {
        for (const int direction : {(n + i) % 8, (n - i + 8) % 8}) {
            const Kelvane::GridPosition candidate = escapeStep(flat, direction);
            if (escapeCanEnter(*manager, candidate, doorsOpen))
                return candidate;
        }
    }
    return Kelvane::noPosition;
}

// The goal's enemy must be set, but it does not steer the step: retreatTile judges only the
// surrounding tiles. The action therefore carries target 0.
Action ARetreat::evaluate(int entity, const PlanGoal& goal)
{
    if (goal.target == 0) {
        aiInfo("ARetreat: No enemy in goal.");
        return makeAction();
    }
    const Kelvane::GridPosition tile = retreatTile(entity);
    if (tile == Kelvane::noPosition) {
        aiInfo("ARetreat: Nowhere to move.");
        return makeAction();
    }
    Action action(actionType, name, 0, tile, cost);
    if (!manager->has<Moveable>(entity)) {
        aiInfo("ARetreat: Missing Moveable, look for other transport options.");
        escapeNeedsTransport(action, tile);
    }
    aiInfo("ARetreat: Available, running towards {},{},{}.", tile.x, tile.y, tile.z);
    return action;
}

Kelvane::GridPosition ARetreat::retreatTile(int entity)
{
    if (!manager->has<Position2D>(entity))
        return Kelvane::noPosition;
    const Kelvane::GridPosition own = manager->getComponent<Position2D>(entity).grid();
    const RegionMap& region = RegionMap::instance();
    // All eight neighbours are recorded before one is chosen, since judging a tile needs the state
    // of the tiles on both sides of it in the ring.
    bool taken[8] = {};
    for (int i = 0; i < 8; ++i) {
        const TileLayer& top = region.topLayerAt(escapeStep(own, i));
        taken[i] = top.entityId != 0 && top.blocksMovement;
    }
    for (int i = 0; i < 8; ++i) {
        // A free tile is skipped only when both ring neighbours are taken: with 0 and 2 taken,
        // direction 1 is passed over, while with 0 alone taken it is accepted. Adding 7 is
        // stepping back by one without a negative index.
        if (taken[i] || (taken[(i + 1) % 8] && taken[(i + 7) % 8]))
            continue;
        const Kelvane::GridPosition tile = escapeStep(own, i);
        aiInfo("ARetreat: Found a retreat path to {},{},{}", tile.x, tile.y, tile.z);
        return tile;
    }
    return Kelvane::noPosition;
}

// The answer when the follower has no place or path to go to, or its next step is the owner's own
// tile. It is a real Standing action at no cost, unlike the refusal from makeAction().
Action AFollow::standStill() const
{
    return Action(ActionType::Standing, name, 0, Kelvane::noPosition, 0.0f);
}

// Picks a free tile near the owner, finds a path there and plans just its first step, so the next
// evaluation can react to an owner who has moved on.
Action AFollow::evaluate(int entity, const PlanGoal&)
{
    if (!manager->has<Moveable>(entity) || !manager->has<Position2D>(entity)) {
        aiInfo("AFollow: Missing Moveable.");
        return makeAction();
    }
    const bool controlled = manager->has<Controlled>(entity);
    if (!controlled && !manager->has<Party>(entity)) {
        aiDebug("AFollow: Entity is not controlled and not in a party");
        return makeAction();
    }
    // Control outranks the party: a charmed party member follows whoever charmed it.
    const int owner =
        controlled ? manager->getComponent<Controlled>(entity).controller : playerEntityId.load();
    // Only a controller has to have a Name; the player is accepted without one. A position is
    // needed from either, as the search is centred on it.
    if (owner == 0 || (controlled && !manager->has<Name>(owner)) || !manager->has<Position2D>(owner)) {
        aiDebug("AFollow: Unknown owner");
        return makeAction();
    }
    const Kelvane::GridPosition home = manager->getComponent<Position2D>(owner).grid();
    const bool doorsOpen = !hasTagTwo(*manager, entity);
    Kelvane::GridPosition place = Kelvane::noPosition;
    for (int attempt = 0; attempt < kEscapeFollowTries && place == Kelvane::noPosition; ++attempt) {
        // The radius runs from 0 to 9 and then starts again, so 150 tries make fifteen rounds. The
        // first try has radius 0 and tests the owner's own tile; widening from there prefers
        // places close by.
        const int r = attempt % 10;
        const int dy = Kelvane::randomInt(-r, r);
        const int dx = Kelvane::randomInt(-r, r);
        const Kelvane::GridPosition candidate{home.x - dx, home.y - dy, home.z};
        if (escapeCanEnter(*manager, candidate, doorsOpen))
            place = candidate;
    }
    if (place == Kelvane::noPosition) {
        aiInfo("AFollow: AI Entity can't find place to protect {} starting from position {},{},{}. Inserting "
               "idle instead.",
               owner, home.x, home.y, home.z);
        return standStill();
    }
    const Kelvane::GridPosition own = manager->getComponent<Position2D>(entity).grid();
    aiInfo("AFollow: Checking path from {},{},{} to {},{},{}", own.x, own.y, own.z, place.x, place.y,
           place.z);
    const std::vector<Kelvane::GridPosition> path = RegionMap::instance().findPath(
        *manager, own, place, kEscapeFollowLimit, false, true, octileDistance, false);
    if (path.empty())
        return standStill();
    // This affects the log alone: a path that ends somewhere other than the chosen place is still
    // followed.
    if (path.front() == place)
        aiInfo("AFollow: Found path of size {}", path.size());
    std::vector<PlanGoal> blockers = blockerPreconditions(*manager, entity, path, "APatrol:");
    // The last element is the tile next to be entered. When that is the owner's tile the follower
    // is already beside it and must not step onto it.
    const Kelvane::GridPosition first = path.back();
    if (first == home)
        return standStill();
    // One step per plan, priced by the whole way.
    Action action(actionType, name, 0, first, static_cast<float>(path.size()) + cost);
    // A path of 7 tiles costs 7 plus the plan's own cost, yet the action holds a single tile. The
    // blockers were gathered from the whole path.
    action.path = {first};
    action.preconditions = std::move(blockers);
    return action;
}

std::mt19937_64& APatrol::random()
{
    static std::mt19937_64 engine(1);
    return engine;
}

// Requires the patrol behaviour, a body that can move and a non-zero company. Unlike following, it
// hands over the whole path.
Action APatrol::evaluate(int entity, const PlanGoal&)
{
    if (!manager->has<ArtificialIntelligence>(entity) ||
        !manager->getComponent<ArtificialIntelligence>(entity).behaviors.contains(kEscapePatrolBehavior)) {
        aiInfo("APatrol: Missing patrolling behavior.");
        return makeAction();
    }
    if (!manager->has<Moveable>(entity) || !manager->has<Position2D>(entity)) {
        aiInfo("APatrol: Missing Moveable.");
        return makeAction();
    }
    if (!manager->has<Member>(entity)) {
        aiInfo("APatrol: Missing Member.");
        return makeAction();
    }
    if (manager->getComponent<Member>(entity).company == 0) {
        aiInfo("APatrol: Not in a Company.");
        return makeAction();
    }
    std::vector<Kelvane::GridPosition> path = patrolPath(entity);
    if (path.empty()) {
        aiInfo("APatrol: Unable to find the path to patrol.");
        return makeAction();
    }
    Action action(actionType, name, 0, path.front(), static_cast<float>(path.size()) + cost);
    action.preconditions = blockerPreconditions(*manager, entity, path, "APatrol:");
    // The path is moved last because the action's position, its cost and the blocker search all
    // read it first.
    action.path = std::move(path);
    return action;
}

// The caller must have checked Position2D, which is read here without a test. One building is
// drawn per call; if its border cannot be reached, no second building is tried.
std::vector<Kelvane::GridPosition> APatrol::patrolPath(int entity)
{
    const Position2D& own = manager->getComponent<Position2D>(entity);
    BuildingMapRect rect;
    {
        // The history tasks write the placements from other threads. Only the ids and the chosen
        // footprint are read: a copy of every placement, names and materials, cost more than the walk.
        BuildingRegistry& registry = BuildingRegistry::instance();
        WorldReadLock guard(registry.lock);
        std::vector<unsigned> ids;
        for (const auto& [id, placed] : registry.instances)
            if (placed.region == own.region && placed.footprint.width > 0 && placed.footprint.height > 0 &&
                placed.position != Kelvane::noPosition)
                ids.push_back(id);
        if (ids.empty())
            return {};
        Kelvane::shuffleList(random(), ids);
        // The footprint is copied so that the lock can end with this block, before the slow path
        // searches. The lookup cannot miss, as the id came from the same map under the same lock.
        rect = registry.instances.at(ids.back()).footprint;
    }
    const auto [left, right, bottom, top] = tileBounds(rect);
    std::vector<Kelvane::GridPosition> border;
    // Both bounds are inclusive: x 2..4 and y 2..4 give 9 tiles less the middle one, so 8. A
    // footprint one tile wide is all border.
    for (int x = left; x <= right; ++x)
        for (int y = bottom; y <= top; ++y)
            if (x == left || x == right || y == bottom || y == top)
                border.push_back({x, y, 0});
    Kelvane::shuffleList(random(), border);
    const Kelvane::GridPosition from = own.grid();
    const RegionMap& region = RegionMap::instance();
    for (const Kelvane::GridPosition& tile : border) {
        std::vector<Kelvane::GridPosition> path =
            region.findPath(*manager, from, tile, kEscapePatrolLimit, false, true, octileDistance, false);
        // A path that stops short of the tile is rejected and the next border tile is tried, so an
        // unreachable building costs one search per border tile.
        if (!path.empty() && path.front() == tile)
            return path;
    }
    return {};
}
