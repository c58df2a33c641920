#include "Kelvane/map/PathFinding.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <unordered_set>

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

// Keys of expanded and impassable cells. Keys inside [0, size) live in a bitmap; a start off the grid
// may bring another key, kept aside so that it counts, and collides, exactly as any other key.
class ClosedKeys
{
  public:
    explicit ClosedKeys(std::size_t size) : inside_(size, 0) {}

    bool contains(std::int32_t key) const
    {
        if (key >= 0 && static_cast<std::size_t>(key) < inside_.size())
            return inside_[static_cast<std::size_t>(key)] != 0;
        return outside_.count(key) != 0;
    }
    void insert(std::int32_t key)
    {
        if (key >= 0 && static_cast<std::size_t>(key) < inside_.size()) {
            count_ += inside_[static_cast<std::size_t>(key)] == 0 ? 1 : 0;
            inside_[static_cast<std::size_t>(key)] = 1;
        } else if (outside_.insert(key).second)
            ++count_;
    }
    std::size_t size() const { return count_; }

  private:
    std::vector<std::uint8_t> inside_;
    std::unordered_set<std::int32_t> outside_;
    std::size_t count_ = 0;
};

std::int32_t keyOf(const GridPosition& position, int width)
{
    // Wraps like the 32-bit sum it is; positions far off the map only ever meet as start or goal.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(position.y) *
                                         static_cast<std::uint32_t>(width) +
                                     static_cast<std::uint32_t>(position.x));
}

bool onEdge(const GridPosition& position, int width, int height)
{
    return position.x == 0 || position.x == width - 1 || position.y == 0 || position.y == height - 1;
}

std::uint32_t stepCost(bool eightDirections, std::size_t index)
{
    return eightDirections && index % 2 == 0 ? 10u : 14u;
}

// The open node at a tile, by tile index; the goal gets a slot of its own so that a goal off the map
// is found again.
class OpenIndex
{
  public:
    OpenIndex(std::size_t size, const std::vector<SearchNode>& nodes) : byTile_(size, -1), nodes_(nodes) {}

    int find(int tile) const
    {
        // A node taken out at a tile closed its key, so a tile asked about still holds an open node or
        // none. The slot of its own may have held the start before the goal.
        if (tile >= 0)
            return byTile_[static_cast<std::size_t>(tile)];
        return goalNode_ >= 0 && nodes_[static_cast<std::size_t>(goalNode_)].slot >= 0 ? goalNode_ : -1;
    }
    void set(int tile, int node)
    {
        if (tile >= 0)
            byTile_[static_cast<std::size_t>(tile)] = node;
        else
            goalNode_ = node;
    }

  private:
    std::vector<int> byTile_;
    int goalNode_ = -1;
    const std::vector<SearchNode>& nodes_;
};

int addNode(std::vector<SearchNode>& nodes, int parent, std::uint32_t g, std::int32_t h, int place)
{
    SearchNode node;
    node.parent = parent;
    node.g = g;
    node.h = h;
    node.place = place;
    nodes.push_back(node);
    return static_cast<int>(nodes.size() - 1);
}

// Offers a neighbour reached from `current` at cost g: a new open node, or a cheaper way to an open one.
template <typename MakeH>
void offerNeighbour(std::vector<SearchNode>& nodes, OpenList& open, OpenIndex& index, int current, int tile,
                    std::uint32_t g, MakeH makeH)
{
    const int existing = index.find(tile);
    if (existing < 0) {
        const int node = addNode(nodes, current, g, makeH(), tile);
        index.set(tile, node);
        open.push(node);
    } else if (g < nodes[static_cast<std::size_t>(existing)].g) {
        nodes[static_cast<std::size_t>(existing)].parent = current;
        nodes[static_cast<std::size_t>(existing)].g = g;
        open.requeue(existing);
    }
}

} // namespace

