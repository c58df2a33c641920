/*
 * Finds, stores and paints the roads between settlement regions. findRoute answers a known pair
 * from the registry; for a new one a RoadSearch compares the direct way with detours through
 * nearby settlements, and the winning route is cut into one road per pair of settlements on it.
 * Storing a road repaints the regions from all roads. The keys are ordered pairs, so lookups try
 * both orders, and a pair marked unreachable counts as answered. The changing calls need the
 * registry's lock held exclusively.
 */
#include "data/history/RoadRegistry.h"

#include <algorithm>
#include <optional>

#include <fmt/format.h>

#include "Kelvane/map/PathFinding.h"
#include "Kelvane/util/Random.h"

namespace {

// How far around the two ends other settlements are looked for.
constexpr int roadDetour = 5;
constexpr int roadSearchLimit = 10000;

// The order of the pair matters: 3 and 7 give "3_7", 7 and 3 give "7_3".
std::string roadKey(int a, int b)
{
    return fmt::format("{}_{}", a, b);
}

bool isRoadRegion(const RoadWorld& world, int region)
{
    return region >= 0 && static_cast<std::size_t>(region) < world.regions->size();
}

// One findRoute's searches: each pair is searched once, however often the detours ask for it.
class RoadSearch
{
  public:
    RoadSearch(RoadRegistry& registry, const RoadWorld& world) : registry(registry), world(world) {}

    // A route from b (first) back to a (last): the direct one, or one through settlements near the way
    // that needs less new road per leg.
    std::vector<int> searchRoute(int a, int b)
    {
        // The score is new road divided by count, in whole numbers. A direct way of 12 regions
        // scores 12; a detour with 20 new regions and count 2 scores 10 and wins. With no direct
        // way the score to beat is 0, which no detour can go below, so the result stays empty.
        const std::vector<int> direct = plain(a, b);
        std::vector<int> best = direct;
        std::size_t bestCount = 1;
        std::vector<int> result = direct;
        for (int g : nearbySettlementRegions(a, b)) {
            if (g == b)
                continue;
            std::set<int> visited{a};
            std::size_t count = 1;
            std::vector<int> path;
            std::vector<int> newRoad;
            // extendRoute also returns true when it got no further than g, so the ends must be
            // checked. A reused road may run in either direction, and one that puts the wrong
            // region at an end is dropped here too.
            if (extendRoute(a, g, b, visited, path, newRoad, count) && !path.empty() && path.front() == b &&
                path.back() == a && newRoad.size() / count < best.size() / bestCount) {
                result = std::move(path);
                best = std::move(newRoad);
                bestCount = count;
            }
        }
        return result;
    }

    int searches() const { return static_cast<int>(found.size()); }

  private:
    // The empty entry goes in before the search and stays if that fails, so a hopeless pair is not
    // searched again. Each order of a pair is an entry of its own. The returned reference survives
    // later searches, as a std::map does not move its values.
    const std::vector<int>& plain(int from, int to)
    {
        const auto [it, inserted] = found.try_emplace({from, to});
        if (!inserted)
            return it->second;
        std::vector<int> path = world.search ? world.search(from, to) : gridSearch(from, to);
        if (!path.empty() && path.front() == to)
            it->second = std::move(path);
        return it->second;
    }

    std::vector<int> gridSearch(int from, int to) const
    {
        std::vector<int> path;
        const std::vector<WorldRegion>& regions = *world.regions;
        const Kelvane::CellBiome biomeOf = [&regions](int cell) {
            return cell >= 0 && static_cast<std::size_t>(cell) < regions.size()
                       ? regions[static_cast<std::size_t>(cell)].biome
                       : 0;
        };
        Kelvane::findGridPath(Kelvane::GridPathGraph{}, path, world.width, biomeOf, from, to, world.wrapHorizontally,
                              world.wrapVertically, roadSearchLimit, Kelvane::kLandCellsOnly);
        return path;
    }

    // Counts regions, both ends included. A pair whose plain search failed gives 0.
    std::size_t routeLength(int x, int y)
    {
        return registry.hasRoute(x, y) ? registry.getRoute(x, y).size() : plain(x, y).size();
    }

    // Looks through the box around both ends, widened by roadDetour. Columns may wrap but rows are
    // cut off at the map's edge. The width must be above 0, and a box wider than the map can list
    // a region twice.
    std::vector<int> nearbySettlementRegions(int a, int b) const
    {
        const int w = world.width;
        const int xa = a % w;
        const int ya = a / w;
        const int xb = b % w;
        const int yb = b / w;
        std::vector<int> near;
        for (int x = std::min(xa, xb) - roadDetour; x <= std::max(xa, xb) + roadDetour; ++x) {
            int column = x;
            if (column < 0 || column >= w) {
                if (!world.wrapHorizontally)
                    continue;
                // The remainder of a negative number is negative in C++, hence the second step:
                // with a width of 100, column -3 becomes 97.
                column = ((column % w) + w) % w;
            }
            for (int y = std::max(0, std::min(ya, yb) - roadDetour); y <= std::min(w - 1, std::max(ya, yb) + roadDetour);
                 ++y) {
                const int region = column + y * w;
                if (!isRoadRegion(world, region))
                    continue;
                const int settlement = (*world.regions)[static_cast<std::size_t>(region)].settlementId;
                if (settlement > 0 && world.settlementLevel && world.settlementLevel(settlement) != 0)
                    near.push_back(region);
            }
        }
        return near;
    }

