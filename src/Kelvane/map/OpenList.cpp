/*
 * A binary heap of node indices with the smallest key at the root. Each node's record holds its
 * slot, so requeue finds it without a search; entries therefore move through place, which updates
 * both sides.
 */
#include "Kelvane/map/OpenList.h"

namespace Kelvane {

// f fills the upper 32 bits and the inverted order the lower, so at equal f the later order has
// the smaller key and comes out first.
OpenList::Entry OpenList::entryOf(int node) const
{
    const SearchNode& record = nodes_[static_cast<std::size_t>(node)];
    return {static_cast<std::uint64_t>(record.f()) << 32 | static_cast<std::uint32_t>(~record.order), node};
}

void OpenList::place(std::size_t slot, const Entry& entry)
{
    heap_[slot] = entry;
    nodes_[static_cast<std::size_t>(entry.node)].slot = static_cast<int>(slot);
}

void OpenList::siftUp(std::size_t slot)
{
    const Entry entry = heap_[slot];
    while (slot > 0) {
        const std::size_t parent = (slot - 1) / 2;
        if (entry.key >= heap_[parent].key)
            break;
        place(slot, heap_[parent]);
        slot = parent;
    }
    // Needed even when nothing moved: it gives a freshly pushed node its slot.
    place(slot, entry);
}

void OpenList::siftDown(std::size_t slot)
{
    const Entry entry = heap_[slot];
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

void OpenList::push(int node)
{
    nodes_[static_cast<std::size_t>(node)].order = stamp_++;
    heap_.push_back(entryOf(node));
    siftUp(heap_.size() - 1);
}

int OpenList::pop()
{
    const int top = heap_.front().node;
    nodes_[static_cast<std::size_t>(top)].slot = -1;
    const Entry last = heap_.back();
    heap_.pop_back();
    if (!heap_.empty()) {
        heap_.front() = last;
        siftDown(0);
    }
    return top;
}

// The node must still be in the heap, as its slot is used as an index.
void OpenList::requeue(int node)
{
    SearchNode& record = nodes_[static_cast<std::size_t>(node)];
    record.order = stamp_++;
    const std::size_t slot = static_cast<std::size_t>(record.slot);
    heap_[slot] = entryOf(node);
    // An unsigned f can grow when g drops (a negative h wraps), so the node may have to go either way.
    siftUp(slot);
    // The slot is read again because siftUp may have changed it.
    siftDown(static_cast<std::size_t>(nodes_[static_cast<std::size_t>(node)].slot));
}

} // namespace Kelvane
