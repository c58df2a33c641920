#pragma once
// The open list of the A* searches: an indexed binary heap over the nodes of one search. Each node knows
// its slot in the heap, so a node whose cost drops is moved in O(log n) without a search.

#include <cstdint>
#include <vector>

namespace Kelvane {

struct SearchNode
{
    // Index in the search's node array; -1 for the start.
    int parent = -1;
    std::uint32_t g = 0;
    std::int32_t h = 0;
    // The cell index or the position's tile index; what the search keys its lookups by.
    int place = 0;
    // Insertion stamp: among equal f the latest comes out first.
    std::uint32_t order = 0;
    // -1 once the node has left the heap.
    int slot = -1;

    std::uint32_t f() const { return g + static_cast<std::uint32_t>(h); }
};

class OpenList
{
  public:
    explicit OpenList(std::vector<SearchNode>& nodes) : nodes_(nodes) {}

    bool empty() const { return heap_.empty(); }
    void push(int node);
    // The node to expand next.
    int pop();
    // After the node's g changed: it counts as inserted again.
    void requeue(int node);

  private:
    // The key orders by f, then latest stamp first, in one comparison that needs no node.
    struct Entry
    {
        std::uint64_t key;
        int node;
    };
    Entry entryOf(int node) const;
    void place(std::size_t slot, const Entry& entry);
    void siftUp(std::size_t slot);
    void siftDown(std::size_t slot);

    std::vector<SearchNode>& nodes_;
    std::vector<Entry> heap_;
    std::uint32_t stamp_ = 0;
};

} // namespace Kelvane
