// Paths across the levels of a region through its map connectors, and where a walker enters a region
// over its edge.

#include "Kelvane/ecs/Manager.h"
#include "components/MapConnector.h"
#include "components/Position2D.h"
#include "core/maps/RegionMap.h"

namespace {

constexpr int kMaxPathPasses = 10;
// The largest pocket round a goal that is walked before a search, to see whether it is shut.
constexpr int kPocketCells = 24;

// Segments run from their goal back to their start; the whole path is built goal first.
void prependSegment(std::vector<Kelvane::GridPosition>& collected,
                    const std::vector<Kelvane::GridPosition>& segment)
{
    collected.insert(collected.begin(), segment.begin(), segment.end());
}

} // namespace

std::optional<Kelvane::GridPosition>
RegionMap::takeConnector(Kelvane::Manager& manager, const Kelvane::PathGraph& graph,
                         const Kelvane::GridPosition& current, const Kelvane::GridPosition& to, int limit,
                         bool creaturesBlock, bool skipReachabilityCheck, bool firstPass,
                         std::vector<Kelvane::GridPosition>& collected) const
{
    const LocalMap* level = levelAt(current.z);
    const bool goingUp = to.z > current.z;
    std::vector<Kelvane::GridPosition> segment;
    for (const int connector : manager.view<MapConnector, Position2D>()) {
        const Kelvane::GridPosition at = manager.getComponent<Position2D>(connector).grid();
        const Kelvane::GridPosition target = manager.getComponent<MapConnector>(connector).target;
        if (at.z != current.z)
            continue;
        const int climb = target.z - at.z;
        if (goingUp ? climb < 1 : climb > 0)
            continue;
        if (!skipReachabilityCheck && (level == nullptr || !level->isReachable(at, current)))
            continue;
        if (target.z == to.z) {
            if (!isReachable(target, to))
                continue;
        } else if (firstPass) {
            continue;
        }
        Kelvane::findPath(graph, segment, &manager, *this, current, at, limit, creaturesBlock);
        if (segment.empty() || segment.front() != at)
            continue;
        prependSegment(collected, segment);
        return target;
    }
    return std::nullopt;
}

std::vector<Kelvane::GridPosition>
RegionMap::findPath(Kelvane::Manager& manager, const Kelvane::GridPosition& from,
                    const Kelvane::GridPosition& to, int limit, bool creaturesBlock, bool eightDirections,
                    const Kelvane::PositionHeuristic& estimate, bool skipReachabilityCheck) const
{
    Kelvane::PathGraph graph;
    graph.heuristic = estimate;
    graph.eightDirections = eightDirections;
    if (!isInBounds(to))
        return {};
    std::vector<Kelvane::GridPosition> collected;
    std::vector<Kelvane::GridPosition> segment;
    Kelvane::GridPosition current = from;
    for (int pass = 0; pass < kMaxPathPasses; ++pass) {
        if (current.z == to.z) {
            // The area grids answer an unreachable goal without a search.
            if (!skipReachabilityCheck) {
                const LocalMap* level = levelAt(current.z);
                if (level == nullptr || !level->isReachable(current, to))
                    break;
            }
            // Nor is a goal shut in by creatures, which the areas walk through: the search would flood
            // all it can reach before failing, and a ringed goal is asked for every turn. A walk that
            // passes creatures meets only what the areas already hold, so it is not asked.
            if (creaturesBlock &&
                Kelvane::goalWalledOff(graph, &manager, *this, current, to, kPocketCells, creaturesBlock))
                return {};
            Kelvane::findPath(graph, segment, &manager, *this, current, to, limit, creaturesBlock);
            if (segment.empty() || segment.front() != to)
                return {};
            prependSegment(collected, segment);
            collected.pop_back();
            return collected;
        }
        if (const std::optional<Kelvane::GridPosition> target =
                takeConnector(manager, graph, current, to, limit, creaturesBlock, skipReachabilityCheck,
                              pass == 0, collected))
            current = *target;
    }
    if (from.z != to.z || !(skipReachabilityCheck || isReachable(from, to)))
        return {};
    Kelvane::findPath(graph, segment, &manager, *this, from, to, limit, creaturesBlock);
    if (!segment.empty())
        segment.pop_back();
    return segment;
}

Kelvane::GridPosition RegionMap::findEdgeEntry(Kelvane::Manager& manager, glm::ivec2 direction) const
{
    const LocalMap* surface = levelAt(0);
    if (surface == nullptr)
        return Kelvane::noPosition;
    const int w = width();
    const int h = height();
    auto enterable = [&](int x, int y) {
        const Kelvane::GridPosition position{x, y, 0};
        return isInBounds(position) && surface->canEnter(manager, position, false, true);
    };
    // From the middle outwards; the middle itself is tried twice, which changes nothing.
    if (direction.x != 0) {
        const int x = direction.x > 0 ? w - 2 : 1;
        for (int y = h / 2; y < h; ++y) {
            if (enterable(x, y))
                return {x, y, 0};
            if (enterable(x, h - y))
                return {x, h - y, 0};
        }
    } else if (direction.y != 0) {
        const int y = direction.y > 0 ? h - 2 : 1;
        for (int x = w / 2; x < w; ++x) {
            if (enterable(x, y))
                return {x, y, 0};
            if (enterable(w - x, y))
                return {w - x, y, 0};
        }
    }
    return Kelvane::noPosition;
}
