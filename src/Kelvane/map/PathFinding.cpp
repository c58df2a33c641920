#include "Kelvane/map/PathFinding.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "Kelvane/map/OpenList.h"

int manhattanDistance(const Kelvane::GridPosition& a, const Kelvane::GridPosition& b)
{
    return 10 * (std::abs(a.x - b.x) + std::abs(a.y - b.y));
}

int octileDistance(const Kelvane::GridPosition& a, const Kelvane::GridPosition& b)
{
    const int dx = std::abs(a.x - b.x);
    const int dy = std::abs(a.y - b.y);
    return 10 * (dx + dy) - 6 * std::min(dx, dy);
}

int gridIndexDistance(int start, int goal, int width)
{
    const int dColumn = std::abs(start % width - goal % width);
    const int dRow = std::abs(start / width - goal / width);
    return dColumn + dRow - 5 * std::min(dColumn, dRow);
}

namespace Kelvane {
namespace {

// A cell's state byte. Not a character type, so that writing one tells the compiler nothing else in
// the search changed.
enum class CellState : std::uint8_t {};

// The arrays a search works in. Each thread keeps one for its next search, so a search allocates only
// when it meets a larger grid or more nodes than any search before it on that thread.
class SearchSpace
{
  public:
    SearchSpace() : open(nodes) {}
    SearchSpace(const SearchSpace&) = delete;
    SearchSpace& operator=(const SearchSpace&) = delete;

    void begin(std::size_t cells)
    {
        cells_ = cells;
        if (states_.size() < cells) {
            states_.resize(cells, CellState{0});
            openAt_.resize(cells);
        }
        // A state left by an earlier search reads as unknown, so the grid is cleared only when the
        // states run out.
        if (base_ >= CellState{250}) {
            std::fill(states_.begin(), states_.end(), CellState{0});
            base_ = CellState{0};
        } else {
            base_ = CellState(static_cast<std::uint8_t>(base_) + 2);
        }
        nodes.clear();
        open.clear();
        closed_ = 0;
    }

    // One byte per cell, so that the grid around a search stays in the nearest cache.
    CellState state(int cell) const { return states_[static_cast<std::size_t>(cell)]; }
    bool isKnown(CellState state) const { return state > base_; }
    bool isOpen(CellState state) const { return state == openState(); }
    CellState openState() const { return CellState(static_cast<std::uint8_t>(base_) + 1); }
    CellState closedState() const { return CellState(static_cast<std::uint8_t>(base_) + 2); }
    void setOpen(int cell, int node, std::uint32_t g)
    {
        states_[static_cast<std::size_t>(cell)] = openState();
        openAt_[static_cast<std::size_t>(cell)] = {node, g};
    }
    // The cell must not be closed yet.
    void close(int cell)
    {
        states_[static_cast<std::size_t>(cell)] = closedState();
        ++closed_;
    }
    // The start's key, which may lie off the grid: it counts, and collides with a cell, as any other.
    // A goal's cell stays open to the search whatever the key (`spared`: that cell, or -1).
    void closeStart(std::int64_t key, int spared)
    {
        if (key >= 0 && static_cast<std::size_t>(key) < cells_ && key != spared)
            close(static_cast<int>(key));
        else
            ++closed_;
    }
    // Expanded nodes and impassable cells so far.
    std::size_t closedCount() const { return closed_; }

    int addNode(int parent, std::uint32_t g, std::int32_t h, int place, int x, int y)
    {
        nodes.push_back({parent, g, h, place, x, y, 0, -1});
        return static_cast<int>(nodes.size() - 1);
    }

    // Offers a node reached from `from` at cost g: a cheaper way to it requeues it.
    void relax(int node, int from, std::uint32_t g)
    {
        SearchNode& record = nodes[static_cast<std::size_t>(node)];
        if (g < record.g) {
            record.parent = from;
            record.g = g;
            open.requeue(node);
        }
    }

    // The same for the open node at a cell, whose g is kept beside the cell: most ways offered to an
    // open cell are no cheaper, and those never touch the node.
    void relaxAt(int cell, int from, std::uint32_t g)
    {
        OpenCell& entry = openAt_[static_cast<std::size_t>(cell)];
        if (g < entry.g) {
            entry.g = g;
            relax(entry.node, from, g);
        }
    }

