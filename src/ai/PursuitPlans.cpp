/*
 * Works out for a creature whether and how it can chase, walk, track or wander, and returns each
 * choice as an Action with a tile and a cost. Each evaluate tests components and situation first
 * and gives up with a bare makeAction() when a test fails. Chasing, walking and tracking get their
 * path from requestPath, which returns it destination first: front() is the far end, back() the
 * end near the creature. Chasing and walking then turn blocked tiles on it into goals through
 * blockerPreconditions. Wandering only picks a tile and leaves the path to a PathAvailable goal.
 */
#include "ai/PursuitPlans.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "Kelvane/map/PathFinding.h"
#include "Kelvane/util/Random.h"
#include "ai/AILog.h"
#include "ai/GoalPriorities.h"
#include "components/ActionNames.h"
#include "components/ArtificialIntelligence.h"
#include "components/InProgress.h"
#include "components/Item.h"
#include "components/Moveable.h"
#include "components/Name.h"
#include "components/Openable.h"
#include "components/Party.h"
#include "components/Position2D.h"
#include "components/Stamina.h"
#include "components/Tags.h"
#include "core/maps/RegionMap.h"
#include "data/manager/Manager.h"
#include "systems/movement/MovementRules.h"

namespace {

// The two flags are creaturesBlock, then fillsEmpty. A chase plans around other creatures and
// takes an empty answer as failure.
constexpr PathRequest kChasePath{"AChase:", 10000, true, false};
// A walk lets the search pass through creatures and falls back on the creature's own tile when the
// search returns nothing.
constexpr PathRequest kWalkPath{"AWalk:", 10000, false, true};
// Tracking gets a tenth of the search limit of the other two, and creatures block it.
constexpr PathRequest kTrackingPath{"AWalk:", 1000, true, true};

} // namespace

bool hasTagTwo(Manager& manager, int entity)
{
    // An entity without Tags counts as untagged, so the callers set doorsOpen to true for it.
    if (!manager.has<Tags>(entity))
        return false;
    const std::vector<std::string>& tags = manager.getComponent<Tags>(entity).tags;
    return std::find(tags.begin(), tags.end(), "2") != tags.end();
}

std::vector<Kelvane::GridPosition> requestPath(Manager& manager, int entity, const Kelvane::GridPosition& to,
                                               const PathRequest& request)
{
    // Position2D is read without a test here; the evaluate methods check for it before they ask
    // for a path.
    const Kelvane::GridPosition from = manager.getComponent<Position2D>(entity).grid();
    aiInfo("{} Entity {} calculating movement: from {},{},{} to {},{},{}", request.prefix, entity, from.x, from.y,
           from.z, to.x, to.y, to.z);
    std::vector<Kelvane::GridPosition> path = RegionMap::instance().findPath(
        manager, from, to, request.limit, request.creaturesBlock, true, octileDistance, false);
    if (path.empty()) {
        if (!request.fillsEmpty) {
            aiInfo("{} No path available from {},{},{} to {},{},{}", request.prefix, from.x, from.y, from.z, to.x,
                   to.y, to.z);
            return path;
        }
        // The creature's own tile must still pass the distance check below. It therefore only
        // helps when the goal is that tile or one beside it; for a goal farther off the result is
        // empty after all.
        path.push_back(from);
    }
    // After the fallback above the path has one tile, and both references name it.
    const Kelvane::GridPosition& end = path.front();
    const Kelvane::GridPosition& first = path.back();
    aiInfo("{} Entity {} shortest path: {} tiles, last tile {},{},{} first tile {},{},{}", request.prefix, entity,
           path.size(), end.x, end.y, end.z, first.x, first.y, first.z);
    if (MovementRules::reach(end, to) <= 1)
        return path;
    aiWarn("{} Entity {} path to the tile {},{},{} could not be found! Clearing actions.", request.prefix, entity,
           to.x, to.y, to.z);
    return {};
}

