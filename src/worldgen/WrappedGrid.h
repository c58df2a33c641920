#pragma once

#include <cstdint>

#include "data/world/WorldSettings.h"
#include "data/world/WrappedGrid.h"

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