    // Extends a route from a to the final destination c through the settlement region b.
    bool extendRoute(int a, int b, int c, std::set<int>& visited, std::vector<int>& path, std::vector<int>& newRoad,
                     std::size_t& count)
    {
        // visited is shared by the whole recursion and a settlement stays in it after its branch
        // returns. Each is therefore entered at most once per starting detour, which also ends the
        // recursion.
        if (visited.count(b))
            return false;
        // Both legs must be shorter than the way they replace: for a whole of 12, legs of 7 and 8
        // pass, a leg of 12 does not. A whole of 0, meaning no way is known, refuses every detour.
        if (b != c) {
            const std::size_t whole = routeLength(a, c);
            if (routeLength(a, b) >= whole || routeLength(b, c) >= whole)
                return false;
        }
        // A road that exists already leaves newRoad empty, so using it costs nothing in the score.
        if (registry.hasRoute(a, b)) {
            path = registry.getRoute(a, b);
            if (path.empty())
                return false;
        } else {
            const std::vector<int>& leg = plain(a, b);
            if (leg.empty())
                return false;
            path = newRoad = leg;
        }
        visited.insert(b);
        if (b == c) {
            ++count;
            return true;
        }
        std::optional<std::pair<std::vector<int>, std::vector<int>>> kept;
        std::size_t keptCount = 1;
        for (int v : nearbySettlementRegions(b, c)) {
            if (v == b)
                continue;
            std::size_t nextCount = 1;
            std::vector<int> nextPath;
            std::vector<int> nextRoad;
            if (extendRoute(b, v, c, visited, nextPath, nextRoad, nextCount) &&
                (!kept || nextRoad.size() / nextCount < kept->second.size() / keptCount)) {
                kept.emplace(std::move(nextPath), std::move(nextRoad));
                keptCount = nextCount;
            }
        }
        if (kept) {
            auto& [keptPath, keptRoad] = *kept;
            // The further path ends with b and this leg begins with it, so one copy goes: c, x, b
            // and b, y, a join to c, x, b, y, a.
            keptPath.pop_back();
            if (!keptRoad.empty())
                keptRoad.pop_back();
            keptPath.insert(keptPath.end(), path.begin(), path.end());
            if (!keptRoad.empty())
                keptRoad.insert(keptRoad.end(), newRoad.begin(), newRoad.end());
            path = std::move(keptPath);
            newRoad = std::move(keptRoad);
        }
        ++count;
        return true;
    }

    RoadRegistry& registry;
    const RoadWorld& world;
    std::map<std::pair<int, int>, std::vector<int>> found;
};

// The edge a step from (x, y) towards (x2, y2) leaves by; a step across a wrapping edge is one step.
void addRoadEdge(std::set<char>& edges, int x, int y, int x2, int y2, int width)
{
    // With a width of 10, a step from x = 9 to x = 0 has dx = -9 and is turned into 1, east. A
    // greater y lies north. Regions that are not neighbours add no letter for a difference above
    // 1.
    int dx = x2 - x;
    int dy = y2 - y;
    if (x == width - 1 && x2 == 0)
        dx = 1, dy = 0;
    else if (x == 0 && x2 == width - 1)
        dx = -1, dy = 0;
    if (y == width - 1 && y2 == 0)
        dy = 1;
    else if (y == 0 && y2 == width - 1)
        dy = -1;
    if (dx == 1)
        edges.insert('e');
    else if (dx == -1)
        edges.insert('w');
    if (dy == 1)
        edges.insert('n');
    else if (dy == -1)
        edges.insert('s');
}

} // namespace

RoadRegistry& RoadRegistry::instance()
{
    static RoadRegistry registry;
    return registry;
}

// True means the pair is settled, not that a road exists: an unreachable pair counts as well.
bool RoadRegistry::hasRoute(int a, int b) const
{
    const std::string ab = roadKey(a, b);
    const std::string ba = roadKey(b, a);
    return unreachable.count(ab) || unreachable.count(ba) || roads.count(ab) || roads.count(ba);
}

