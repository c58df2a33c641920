#pragma once
// Cell addressing of the world map: x + size * y, with each axis either repeating or ending at its
// edges. Every stage of the world-map generator owns one, set from its own copy of the settings.

#include <cstdint>

#include <glm/ext/vector_int2.hpp>

#include "data/world/WorldSettings.h"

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

// What every stage begins with: its cells per side and its own copy of the run's settings.
class WorldStage
{
  public:
    void configure(std::int32_t cellsPerSide, const WorldSettings& runSettings)
    {
        size = cellsPerSide;
        settings = runSettings;
        grid = WrappedGrid(cellsPerSide, runSettings.horizontalWrap, runSettings.verticalWrap);
    }

    std::int32_t size = 0;
    WorldSettings settings;
    WrappedGrid grid;
};