// Walks the path as given, from the destination end towards the creature, so the goal for the
// blocker nearest the destination comes first. Creatures are left out of the blocking test, and
// the path itself is not changed.
std::vector<PlanGoal> blockerPreconditions(Manager& manager, int entity,
                                           const std::vector<Kelvane::GridPosition>& path,
                                           std::string_view prefix)
{
    std::vector<PlanGoal> goals;
    const RegionMap& region = RegionMap::instance();
    const bool doorsOpen = !hasTagTwo(manager, entity);
    // While the creatures plan, the walk pass's bytes answer isPassable for most tiles of a path's
    // level; a tile they hold no answer for yet is asked of the map, which may fill the bytes in.
    const int width = region.width();
    const int height = region.height();
    int knownZ = 0;
    Kelvane::BaseMap::PassableBytes known;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const Kelvane::GridPosition& tile = path[i];
        // The test for i == 0 is needed because knownZ starts at 0: a path that begins on level 0
        // would otherwise skip the first load. Later loads happen only where the path changes
        // level.
        if (i == 0 || tile.z != knownZ) {
            known = region.passableBytes(&manager, tile.z, false, doorsOpen);
            knownZ = tile.z;
        }
        // Guards the index below, which would read outside the array for a tile off the level.
        const bool onLevel =
            known.bytes != nullptr && tile.x >= 0 && tile.y >= 0 && tile.x < width && tile.y < height;
        // The bytes lie column by column: with a height of 50, tile 3,7 is at 3 * 50 + 7 = 157. A
        // zero byte means no answer yet, and a tile that cannot be looked up is given the same
        // zero.
        const std::uint8_t byte =
            onLevel ? known.bytes[static_cast<std::size_t>(tile.x) * static_cast<std::size_t>(known.height) +
                                  static_cast<std::size_t>(tile.y)]
                    : std::uint8_t{0};
        bool blocked = false;
        if (byte != 0) {
            // A nonzero byte holds an answer, and the tile is passable when the bit for this kind
            // of query is set in it.
            blocked = (byte & known.bit) == 0;
        } else {
            blocked = region.isBlocked(manager, tile, false, doorsOpen);
            // Fetched again because the isBlocked call may just have filled bytes in; later tiles
            // of this level can then use them.
            if (known.bytes != nullptr)
                known = region.passableBytes(&manager, tile.z, false, doorsOpen);
        }
        if (!blocked)
            continue;
        const int blocker = region.topLayerAt(tile).entityId;
        PlanGoal goal;
        goal.target = blocker;
        goal.position = tile;
        if (blocker != 0 && manager.has<Openable>(blocker)) {
            aiInfo("{} Openable {} on the path, adding precondition.", prefix, blocker);
            goal.goal = AIGoal::OpeningDoor;
        } else if (blocker != 0 && manager.has<Item>(blocker)) {
            aiInfo("{} Obstacle {} on the path, adding precondition.", prefix, blocker);
            goal.goal = AIGoal::RemovingObstacle;
        } else {
            // A tile blocked by something that is neither Openable nor Item adds no goal, and the
            // path still stands.
            continue;
        }
        goals.push_back(goal);
    }
    return goals;
}

std::vector<Kelvane::GridPosition> AChase::pathTo(int entity, const Kelvane::GridPosition& destination)
{
    return requestPath(*manager, entity, destination, kChasePath);
}

std::vector<Kelvane::GridPosition> AWalk::pathTo(int entity, const Kelvane::GridPosition& destination)
{
    // evaluate rules this out already; the test covers direct calls, since pathTo is public.
    if (destination == Kelvane::noPosition)
        return {};
    return requestPath(*manager, entity, destination, kWalkPath);
}

std::vector<Kelvane::GridPosition> ATracking::pathTo(int entity, const Kelvane::GridPosition& destination)
{
    return requestPath(*manager, entity, destination, kTrackingPath);
}