    std::vector<SearchNode> nodes;
    OpenList open;
    bool busy = false;

  private:
    std::vector<CellState> states_;
    struct OpenCell
    {
        int node = 0;
        std::uint32_t g = 0;
    };
    std::vector<OpenCell> openAt_;
    std::size_t cells_ = 0;
    CellState base_{0};
    std::size_t closed_ = 0;
};

// The thread's search space, or a fresh one for a search started from inside another one's callbacks.
class SpaceLease
{
  public:
    SpaceLease()
    {
        thread_local SearchSpace shared;
        if (shared.busy) {
            own_ = std::make_unique<SearchSpace>();
            space_ = own_.get();
        } else {
            space_ = &shared;
        }
        space_->busy = true;
    }
    ~SpaceLease() { space_->busy = false; }
    SpaceLease(const SpaceLease&) = delete;
    SpaceLease& operator=(const SpaceLease&) = delete;

    SearchSpace& operator*() const { return *space_; }

  private:
    std::unique_ptr<SearchSpace> own_;
    SearchSpace* space_ = nullptr;
};

std::int64_t keyOf(const GridPosition& position, int width)
{
    // Wraps like the 32-bit sum it is; positions far off the map only ever meet as start or goal.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(position.y) *
                                         static_cast<std::uint32_t>(width) +
                                     static_cast<std::uint32_t>(position.x));
}

bool onEdge(int x, int y, int width, int height)
{
    return x == 0 || x == width - 1 || y == 0 || y == height - 1;
}

std::uint32_t stepCost(bool eightDirections, std::size_t index)
{
    return eightDirections && index % 2 == 0 ? 10u : 14u;
}

// A neighbour step of a level search: offsets and cost.
struct Step
{
    int dx;
    int dy;
    std::uint32_t cost;
};

// Whether a cell of one level lets a walker in: read from the map's walk bytes where they answer,
// else asked of the map, whose asking may fill the bytes in, so they are taken again after it.
class LevelPassage
{
  public:
    LevelPassage(const BaseMap& map, Manager* context, int z, bool blocking)
        : map(map), context(context), z(z), blocking(blocking),
          known(map.passableBytes(context, z, blocking, true)),
          knownHeight(static_cast<std::size_t>(std::max(known.height, 0)))
    {
    }

    bool operator()(int x, int y)
    {
        const std::uint8_t byte =
            known.bytes != nullptr
                ? known.bytes[static_cast<std::size_t>(x) * knownHeight + static_cast<std::size_t>(y)]
                : std::uint8_t{0};
        return byte != 0 ? (byte & known.bit) != 0 : ask(x, y);
    }

  private:
    // Kept out of the searches' loops, which nearly always find the byte.
    [[gnu::noinline]] bool ask(int x, int y)
    {
        const bool passable = map.isPassable(context, {x, y, z}, blocking, true);
        if (known.bytes != nullptr)
            known = map.passableBytes(context, z, blocking, true);
        return passable;
    }