// The list comes back as stored, whichever way round the pair is asked for, so callers must look
// at its ends for the direction. The reference lasts while the entry stays in the registry.
const std::vector<int>& RoadRegistry::getRoute(int a, int b) const
{
    if (unreachable.count(roadKey(a, b)) || unreachable.count(roadKey(b, a)))
        return noRoute;
    if (const auto it = roads.find(roadKey(a, b)); it != roads.end())
        return it->second;
    if (const auto it = roads.find(roadKey(b, a)); it != roads.end())
        return it->second;
    // No empty road is stored for a pair: it would be saved and never searched again.
    return noRoute;
}

// The first answer for a pair stands. A route of 100 regions is kept, one of 101 makes the pair
// unreachable. Both keys get the same list, not a reversed one.
void RoadRegistry::storeRoute(const RoadWorld& world, int a, int b, const std::vector<int>& route)
{
    lock.assertExclusive();
    if (hasRoute(a, b))
        return;
    if (route.size() <= maxRoadLength) {
        roads[roadKey(a, b)] = route;
        roads[roadKey(b, a)] = route;
        updateRoadTiles(world);
    } else {
        unreachable.insert(roadKey(a, b));
        unreachable.insert(roadKey(b, a));
    }
}

std::vector<int> RoadRegistry::findRoute(const RoadWorld& world, int from, int to)
{
    lock.assertExclusive();
    lastSearchCount = 0;
    if (hasRoute(from, to))
        return getRoute(from, to);
    RoadSearch search(*this, world);
    const std::vector<int> route =
        isRoadRegion(world, from) && isRoadRegion(world, to) ? search.searchRoute(from, to) : std::vector<int>{};
    lastSearchCount = search.searches();
    // For a route T, x, S, y, F with settlements at T, S and F, reaching S stores T-x-S, and
    // reaching F stores S-y-F and the whole. The region `from` must hold a settlement, or its own
    // pair is not stored here.
    if (!route.empty() && route.front() == to) {
        // Every pair of settlements along the way gets its own road; region -> its place on the route.
        std::map<int, std::size_t> visited{{to, 0}};
        for (std::size_t i = 1; i < route.size(); ++i) {
            const int c = route[i];
            if (c == to || visited.count(c) ||
                (*world.regions)[static_cast<std::size_t>(c)].settlementId <= 0)
                continue;
            for (const auto& [e, at] : visited)
                if (c != e && !hasRoute(c, e))
                    storeRoute(world, c, e, std::vector<int>(route.begin() + at, route.begin() + i + 1));
            visited.emplace(c, i);
        }
        if (roads.count(roadKey(from, to)) || roads.count(roadKey(to, from)))
            return getRoute(from, to);
    }
    // Also reached when the route was too long for storeRoute. One order of the key is enough, as
    // the lookups test both.
    unreachable.insert(roadKey(from, to));
    return {};
}

void RoadRegistry::updateRoadTiles(const RoadWorld& world) const
{
    std::vector<WorldRegion>& regions = *world.regions;
    const int width = world.width;
    std::map<int, std::set<char>> edges;
    for (const auto& [key, road] : roads) {
        for (std::size_t i = 0; i < road.size(); ++i) {
            const int r = road[i];
            if (!isRoadRegion(world, r) || width <= 0)
                continue;
            std::set<char>& letters = edges[r];
            // For i = 0 the unsigned i - 1 wraps to a huge number, which the size check below
            // skips like the place past the end.
            for (const std::size_t j : {i + 1, i - 1}) {
                if (j >= road.size())
                    continue;
                addRoadEdge(letters, r % width, r / width, road[j] % width, road[j] / width, width);
            }
        }
    }
    // Edges are gathered before this lock is taken, so it covers just the painting. Without a
    // regionLock the empty guard does nothing.
    std::unique_lock<Kelvane::RankedSharedMutex> painting;
    if (world.regionLock)
        painting = std::unique_lock<Kelvane::RankedSharedMutex>(*world.regionLock);
    for (const auto& [r, letters] : edges) {
        if (letters.empty())
            continue;
        // The set yields its letters in ascending order, so w, n and e become "enw"; a tile's
        // directions must be written in that order to match.
        const std::string sorted(letters.begin(), letters.end());
        int image = -1;
        if (world.roadTiles) {
            for (const DirectionalTile& tile : *world.roadTiles) {
                if (tile.directions == sorted && !tile.images.empty()) {
                    // Drawn anew at each repaint, so a region whose edges did not change may still
                    // get another of the matching pictures.
                    image = tile.images[static_cast<std::size_t>(
                        Kelvane::randomInt(0, static_cast<std::int32_t>(tile.images.size()) - 1))];
                    break;
                }
            }
        }
        WorldRegion& region = regions[static_cast<std::size_t>(r)];
        region.roadImage = image;
        region.roadEdges = sorted;
    }
}

// References handed out by getRoute end here. The pictures already painted on the regions stay.
void RoadRegistry::reset()
{
    lock.assertExclusive();
    roads.clear();
    noRoute.clear();
    unreachable.clear();
}