// Aims at the tile where the target stands now, not at goal.position, and prices the chase by the
// number of tiles left to walk.
Action AChase::evaluate(int entity, const PlanGoal& goal)
{
    if (!manager->has<Moveable>(entity) || !manager->has<Position2D>(entity)) {
        aiInfo("AChase: Missing Moveable.");
        return makeAction();
    }
    if (goal.target == 0 || !manager->has<Name>(goal.target) || !manager->has<Position2D>(goal.target)) {
        aiInfo("AChase: Target not chosen.");
        return makeAction();
    }
    const Kelvane::GridPosition destination = manager->getComponent<Position2D>(goal.target).grid();
    std::vector<Kelvane::GridPosition> path = pathTo(entity, destination);
    if (path.empty()) {
        aiInfo("AChase: Unable to find the path to position {},{},{}.", goal.position.x, goal.position.y,
               goal.position.z);
        return makeAction();
    }
    // Collected before the far tile is dropped below, so a blocker on that tile still becomes a
    // goal.
    std::vector<PlanGoal> blockers = blockerPreconditions(*manager, entity, path, "AChase:");
    // A construction is reached from beside it.
    if (manager->has<InProgress>(goal.target))
        path.erase(path.begin());
    // The size is read after the erase: a 6-tile path to a construction costs 5 + cost. If the
    // erased tile was the only one, the path is now empty and front() would be undefined, so the
    // target's own tile is used.
    Action action(actionType, name, goal.target, path.empty() ? destination : path.front(),
                  static_cast<float>(path.size()) + cost);
    // The move empties path, so its front and size must have been read before this.
    action.path = std::move(path);
    action.preconditions = std::move(blockers);
    return action;
}

Action AWalk::evaluate(int entity, const PlanGoal& goal)
{
    if (!manager->has<Moveable>(entity) || !manager->has<Position2D>(entity)) {
        aiInfo("AWalk: Missing Moveable.");
        return makeAction();
    }
    // A walk serves goals that name only a place; a goal with a target is left to other plans.
    if (goal.target != 0) {
        aiInfo("AWalk: Chasing specific target, skipping this plan.");
        return makeAction();
    }
    if (goal.position == Kelvane::noPosition) {
        aiInfo("AWalk: Walk position undetermined.");
        return makeAction();
    }
    if (manager->has<Stamina>(entity)) {
        const Stamina& stamina = manager->getComponent<Stamina>(entity);
        // The stamina field counts what is used up, so the difference is what is left. With a
        // maximum of 100, a value of 95 leaves 5 and refuses the walk, while 90 leaves 10 and
        // allows it. A creature without Stamina is not held back.
        const int remaining = static_cast<int>(stamina.maxStamina - stamina.stamina);
        if (remaining < 10) {
            aiInfo("AWalk: Stamina too low to walk - {} currently.", remaining);
            return makeAction();
        }
    }
    std::vector<Kelvane::GridPosition> path = pathTo(entity, goal.position);
    if (path.empty()) {
        aiInfo("AWalk: Unable to find the path to position {},{},{}.", goal.position.x, goal.position.y,
               goal.position.z);
        return makeAction();
    }
    Action action(actionType, name, 0, path.front(), static_cast<float>(path.size()) + cost);
    // Must run before the move on the next line, which leaves path without its tiles.
    action.preconditions = blockerPreconditions(*manager, entity, path, "AWalk:");
    action.path = std::move(path);
    return action;
}

// Ignores the goal it is given: the enemy and its place come from findAwareEnemy, and noPosition
// there means there is none to follow.
Action ATracking::evaluate(int entity, const PlanGoal&)
{
    if (!manager->has<Moveable>(entity) || !manager->has<Position2D>(entity)) {
        aiInfo("ATracking: No Moveable.");
        return makeAction();
    }
    if (manager->getComponent<ArtificialIntelligence>(entity).isCoward()) {
        aiInfo("ATracking: Entity is a coward.");
        return makeAction();
    }
    const auto [enemy, at] = findAwareEnemy(*manager, entity, "ATracking");
    if (at == Kelvane::noPosition) {
        aiInfo("ATracking: No enemy aware of.");
        return makeAction();
    }
    std::vector<Kelvane::GridPosition> path = pathTo(entity, at);
    if (path.empty()) {
        aiInfo("AWalk: Unable to find the path to position {},{},{}.", at.x, at.y, at.z);
        return makeAction();
    }
    aiInfo("ATracking: Available, searching for {} at {},{},{}.", enemy, at.x, at.y, at.z);
    // Tracking costs the same however far: the trail is followed, not planned.
    Action action(actionType, name, enemy, at, cost);
    // Blockers on the trail are not turned into goals here, unlike in a chase or a walk.
    action.path = std::move(path);
    return action;
}