std::vector<GridPosition>& findPath(const PathGraph& graph, std::vector<GridPosition>& result,
                                    Manager* context, const BaseMap& map, const GridPosition& start,
                                    const GridPosition& goal, int limit, bool blocking)
{
    result.clear();
    const int width = map.width();
    const int height = map.height();
    const std::size_t tiles =
        static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0));
    // Every searched position shares the start's z; those inside the map are keyed by their tile. Only
    // the start and the goal may lie elsewhere, and they keep their own positions.
    auto tileOf = [&](const GridPosition& p) {
        return map.isInside(p) && p.z == start.z ? p.x + p.y * width : -1;
    };
    std::vector<SearchNode> nodes;
    nodes.reserve(1024);
    OpenList open(nodes);
    OpenIndex index(tiles, nodes);
    ClosedKeys closed(tiles);
    const int startTile = tileOf(start);
    auto positionOf = [&](int node) {
        const int tile = nodes[static_cast<std::size_t>(node)].place;
        if (tile < 0)
            return node == 0 ? start : goal;
        return GridPosition{tile % width, tile / width, start.z};
    };

    addNode(nodes, -1, 0, 0, startTile);
    index.set(startTile, 0);
    open.push(0);

    const bool eight = graph.eightDirections;
    const std::size_t count = eight ? graph.directions.eight3D.size() : graph.directions.four3D.size();
    const bool keepOffEdges = !graph.edgeAllowed && !onEdge(goal, width, height);
    int current = 0;
    for (;;) {
        current = open.pop();
        const GridPosition here = positionOf(current);
        if (here == goal)
            break;
        closed.insert(keyOf(here, width));
        const std::uint32_t hereG = nodes[static_cast<std::size_t>(current)].g;
        for (std::size_t i = 0; i < count; ++i) {
            const GridPosition next =
                here + (eight ? graph.directions.eight3D[i] : graph.directions.four3D[i]);
            int tile = -1;
            if (next == goal) {
                tile = tileOf(next);
            } else {
                if (!map.isInside(next) || closed.contains(keyOf(next, width)) ||
                    (keepOffEdges && onEdge(next, width, height)))
                    continue;
                if (!map.isPassable(context, next, blocking, true)) {
                    closed.insert(keyOf(next, width));
                    continue;
                }
                tile = next.x + next.y * width;
            }
            offerNeighbour(nodes, open, index, current, tile, hereG + stepCost(eight, i),
                           [&] { return static_cast<std::int32_t>(graph.heuristic(next, goal)); });
        }
        if (closed.size() >= static_cast<std::size_t>(limit) || open.empty())
            break;
    }
    for (int node = current; node >= 0; node = nodes[static_cast<std::size_t>(node)].parent)
        result.push_back(positionOf(node));
    return result;
}

std::vector<int>& findGridPath(const GridPathGraph& graph, std::vector<int>& result, int width,
                               const CellBiome& biomes, int start, int goal, bool wrapHorizontally,
                               bool wrapVertically, int limit, int mode)
{
    static constexpr int kEightSteps[8][2]{{1, 0},  {1, 1},   {0, 1},  {-1, 1},
                                           {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    static constexpr int kFourSteps[4][2]{{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    result.clear();
    if (width <= 0) {
        result.push_back(start);
        return result;
    }
    const std::size_t cells = static_cast<std::size_t>(width) * static_cast<std::size_t>(width);
    auto cellOf = [&](int cell) { return cell >= 0 && static_cast<std::size_t>(cell) < cells ? cell : -1; };
    std::vector<SearchNode> nodes;
    OpenList open(nodes);
    OpenIndex index(cells, nodes);
    ClosedKeys closed(cells);
    const int startNode = addNode(nodes, -1, 0, 0, start);
    index.set(cellOf(start), startNode);
    open.push(startNode);

    const bool eight = graph.eightDirections;
    auto wrapped = [width](int value, bool wrap) {
        if (value < 0)
            return wrap ? width - 1 : -1;
        if (value >= width)
            return wrap ? 0 : -1;
        return value;
    };
    int current = startNode;
    for (;;) {
        current = open.pop();
        const int here = nodes[static_cast<std::size_t>(current)].place;
        if (here == goal)
            break;
        closed.insert(here);
        const std::size_t count = eight ? 8 : 4;
        for (std::size_t i = 0; i < count; ++i) {
            const int* step = eight ? kEightSteps[i] : kFourSteps[i];
            const int column = wrapped(here % width + step[0], wrapHorizontally);
            const int row = wrapped(here / width + step[1], wrapVertically);
            if (column < 0 || row < 0)
                continue;
            const int next = row * width + column;
            if (next != goal) {
                if (closed.contains(next))
                    continue;
                const int biome = biomes(next);
                const bool ocean = biome >= 1 && biome <= 3;
                if ((mode == kLandCellsOnly && ocean) || (mode == kOceanCellsOnly && !ocean)) {
                    closed.insert(next);
                    continue;
                }
            }
            const std::uint32_t g = nodes[static_cast<std::size_t>(current)].g + stepCost(eight, i);
            offerNeighbour(nodes, open, index, current, next, g,
                           [&] { return static_cast<std::int32_t>(graph.heuristic(next, goal, width)); });
        }
        if (closed.size() >= static_cast<std::size_t>(limit) || open.empty())
            break;
    }
    for (int node = current; node >= 0; node = nodes[static_cast<std::size_t>(node)].parent)
        result.push_back(nodes[static_cast<std::size_t>(node)].place);
    return result;
}

} // namespace Kelvane
