#include "Kelvane/map/OpenList.h"

namespace Kelvane {

bool OpenList::before(int a, int b) const
{
    const SearchNode& x = nodes_[static_cast<std::size_t>(a)];
    const SearchNode& y = nodes_[static_cast<std::size_t>(b)];
    const std::uint32_t fx = x.f();
    const std::uint32_t fy = y.f();
    return fx < fy || (fx == fy && x.order > y.order);
}

void OpenList::place(std::size_t slot, int node)
{
    heap_[slot] = node;
    nodes_[static_cast<std::size_t>(node)].slot = static_cast<int>(slot);
}

void OpenList::siftUp(std::size_t slot)
{
    const int node = heap_[slot];
    while (slot > 0) {
        const std::size_t parent = (slot - 1) / 2;
        if (!before(node, heap_[parent]))
            break;
        place(slot, heap_[parent]);
        slot = parent;
    }
    place(slot, node);
}

void OpenList::siftDown(std::size_t slot)
{
    const int node = heap_[slot];
    const std::size_t size = heap_.size();
    for (;;) {
        std::size_t child = 2 * slot + 1;
        if (child >= size)
            break;
        if (child + 1 < size && before(heap_[child + 1], heap_[child]))
            ++child;
        if (!before(heap_[child], node))
            break;
        place(slot, heap_[child]);
        slot = child;
    }
    place(slot, node);
}

void OpenList::push(int node)
{
    nodes_[static_cast<std::size_t>(node)].order = stamp_++;
    heap_.push_back(node);
    siftUp(heap_.size() - 1);
}

int OpenList::pop()
{
    const int top = heap_.front();
    nodes_[static_cast<std::size_t>(top)].slot = -1;
    const int last = heap_.back();
    heap_.pop_back();
    if (!heap_.empty()) {
        place(0, last);
        siftDown(0);
    }
    return top;
}

void OpenList::requeue(int node)
{
    SearchNode& record = nodes_[static_cast<std::size_t>(node)];
    record.order = stamp_++;
    // An unsigned f can grow when g drops (a negative h wraps), so the node may have to go either way.
    const std::size_t slot = static_cast<std::size_t>(record.slot);
    siftUp(slot);
    siftDown(static_cast<std::size_t>(nodes_[static_cast<std::size_t>(node)].slot));
}

} // namespace Kelvane
