#pragma once
// The open list of the A* searches. Nodes come out by least f = g + h read as an unsigned 32-bit number,
// the latest queued of equal f first. A node whose g drops counts as queued again.
//
// Grid searches meet few distinct f values, so the list keeps one stack per f below kBucketCount and
// takes the lowest non-empty one: every operation then costs about as much as a push onto a vector.
// A queued-again node leaves its old entry behind, known stale by its stamp. A search whose f grows
// past the buckets (a long search, or a negative estimate that wraps) moves every live node into an
// indexed binary heap keyed the same way, so the order never depends on the structure in use.

#include <cstdint>
#include <vector>

namespace Kelvane {

struct SearchNode
{
    // Index in the search's node array; -1 for the start.
    int parent = -1;
    std::uint32_t g = 0;
    std::int32_t h = 0;
    // The cell index or the position's tile index; -1 where the search keeps the node by itself.
    int place = 0;
    // Column and row, so that an expansion needs no division.
    int x = 0;
    int y = 0;
    // The stamp of the node's live entry in the open list.
    std::uint32_t stamp = 0;
    // The node's heap slot once the open list uses its heap.
    int slot = -1;

    std::uint32_t f() const { return g + static_cast<std::uint32_t>(h); }
};

class OpenList
{
  public:
    static constexpr std::uint32_t kBucketCount = 1u << 16;

    explicit OpenList(std::vector<SearchNode>& nodes) : nodes_(nodes) {}

    // Empties the list for a new search over fresh nodes; its room is kept.
    void clear()
    {
        for (std::size_t f = cursor_; f <= highest_ && f < heads_.size(); ++f)
            heads_[f] = -1;
        highest_ = 0;
        cursor_ = kBucketCount;
        links_.clear();
        heap_.clear();
        useHeap_ = false;
        stamp_ = 0;
        live_ = 0;
    }
    bool empty() const { return live_ == 0; }

    void push(int node)
    {
        ++live_;
        enqueue(node);
    }

    // After the node's g changed: it counts as queued again.
    void requeue(int node)
    {
        if (useHeap_) {
            SearchNode& record = nodes_[static_cast<std::size_t>(node)];
            record.stamp = stamp_++;
            const std::size_t slot = static_cast<std::size_t>(record.slot);
            const Entry entry{keyOf(record), node};
            // An unsigned f can grow when g drops (a negative h wraps): the node may go either way.
            if (entry.key < heap_[slot].key)
                siftUp(slot, entry);
            else
                siftDown(slot, entry);
            return;
        }
        enqueue(node);
    }

    // The node to expand next; the list must not be empty.
    int pop()
    {
        --live_;
        if (useHeap_) {
            const int top = heap_.front().node;
            const Entry last = heap_.back();
            heap_.pop_back();
            if (!heap_.empty())
                siftDown(0, last);
            return top;
        }
        for (;;) {
            while (heads_[cursor_] < 0)
                ++cursor_;
            const Link link = links_[static_cast<std::size_t>(heads_[cursor_])];
            heads_[cursor_] = link.next;
            if (nodes_[static_cast<std::size_t>(link.node)].stamp == link.stamp)
                return link.node;
        }
    }

  private:
    // One entry of an f's stack; `next` is the entry queued before it, -1 at the bottom.
    struct Link
    {
        int node;
        std::uint32_t stamp;
        int next;
    };
    // The heap key orders by f, then latest stamp first, in one comparison that needs no node.
    struct Entry
    {
        std::uint64_t key;
        int node;
    };

    static std::uint64_t keyOf(const SearchNode& record)
    {
        return static_cast<std::uint64_t>(record.f()) << 32 | static_cast<std::uint32_t>(~record.stamp);
    }

    // Inlined where a search queues its neighbours (left to itself the compiler calls it, and the call
    // cost a third of it); the rest is kept apart.
    [[gnu::always_inline]] void enqueue(int node)
    {
        SearchNode& record = nodes_[static_cast<std::size_t>(node)];
        record.stamp = stamp_++;
        const std::uint32_t f = record.f();
        if (useHeap_ || f >= heads_.size()) {
            enqueueElsewhere(node, f);
            return;
        }
        stack(node, f);
    }

    // A node whose f has no stack yet, or any node once the heap is in use.
    [[gnu::noinline]] void enqueueElsewhere(int node, std::uint32_t f)
    {
        if (!useHeap_ && f >= kBucketCount)
            moveToHeap();
        if (useHeap_) {
            heap_.emplace_back();
            siftUp(heap_.size() - 1, {keyOf(nodes_[static_cast<std::size_t>(node)]), node});
            return;
        }
        heads_.resize(f + 1, -1);
        stack(node, f);
    }

    void stack(int node, std::uint32_t f)
    {
        links_.push_back({node, nodes_[static_cast<std::size_t>(node)].stamp, heads_[f]});
        heads_[f] = static_cast<int>(links_.size() - 1);
        highest_ = f > highest_ ? f : highest_;
        cursor_ = f < cursor_ ? f : cursor_;
    }

    // Every live entry into the heap; the stacks are left empty.
    void moveToHeap()
    {
        for (std::size_t f = cursor_; f <= highest_ && f < heads_.size(); ++f) {
            for (int link = heads_[f]; link >= 0; link = links_[static_cast<std::size_t>(link)].next) {
                const Link& entry = links_[static_cast<std::size_t>(link)];
                const SearchNode& record = nodes_[static_cast<std::size_t>(entry.node)];
                if (record.stamp == entry.stamp) {
                    heap_.emplace_back();
                    siftUp(heap_.size() - 1, {keyOf(record), entry.node});
                }
            }
            heads_[f] = -1;
        }
        highest_ = 0;
        links_.clear();
        useHeap_ = true;
    }

    void place(std::size_t slot, const Entry& entry)
    {
        heap_[slot] = entry;
        nodes_[static_cast<std::size_t>(entry.node)].slot = static_cast<int>(slot);
    }

    // Moves the entry from the hole at `slot` towards the root.
    void siftUp(std::size_t slot, const Entry& entry)
    {
        while (slot > 0) {
            const std::size_t parent = (slot - 1) / 2;
            if (entry.key >= heap_[parent].key)
                break;
            place(slot, heap_[parent]);
            slot = parent;
        }
        place(slot, entry);
    }

    // Moves the entry from the hole at `slot` towards the leaves.
    void siftDown(std::size_t slot, const Entry& entry)
    {
        const std::size_t size = heap_.size();
        for (;;) {
            std::size_t child = 2 * slot + 1;
            if (child >= size)
                break;
            if (child + 1 < size && heap_[child + 1].key < heap_[child].key)
                ++child;
            if (heap_[child].key >= entry.key)
                break;
            place(slot, heap_[child]);
            slot = child;
        }
        place(slot, entry);
    }

    std::vector<SearchNode>& nodes_;
    // Per f: the top entry of its stack, -1 when empty.
    std::vector<int> heads_;
    std::vector<Link> links_;
    // No stack above highest_ has been used since the last clear, and none below cursor_ holds an
    // entry: the stacks between are all that clearing and the move to the heap need to visit.
    std::uint32_t highest_ = 0;
    std::uint32_t cursor_ = kBucketCount;
    std::vector<Entry> heap_;
    bool useHeap_ = false;
    std::uint32_t stamp_ = 0;
    std::size_t live_ = 0;
};

} // namespace Kelvane
