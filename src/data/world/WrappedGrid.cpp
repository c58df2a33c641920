#include "data/world/WrappedGrid.h"

namespace {

// One reduction of a coordinate along one axis; -1 when it lies beyond an edge that does not wrap.
std::int32_t wrapCoordinate(std::int32_t c, std::int32_t size, bool wraps)
{
    if (c > size - 1) {
        if (!wraps)
            return -1;
        c %= size - 1;
    }
    if (c < 0) {
        if (!wraps)
            return -1;
        c += size;
    }
    // More than a side beyond the edge: callers never step that far, and a cell outside the grid
    // must never be addressed.
    return c >= 0 && c < size ? c : -1;
}

} // namespace

std::int32_t WrappedGrid::index(std::int32_t x, std::int32_t y) const
{
    if (size < 2)
        return size == 1 && x == 0 && y == 0 ? 0 : -1;
    const std::int32_t row = wrapCoordinate(y, size, verticalWrap);
    if (row < 0)
        return -1;
    const std::int32_t column = wrapCoordinate(x, size, horizontalWrap);
    if (column < 0)
        return -1;
    return column + size * row;
}
