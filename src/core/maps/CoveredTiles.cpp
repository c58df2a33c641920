// Which tiles have something above them: read by lighting, drawing and the floor mark.

#include <algorithm>

#include "core/maps/RegionMap.h"

namespace {

constexpr int kMaxCoverPasses = 99;

// Flags lie row by row in the level's own width: on a level 80 wide, tile (3, 2) is entry 3 + 2 *
// 80 = 163. The layers are reached as tiles[x][y], column first, so the two orders must not be
// mixed.
std::size_t coverIndex(const LocalMap& level, int x, int y)
{
    return static_cast<std::size_t>(x) +
           static_cast<std::size_t>(y) * static_cast<std::size_t>(level.width());
}

// Levels need not have the region's size. Only the upper bounds are tested here, so callers must
// pass x and y of 0 or more.
bool holdsTile(const LocalMap& level, int x, int y)
{
    return x < level.width() && y < level.height();
}

} // namespace

void RegionMap::computeCoveredTiles()
{
    const int w = width();
    const int h = height();
    for (int slot = 0; slot < kSlotCount; ++slot) {
        LocalMap* level = levelInSlot(slot);
        if (!level)
            continue;
        const Kelvane::GridPosition key = levelKey(slot);
        const Kelvane::GridPosition above{key.x, key.y, key.z + 1};
        bool aboveStored = false;
        for (int other = 0; other < kSlotCount && !aboveStored; ++other)
            aboveStored = levelInSlot(other) != nullptr && levelKey(other) == above;
        if (!aboveStored) {
            for (int x = 0; x < std::min(w, level->width()); ++x)
                for (int y = 0; y < std::min(h, level->height()); ++y)
                    level->covered[coverIndex(*level, x, y)] = false;
            continue;
        }
        // Bits set before stay set; a pass only decides the tiles still open. Once no level lies at
        // z + t or above, no later pass can set a bit, so the passes stop there.
        int highestZ = key.z;
        for (int other = 0; other < kSlotCount; ++other)
            if (levelInSlot(other) != nullptr && levelKey(other).x == 0 && levelKey(other).y == 0)
                highestZ = std::max(highestZ, levelKey(other).z);
        // With this level at z 0 and the highest at z 2, t takes the values 1 and 2 at most.
        for (int t = 1; t <= kMaxCoverPasses && key.z + t <= highestZ; ++t) {
            const LocalMap* upper = levelAt(key.z + t);
            bool open = false;
            for (int x = 0; x < w; ++x)
                for (int y = 0; y < h; ++y) {
                    const bool inside = holdsTile(*level, x, y);
                    if (inside && level->covered[coverIndex(*level, x, y)])
                        continue;
                    // One layer of whatever kind is enough to roof a tile. A missing or smaller
                    // upper level roofs nothing there, which leaves the tile to the next pass.
                    const bool roofed =
                        upper != nullptr && holdsTile(*upper, x, y) &&
                        !upper->tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)].empty();
                    if (inside)
                        level->covered[coverIndex(*level, x, y)] = roofed;
                    // Tiles of the region outside this level count too. They have no flag to
                    // remember an earlier roof, so they can cause further passes but change no
                    // result.
                    open = open || !roofed;
                }
            if (!open)
                break;
        }
    }
}

// Finds the highest level whose tile here holds a layer without an entity, then sets or clears the
// flag of each level in the column against it. With such layers at z 0 and z 2, top is 2: z 0 and
// z 1 become covered, z 2 does not.
void RegionMap::updateCoveredColumn(const Kelvane::GridPosition& position)
{
    const int x = position.x;
    const int y = position.y;
    if (x < 0 || y < 0 || x >= width() || y >= height())
        return;
    // If no layer qualifies, this start value stays and no level from z -1000 up is marked
    // covered.
    int top = -1000;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const LocalMap* level = levelInSlot(slot);
        const int z = levelKey(slot).z;
        if (!level || z < top || !holdsTile(*level, x, y))
            continue;
        const LayerStack& stack = level->tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
        if (std::any_of(stack.begin(), stack.end(),
                        [](const TileLayer& layer) { return layer.entityId == 0; }))
            top = z;
    }
    // This needs a second walk: slots need not be in order of z, so top is known only once all
    // have been seen.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        LocalMap* level = levelInSlot(slot);
        if (level && holdsTile(*level, x, y))
            level->covered[coverIndex(*level, x, y)] = levelKey(slot).z < top;
    }
}