    const BaseMap& map;
    Manager* context;
    int z;
    bool blocking;
    BaseMap::PassableBytes known;
    std::size_t knownHeight;
};

template <typename Estimate>
std::vector<GridPosition>&
searchLevel(const PathGraph& graph, Estimate estimate, std::vector<GridPosition>& result, Manager* context,
            const BaseMap& map, const GridPosition& start, const GridPosition& goal, int limit, bool blocking)
{
    const int width = map.width();
    const int height = map.height();
    const std::size_t tiles =
        static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0));
    SpaceLease lease;
    SearchSpace& space = *lease;
    space.begin(tiles);
    std::vector<SearchNode>& nodes = space.nodes;
    OpenList& open = space.open;

    // Every searched position shares the start's z, and those off the start lie inside the map, which
    // lies inside its width × height: they are keyed by their tile. The start and the goal may lie
    // elsewhere; their nodes keep no tile.
    const int startTile = map.isInside(start) ? start.x + start.y * width : -1;
    space.addNode(-1, 0, 0, startTile, start.x, start.y);
    const bool goalOnLevel = goal.z == start.z;
    const bool goalOnMap = goalOnLevel && goal.x >= 0 && goal.y >= 0 && goal.x < width && goal.y < height;
    int goalNode = -1;

    const bool eight = graph.eightDirections;
    const std::size_t count = eight ? graph.directions.eight3D.size() : graph.directions.four3D.size();
    std::array<Step, 8> steps{};
    std::array<int, 8> tileSteps{};
    for (std::size_t i = 0; i < count; ++i) {
        const GridPosition offset = eight ? graph.directions.eight3D[i] : graph.directions.four3D[i];
        steps[i] = {offset.x, offset.y, stepCost(eight, i)};
        tileSteps[i] = offset.x + offset.y * width;
    }
    const unsigned allSteps = (1u << count) - 1;
    const bool keepOffEdges = !graph.edgeAllowed && !onEdge(goal.x, goal.y, width, height);
    LevelPassage passage(map, context, start.z, blocking);
    // The start is expanded without being queued: its f of 0 would only widen the open list's range.
    int current = 0;
    std::uint64_t expanded = 0;
    for (;;) {
        ++expanded;
        const SearchNode here = nodes[static_cast<std::size_t>(current)];
        if (here.place >= 0)
            space.close(here.place);
        else
            space.closeStart(keyOf(start, width), goalOnMap ? goal.x + goal.y * width : -1);
        // Away from the border every neighbour is a tile of the map, and the closed ones are left out
        // before the walk, in one pass without branches.
        const bool interior =
            here.place >= 0 && here.x > 0 && here.y > 0 && here.x < width - 1 && here.y < height - 1;
        unsigned todo = allSteps;
        if (interior) {
            const CellState closed = space.closedState();
            todo = 0;
            for (std::size_t i = 0; i < count; ++i)
                todo |= static_cast<unsigned>(space.state(here.place + tileSteps[i]) != closed) << i;
        }
        for (; todo != 0; todo &= todo - 1) {
            const Step step = steps[static_cast<std::size_t>(std::countr_zero(todo))];
            const int x = here.x + step.dx;
            const int y = here.y + step.dy;
            const std::uint32_t g = here.g + step.cost;
            if (goalOnLevel && x == goal.x && y == goal.y) {
                if (goalNode < 0) {
                    goalNode = space.addNode(current, g, estimate(goal, goal), -1, x, y);
                    open.push(goalNode);
                } else {
                    space.relax(goalNode, current, g);
                }
                continue;
            }
            if (!interior && (x < 0 || y < 0 || x >= width || y >= height))
                continue;
            const int tile = x + y * width;
            const CellState state = space.state(tile);
            if (space.isKnown(state)) {
                if (space.isOpen(state))
                    space.relaxAt(tile, current, g);
                continue;
            }
            // Each tile's walkability is asked once: afterwards it is closed or holds an open node. Past
            // the bounds test above every neighbour lies inside the map.
            const GridPosition next{x, y, start.z};
            if (keepOffEdges && onEdge(x, y, width, height))
                continue;
            if (!passage(x, y)) {
                space.close(tile);
                continue;
            }
            const int node = space.addNode(current, g, estimate(next, goal), tile, x, y);
            space.setOpen(tile, node, g);
            open.push(node);
        }
        if (space.closedCount() >= static_cast<std::size_t>(limit) || open.empty())
            break;
        current = open.pop();
        if (current == goalNode)
            break;
    }
    levelSearchStats().expansions += expanded;
    // Counted first, so that the path is one allocation.
    std::size_t length = 0;
    for (int node = current; node >= 0; node = nodes[static_cast<std::size_t>(node)].parent)
        ++length;
    result.reserve(length);
    for (int node = current; node >= 0; node = nodes[static_cast<std::size_t>(node)].parent) {
        const SearchNode& record = nodes[static_cast<std::size_t>(node)];
        if (node == goalNode)
            result.push_back(goal);
        else if (record.place < 0)
            result.push_back(start);
        else
            result.push_back({record.x, record.y, start.z});
    }
    return result;
}

} // namespace

