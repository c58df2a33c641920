#pragma once
// The tiles of a level the fixed-step animation has to visit. A tile with nothing in view, nothing
// faded in, no pulse and no animated or acting entity has nothing to animate, and most tiles of a level
// are such. A still tile can only stir through a write to its stack, and every such write outside the
// level's own whole-level operations reaches the stack through LocalMap::stackAt: that marks the tile.
// The animation then visits the tiles kept from its last step and the marked ones, in tile order.
// The hiding before each sight pass keeps a watch of its own the same way, kept tiles being none, and
// so does the creatures' sight, which reads again only the tiles written since its last pass.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

class TileWatch
{
  public:
    TileWatch() = default;
    // A copy watches another level, or the same one anew: what was marked for the original tells its
    // watcher nothing about the copy, so every tile is to be looked at again.
    TileWatch(const TileWatch& other) : listed(other.listed.size(), 0) {}
    TileWatch(TileWatch&& other) noexcept : listed(std::move(other.listed))
    {
        std::fill(listed.begin(), listed.end(), std::uint8_t{0});
    }
    TileWatch& operator=(const TileWatch& other)
    {
        if (this != &other)
            reset(other.listed.size());
        return *this;
    }
    TileWatch& operator=(TileWatch&& other) noexcept
    {
        if (this != &other) {
            listed = std::move(other.listed);
            std::fill(listed.begin(), listed.end(), std::uint8_t{0});
            kept.clear();
            marked.clear();
            whole = true;
        }
        return *this;
    }

    // Every tile to be looked at again, as after a whole level was read or made.
    void reset(std::size_t tileCount)
    {
        listed.assign(tileCount, 0);
        kept.clear();
        marked.clear();
        whole = true;
    }
    void markAll() { whole = true; }
    // `tile` is x × height + y.
    void mark(std::size_t tile)
    {
        if (whole || listed[tile] != 0)
            return;
        listed[tile] = 1;
        marked.push_back(static_cast<std::uint32_t>(tile));
    }

    // The walk's side. Whether the next step must visit every tile; else the tiles it visits, in
    // order: those kept by the last step and those marked since.
    bool wholeLevel() const { return whole; }
    const std::vector<std::uint32_t>& tilesToVisit()
    {
        visit.clear();
        std::sort(marked.begin(), marked.end());
        std::merge(kept.begin(), kept.end(), marked.begin(), marked.end(), std::back_inserter(visit));
        marked.clear();
        kept.clear();
        whole = false;
        return visit;
    }
    // Before a step that visits every tile.
    void beginWholeLevel()
    {
        marked.clear();
        kept.clear();
        whole = false;
    }
    // For a watcher that keeps no tiles of its own: the tiles marked since the last take, in no order,
    // unless the whole level is to be looked at again, which it answers with true. Starts afresh.
    bool take(std::vector<std::uint32_t>& into)
    {
        into.clear();
        const bool all = whole;
        if (all) {
            std::fill(listed.begin(), listed.end(), std::uint8_t{0});
            marked.clear();
        } else {
            for (const std::uint32_t tile : marked)
                listed[tile] = 0;
            into.swap(marked);
        }
        kept.clear();
        whole = false;
        return all;
    }
    // Each visited tile after the step has moved it: kept while it still has something to animate.
    void settle(std::uint32_t tile, bool stirring)
    {
        listed[tile] = stirring ? 1 : 0;
        if (stirring)
            kept.push_back(tile);
    }

  private:
    // 1 for a tile kept or marked.
    std::vector<std::uint8_t> listed;
    std::vector<std::uint32_t> kept;
    std::vector<std::uint32_t> marked;
    std::vector<std::uint32_t> visit;
    bool whole = true;
};
