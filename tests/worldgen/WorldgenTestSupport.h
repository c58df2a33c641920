#pragma once
// Keeps the world-map stages' detail lines (two per cell of every rain walk) out of the test logs, and
// gives small hand-made grids.

#include <algorithm>
#include <cstdint>
#include <functional>

#include <gtest/gtest.h>
#include <spdlog/logger.h>

#include "Kelvane/log/Logger.h"
#include "data/world/WorldSettings.h"
#include "worldgen/GridMaths.h"

class QuietWorldLog
{
  public:
    QuietWorldLog() : log(Kelvane::getLogger("")), level(log->level())
    {
        // Quieter only: a reduced run's current log is errors.log, which must not start taking info lines.
        log->set_level(std::max(level, spdlog::level::info));
    }
    ~QuietWorldLog() { log->set_level(level); }

    QuietWorldLog(const QuietWorldLog&) = delete;
    QuietWorldLog& operator=(const QuietWorldLog&) = delete;

  private:
    std::shared_ptr<spdlog::logger> log;
    spdlog::level::level_enum level;
};

// A size x size grid with value(x, y) in every cell.
inline DoubleGrid gridOf(std::int32_t size, const std::function<double(std::int32_t, std::int32_t)>& value)
{
    DoubleGrid grid(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    for (std::int32_t y = 0; y < size; ++y)
        for (std::int32_t x = 0; x < size; ++x)
            grid[static_cast<std::size_t>(x + size * y)] = value(x, y);
    return grid;
}

inline WorldSettings wrapSettings(bool horizontal, bool vertical)
{
    WorldSettings settings;
    settings.horizontalWrap = horizontal;
    settings.verticalWrap = vertical;
    return settings;
}