PathSearchStats& levelSearchStats()
{
    thread_local PathSearchStats stats;
    return stats;
}

namespace {

struct SearchTimer
{
    SearchTimer() : begun(std::chrono::steady_clock::now()) {}
    ~SearchTimer()
    {
        PathSearchStats& stats = levelSearchStats();
        ++stats.searches;
        stats.milliseconds +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count();
    }
    std::chrono::steady_clock::time_point begun;
};

} // namespace

std::vector<GridPosition>& findPath(const PathGraph& graph, std::vector<GridPosition>& result,
                                    Manager* context, const BaseMap& map, const GridPosition& start,
                                    const GridPosition& goal, int limit, bool blocking)
{
    const SearchTimer timer;
    result.clear();
    if (start == goal) {
        result.push_back(start);
        return result;
    }
    // The two estimates of the engine itself are called directly; any other goes through the graph.
    using Estimate = int (*)(const GridPosition&, const GridPosition&);
    const Estimate* plain = graph.heuristic.target<Estimate>();
    if (plain != nullptr && *plain == &octileDistance)
        return searchLevel(
            graph, [](const GridPosition& p, const GridPosition& q) { return octileDistance(p, q); }, result,
            context, map, start, goal, limit, blocking);
    if (plain != nullptr && *plain == &manhattanDistance)
        return searchLevel(
            graph, [](const GridPosition& p, const GridPosition& q) { return manhattanDistance(p, q); },
            result, context, map, start, goal, limit, blocking);
    return searchLevel(
        graph, [&graph](const GridPosition& p, const GridPosition& q) { return graph.heuristic(p, q); },
        result, context, map, start, goal, limit, blocking);
}

bool goalWalledOff(const PathGraph& graph, Manager* context, const BaseMap& map, const GridPosition& start,
                   const GridPosition& goal, int pocketCells, bool blocking)
{
    if (goal.z != start.z || pocketCells <= 0)
        return false;
    const bool eight = graph.eightDirections;
    auto nextToStart = [&](int x, int y) {
        const int dx = std::abs(x - start.x);
        const int dy = std::abs(y - start.y);
        return eight ? std::max(dx, dy) <= 1 : dx + dy <= 1;
    };
    if (nextToStart(goal.x, goal.y))
        return false;
    const int width = map.width();
    const int height = map.height();
    const bool keepOffEdges = !graph.edgeAllowed && !onEdge(goal.x, goal.y, width, height);
    // A pocket of n cells lies within n steps of the goal: a window that wide marks the cells asked.
    // The window and the pocket are the thread's, kept between calls: the planner asks this before
    // most of its searches, and clearing a fresh window cost more than the walk.
    const int reach = pocketCells;
    const int side = 2 * reach + 1;
    struct Walk
    {
        std::vector<std::uint32_t> asked;
        std::uint32_t stamp = 0;
        std::vector<GridPosition> pocket;
    };
    thread_local Walk walk;
    const std::size_t windowCells = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
    if (walk.asked.size() < windowCells)
        walk.asked.resize(windowCells, 0);
    if (++walk.stamp == 0) {
        std::fill(walk.asked.begin(), walk.asked.end(), 0);
        walk.stamp = 1;
    }
    const std::uint32_t stamp = walk.stamp;
    std::vector<GridPosition>& pocket = walk.pocket;
    pocket.clear();
    // Never grown while a cell of it is being walked round.
    pocket.reserve(static_cast<std::size_t>(pocketCells));
    LevelPassage passage(map, context, goal.z, blocking);
    // False once the pocket proves open: too large, or touching the start.
    auto offer = [&](int x, int y) {
        if ((x == goal.x && y == goal.y) || x < 0 || y < 0 || x >= width || y >= height)
            return true;
        const int wx = x - goal.x + reach;
        const int wy = y - goal.y + reach;
        if (wx < 0 || wy < 0 || wx >= side || wy >= side)
            return false;
        std::uint32_t& seen = walk.asked[static_cast<std::size_t>(wx + wy * side)];
        if (seen == stamp)
            return true;
        seen = stamp;
        if (keepOffEdges && onEdge(x, y, width, height))
            return true;
        if (!passage(x, y))
            return true;
        const GridPosition cell{x, y, goal.z};
        if (nextToStart(x, y) || pocket.size() == static_cast<std::size_t>(pocketCells))
            return false;
        pocket.push_back(cell);
        return true;
    };
    auto offerAround = [&](const GridPosition& at) {
        if (eight) {
            for (const glm::ivec3& step : graph.directions.eight3D)
                if (!offer(at.x + step.x, at.y + step.y))
                    return false;
        } else {
            for (const glm::ivec3& step : graph.directions.four3D)
                if (!offer(at.x + step.x, at.y + step.y))
                    return false;
        }
        return true;
    };
    if (!offerAround(goal))
        return false;
    for (std::size_t head = 0; head < pocket.size(); ++head)
        if (!offerAround(pocket[head]))
            return false;
    return true;
}

