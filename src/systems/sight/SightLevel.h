#pragma once
// The viewer's level as a field of view reads it. Every tile a view meets lies at the viewer's height,
// so the level is found once per view instead of once per tile and question; a tile off the level
// answers as the region map would: it blocks, it is dark and nothing stands on it.

#include <algorithm>
#include <cstddef>

#include "Kelvane/util/GridPosition.h"
#include "core/maps/LocalMap.h"
#include "core/maps/RegionMap.h"

// Beyond arm's length a tile lit less than this is not seen, unless the eyes see in the dark.
inline constexpr float kSeeingLight = 0.19f;

class SightLevel
{
  public:
    SightLevel() = default;
    SightLevel(const RegionMap& region, int z)
        : level_(region.levelAt(z)), width_(level_ ? std::max(level_->width(), 0) : 0),
          height_(level_ ? std::max(level_->height(), 0) : 0)
    {
    }

    bool holds(const Kelvane::GridPosition& tile) const
    {
        // Unsigned, so a negative coordinate fails the same test as one too large.
        return static_cast<unsigned>(tile.x) < static_cast<unsigned>(width_) &&
               static_cast<unsigned>(tile.y) < static_cast<unsigned>(height_);
    }
    bool blocksLine(const Kelvane::GridPosition& tile) const
    {
        return !holds(tile) || stackBlocksLine(level_->stackAt(tile));
    }
    float lightAt(const Kelvane::GridPosition& tile) const
    {
        return holds(tile) ? level_->light[tileIndex(tile)] : 0.0f;
    }
    // 0 when the top layer is no entity's, or the tile is bare.
    int topEntityAt(const Kelvane::GridPosition& tile) const
    {
        if (!holds(tile))
            return 0;
        const LayerStack& stack = level_->stackAt(tile);
        return stack.empty() ? 0 : stack.back().entityId;
    }

    // Row-major, as the level's light; only for a tile the level holds.
    std::size_t tileIndex(const Kelvane::GridPosition& tile) const
    {
        return static_cast<std::size_t>(tile.x) + static_cast<std::size_t>(tile.y) * static_cast<std::size_t>(width_);
    }
    std::size_t tileCount() const { return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_); }
    int height() const { return height_; }
    const LocalMap* level() const { return level_; }

  private:
    const LocalMap* level_ = nullptr;
    // Both 0 when no level is stored at that height, so that no tile is held.
    int width_ = 0;
    int height_ = 0;
};