std::mt19937_64& AWander::random()
{
    // Created on the first call and shared by all wandering creatures. The fixed seed gives the
    // same sequence in each run, so a creature's picks depend on how many draws came before.
    static std::mt19937_64 engine(1);
    return engine;
}

Action AWander::evaluate(int entity, const PlanGoal& goal)
{
    if (!manager->has<Moveable>(entity) || !manager->has<Position2D>(entity)) {
        aiInfo("AWander: Missing Moveable.");
        return makeAction();
    }
    if (manager->has<Party>(entity)) {
        aiInfo("AWander: In Party, follow instead.");
        return makeAction();
    }
    const Kelvane::GridPosition place = pickPosition(entity);
    if (place == Kelvane::noPosition) {
        aiInfo("AWander: Unable to find the path to position {},{},{}.", goal.position.x, goal.position.y,
               goal.position.z);
        return makeAction();
    }
    // The cost here is flat; the distance only matters to whatever plan meets the PathAvailable
    // goal added below.
    Action action(actionType, name, 0, place, cost);
    PlanGoal walk(AIGoal::PathAvailable);
    walk.position = place;
    action.preconditions.push_back(walk);
    return action;
}

// Tries the special location first and falls through to nearby tiles when ten draws there fail.
Kelvane::GridPosition AWander::pickPosition(int entity)
{
    RegionMap& region = RegionMap::instance();
    const Position2D& own = manager->getComponent<Position2D>(entity);
    const bool doorsOpen = !hasTagTwo(*manager, entity);
    const WorldRegions& world = region.worldRegions;
    // A region index that is negative or past the list skips straight to the nearby picks, as
    // getRegion needs a valid one.
    if (own.region >= 0 && static_cast<std::size_t>(own.region) < world.regions.size()) {
        const WorldRegion& record = world.getRegion(own.region);
        if (!record.specialLocation.empty()) {
            const LocationRect& area = record.specialLocationRect;
            for (int attempt = 0; attempt < 10; ++attempt) {
                // These draws do not use random(), so they leave the sequence of the nearby picks
                // alone.
                const int y = Kelvane::randomInt(area.y0, area.y1);
                const int x = Kelvane::randomInt(area.x0, area.x1);
                const Kelvane::GridPosition candidate{x, y, own.z};
                const LocalMap* level = region.levelAt(own.z);
                // Only asks whether the tile can be entered, not whether the creature can get
                // there; that is left to the later path search.
                if (level && region.isInBounds(candidate) && level->canEnter(*manager, candidate, true, doorsOpen))
                    return candidate;
            }
        }
    }
    const LocalMap* level = region.levelAt(own.z);
    for (int attempt = 0; attempt < 10; ++attempt) {
        // The row is drawn before the column, and swapping them would change which tiles the
        // seeded engine yields. The draws happen even when there is no level to test them against.
        const int dy = Kelvane::randomInt(random(), -10, 10);
        const int dx = Kelvane::randomInt(random(), -10, 10);
        const Kelvane::GridPosition candidate{own.x + dx, own.y + dy, own.z};
        // Bounds come first, so isReachable only sees tiles on the level: from x 4 with dx -7 the
        // candidate is at -3 and the try is spent.
        if (level && candidate.x >= 0 && candidate.x < level->width() && candidate.y >= 0 &&
            candidate.y < level->height() && level->isReachable(own.grid(), candidate))
            return candidate;
    }
    return Kelvane::noPosition;
}
