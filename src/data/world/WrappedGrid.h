#pragma once
// Cell addressing of the world map: x + size * y, with each axis either repeating or ending at its
// edges. The world-map generator's stages each own one; the running game makes one from the world
// record to step between regions.

#include <cstdint>

#include <glm/ext/vector_int2.hpp>

class WrappedGrid
{
  public:
    WrappedGrid() = default;
    WrappedGrid(std::int32_t size, bool horizontalWrap, bool verticalWrap)
        : size(size), horizontalWrap(horizontalWrap), verticalWrap(verticalWrap)
    {
    }

    // The cell index, or -1 beyond an edge that does not wrap. A wrapping axis reduces once: size
    // becomes 1 and -1 becomes size - 1, so size - 1 and 0 stand for the same column.
    std::int32_t index(std::int32_t x, std::int32_t y) const;
    std::int32_t index(glm::ivec2 position) const { return index(position.x, position.y); }

    glm::ivec2 position(std::int32_t index) const { return {index % size, index / size}; }
    std::int32_t cells() const { return size * size; }

    std::int32_t size = 0;
    bool horizontalWrap = true;
    bool verticalWrap = false;
};
