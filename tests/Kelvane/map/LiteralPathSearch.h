/*
 * Two reference path searches, one over map positions and one over cell indices of a square grid
 * that may wrap. Both take the open node with the least f from the back of the list, close it, and
 * add or improve its neighbours through insertSorted. They stop at the goal, at the limit of
 * closed cells or when nothing is open, then follow the parents back. How ties are ordered and
 * what counts towards the limit both shape the resulting path.
 */
#pragma once
// The searches exactly as first written: shared nodes, an open list kept sorted by descending f and
// searched from the front, a hash set of closed keys. Slow, but plain enough to trust; the fast
// searches must give the same paths.

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "Kelvane/map/PathFinding.h"

namespace Kelvane::literal {

struct Node
{
    // Closed cells are kept as bare keys, so these links are what keeps a node alive once it has
    // left the open list.
    std::shared_ptr<Node> parent;
    std::uint32_t g = 0;
    std::int32_t h = 0;
    // findPath fills position and findGridPath fills index; the other one keeps its default.
    GridPosition position{};
    int index = 0;

    std::uint32_t f() const { return g + static_cast<std::uint32_t>(h); }
};
using NodePtr = std::shared_ptr<Node>;

// Among equal f the newest node ends up nearest the back and is taken first. With f values 30, 20,
// 20, 10 a new 20 goes just before the 10, behind the older 20s. Another tie order could give a
// different path of equal cost.
inline void insertSorted(std::vector<NodePtr>& open, const NodePtr& node)
{
    if (open.empty() || open.back()->f() >= node->f()) {
        open.push_back(node);
        return;
    }
    for (auto it = open.begin(); it != open.end(); ++it)
        if ((*it)->f() < node->f()) {
            open.insert(it, node);
            return;
        }
}

// The level is not part of the key. Keys are unique just for cells inside the map: at width 10,
// {-1, 1} and {9, 0} both give 9, which is why isInside is asked before the closed set.
inline std::int32_t keyOf(const GridPosition& p, int width)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p.y) * static_cast<std::uint32_t>(width) +
                                     static_cast<std::uint32_t>(p.x));
}

inline std::vector<GridPosition> findPath(const PathGraph& graph, const BaseMap& map,
                                          const GridPosition& start, const GridPosition& goal, int limit,
                                          bool blocking)
{
    const int w = map.width();
    const int h = map.height();
    auto onEdge = [&](const GridPosition& p) { return p.x == 0 || p.x == w - 1 || p.y == 0 || p.y == h - 1; };
    std::vector<NodePtr> open{std::make_shared<Node>(Node{nullptr, 0, 0, start, 0})};
    std::unordered_set<std::int32_t> closed;
    NodePtr current;
    for (;;) {
        current = open.back();
        open.pop_back();
        if (current->position == goal)
            break;
        closed.insert(keyOf(current->position, w));
        const bool eight = graph.eightDirections;
        const std::size_t count = eight ? 8 : 4;
        for (std::size_t i = 0; i < count; ++i) {
            const GridPosition next =
                current->position + (eight ? graph.directions.eight3D[i] : graph.directions.four3D[i]);
            // The goal skips all these checks, so a path can end on a blocked cell or on the edge.
            // Edge cells refused here are not closed and so do not count towards the limit.
            if (next != goal) {
                if (!map.isInside(next) || closed.count(keyOf(next, w)) ||
                    (!graph.edgeAllowed && !onEdge(goal) && onEdge(next)))
                    continue;
                if (!map.isPassable(nullptr, next, blocking, true)) {
                    // A blocked cell is closed too, so it is not tested again, but it uses up part
                    // of the limit.
                    closed.insert(keyOf(next, w));
                    continue;
                }
            }
            // With four directions each step costs 14; the cheaper 10 applies just to even indices
            // of the eight.
            const std::uint32_t g = current->g + (eight && i % 2 == 0 ? 10u : 14u);
            auto found = open.begin();
            while (found != open.end() && ((*found)->position.x != next.x || (*found)->position.y != next.y))
                ++found;
            if (found == open.end())
                insertSorted(open,
                             std::make_shared<Node>(Node{current, g, graph.heuristic(next, goal), next, 0}));
            else if (g < (*found)->g) {
                // The copied pointer keeps the node alive through the erase. It has to be taken
                // out and inserted again, because a smaller g changes its place in the sorted
                // list; h depends on the cell alone and stays.
                NodePtr node = *found;
                node->parent = current;
                node->g = g;
                open.erase(found);
                insertSorted(open, node);
            }
        }
        // Checked after a node's neighbours are handled, so a limit of 0 still expands the start
        // once and returns the start alone, unless it is the goal. Testing for an empty list here
        // also protects the back() call of the next round.
        if (closed.size() >= static_cast<std::size_t>(limit) || open.empty())
            break;
    }
    // The path runs from the last node taken back to the start, both included. If the search gave
    // up, its first cell is that last node and not the goal, so a caller must compare it with the
    // goal.
    std::vector<GridPosition> path;
    for (const Node* node = current.get(); node; node = node->parent.get())
        path.push_back(node->position);
    return path;
}