std::vector<int>& findGridPath(const GridPathGraph& graph, std::vector<int>& result, int width,
                               const CellBiome& biomes, int start, int goal, bool wrapHorizontally,
                               bool wrapVertically, int limit, int mode)
{
    static constexpr int kEightSteps[8][2]{{1, 0},  {1, 1},   {0, 1},  {-1, 1},
                                           {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    static constexpr int kFourSteps[4][2]{{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    result.clear();
    if (width <= 0 || start == goal) {
        result.push_back(start);
        return result;
    }
    const std::size_t cells = static_cast<std::size_t>(width) * static_cast<std::size_t>(width);
    SpaceLease lease;
    SearchSpace& space = *lease;
    space.begin(cells);
    std::vector<SearchNode>& nodes = space.nodes;
    OpenList& open = space.open;
    space.addNode(-1, 0, 0, start, 0, 0);
    int goalNode = -1;

    const bool eight = graph.eightDirections;
    auto wrapped = [width](int value, bool wrap) {
        if (value < 0)
            return wrap ? width - 1 : -1;
        if (value >= width)
            return wrap ? 0 : -1;
        return value;
    };
    // The start is expanded without being queued: its f of 0 would only widen the open list's range.
    int current = 0;
    for (;;) {
        const int here = nodes[static_cast<std::size_t>(current)].place;
        if (current == 0)
            space.closeStart(here, -1);
        else
            space.close(here);
        const std::size_t count = eight ? 8 : 4;
        for (std::size_t i = 0; i < count; ++i) {
            const int* step = eight ? kEightSteps[i] : kFourSteps[i];
            const int column = wrapped(here % width + step[0], wrapHorizontally);
            const int row = wrapped(here / width + step[1], wrapVertically);
            if (column < 0 || row < 0)
                continue;
            const int next = row * width + column;
            const std::uint32_t g = nodes[static_cast<std::size_t>(current)].g + stepCost(eight, i);
            if (next == goal) {
                if (goalNode < 0) {
                    goalNode = space.addNode(current, g, graph.heuristic(next, goal, width), next, 0, 0);
                    open.push(goalNode);
                } else {
                    space.relax(goalNode, current, g);
                }
                continue;
            }
            const CellState state = space.state(next);
            if (space.isKnown(state)) {
                if (space.isOpen(state))
                    space.relaxAt(next, current, g);
                continue;
            }
            const int biome = biomes(next);
            const bool ocean = biome >= 1 && biome <= 3;
            if ((mode == kLandCellsOnly && ocean) || (mode == kOceanCellsOnly && !ocean)) {
                space.close(next);
                continue;
            }
            const int node = space.addNode(current, g, graph.heuristic(next, goal, width), next, 0, 0);
            space.setOpen(next, node, g);
            open.push(node);
        }
        if (space.closedCount() >= static_cast<std::size_t>(limit) || open.empty())
            break;
        current = open.pop();
        if (current == goalNode)
            break;
    }
    for (int node = current; node >= 0; node = nodes[static_cast<std::size_t>(node)].parent)
        result.push_back(nodes[static_cast<std::size_t>(node)].place);
    return result;
}

} // namespace Kelvane
