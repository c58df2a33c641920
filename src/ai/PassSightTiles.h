#pragma once
// The tiles the creatures' views read in one pass of their sight. Neighbouring views overlap and a
// tile's layers lie scattered over the heap, so what a view asks of a tile (does it stop sight, who
// stands on top) is read from its layers once a pass and kept in one compact array. Nothing on the
// map changes while the creatures look; a new pass forgets everything.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "systems/sight/SightLevel.h"

class PassSightTiles
{
  public:
    void beginPass()
    {
        if (++pass_ == 0) {
            std::fill(tiles_.begin(), tiles_.end(), Tile{});
            pass_ = 1;
        }
    }
    // Views from height z read this level until the next call.
    void enterLevel(const RegionMap& region, int z)
    {
        const SightLevel level(region, z);
        if (level.level() == level_.level() && level.tileCount() == level_.tileCount())
            return;
        level_ = level;
        tiles_.resize(level_.tileCount());
        beginPass();
    }

    // Reads every tile of the level now, in the order the level keeps them, which the memory prefetcher
    // follows far better than the scattered order of the views; worth it when many creatures look.
    void readWholeLevel()
    {
        const LocalMap* level = level_.level();
        if (!level)
            return;
        for (int x = 0; x < level->width(); ++x)
            for (int y = 0; y < level->height(); ++y)
                read({x, y, 0});
    }

    bool blocksLine(const Kelvane::GridPosition& tile) { return !level_.holds(tile) || read(tile).blocks; }
    float lightAt(const Kelvane::GridPosition& tile) const { return level_.lightAt(tile); }
    int topEntityAt(const Kelvane::GridPosition& tile) { return level_.holds(tile) ? read(tile).top : 0; }

  private:
    struct Tile
    {
        // The pass that read the tile; 0 for none.
        std::uint32_t pass = 0;
        int top = 0;
        bool blocks = false;
    };

    const Tile& read(const Kelvane::GridPosition& tile)
    {
        Tile& known = tiles_[level_.tileIndex(tile)];
        if (known.pass != pass_) {
            const LayerStack& stack = level_.level()->stackAt(tile);
            known = Tile{pass_, stack.empty() ? 0 : stack.back().entityId, stackBlocksLine(stack)};
        }
        return known;
    }

    SightLevel level_;
    std::uint32_t pass_ = 0;
    std::vector<Tile> tiles_;
};