inline std::vector<int> findGridPath(const GridPathGraph& graph, int width, const CellBiome& biomes,
                                     int start, int goal, bool wrapX, bool wrapY, int limit, int mode)
{
    static constexpr int eightSteps[8][2]{{1, 0},  {1, 1},   {0, 1},  {-1, 1},
                                          {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    static constexpr int fourSteps[4][2]{{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    std::vector<NodePtr> open{std::make_shared<Node>(Node{nullptr, 0, 0, {}, start})};
    std::unordered_set<int> closed;
    NodePtr current;
    for (;;) {
        current = open.back();
        open.pop_back();
        if (current->index == goal)
            break;
        closed.insert(current->index);
        const bool eight = graph.eightDirections;
        for (std::size_t i = 0; i < (eight ? 8u : 4u); ++i) {
            const int* step = eight ? eightSteps[i] : fourSteps[i];
            int column = current->index % width + step[0];
            int row = current->index / width + step[1];
            if (column < 0 || column >= width) {
                if (!wrapX)
                    continue;
                column = column < 0 ? width - 1 : 0;
            }
            // Rows are bounded by width as well, so the grid is width × width. With wrapX at width
            // 8, a step right from index 7 gives column 8, which becomes 0, and so index 0.
            if (row < 0 || row >= width) {
                if (!wrapY)
                    continue;
                row = row < 0 ? width - 1 : 0;
            }
            const int next = row * width + column;
            if (next != goal) {
                if (closed.count(next))
                    continue;
                const int biome = biomes(next);
                const bool ocean = biome >= 1 && biome <= 3;
                // Mode 0 refuses biomes 1 to 3 and mode 1 refuses everything else; with other
                // modes no biome blocks. Refused cells are closed and count towards the limit.
                if ((mode == 0 && ocean) || (mode == 1 && !ocean)) {
                    closed.insert(next);
                    continue;
                }
            }
            // Even entries of eightSteps are the straight steps at 10, odd ones the diagonals at
            // 14.
            const std::uint32_t g = current->g + (eight && i % 2 == 0 ? 10u : 14u);
            auto found = open.begin();
            while (found != open.end() && (*found)->index != next)
                ++found;
            if (found == open.end())
                insertSorted(open, std::make_shared<Node>(
                                       Node{current, g, graph.heuristic(next, goal, width), {}, next}));
            else if (g < (*found)->g) {
                NodePtr node = *found;
                node->parent = current;
                node->g = g;
                open.erase(found);
                insertSorted(open, node);
            }
        }
        if (closed.size() >= static_cast<std::size_t>(limit) || open.empty())
            break;
    }
    // As in findPath, the order is from the last node back to the start, and the first index is
    // the goal just when the search reached it.
    std::vector<int> path;
    for (const Node* node = current.get(); node; node = node->parent.get())
        path.push_back(node->index);
    return path;
}

} // namespace Kelvane::literal
