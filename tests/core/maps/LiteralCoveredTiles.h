#pragma once
// The covered-tile computation pass by pass as first written: up to 99 passes over the whole region per
// level, the levels looked up by scanning the slot keys. The tests and the benchmark hold the
// region map's own computation against it.

#include "core/maps/RegionMap.h"

namespace literal {

inline const LocalMap* levelKeyed(const RegionMap& map, const Kelvane::GridPosition& key)
{
    for (int slot = 0; slot < RegionMap::kSlotCount; ++slot)
        if (map.levelInSlot(slot) != nullptr && map.levelKey(slot) == key)
            return map.levelInSlot(slot);
    return nullptr;
}

inline void computeCoveredTiles(RegionMap& map)
{
    const int w = map.width();
    const int h = map.height();
    for (int slot = 0; slot < RegionMap::kSlotCount; ++slot) {
        LocalMap* level = map.levelInSlot(slot);
        if (level == nullptr)
            continue;
        const Kelvane::GridPosition key = map.levelKey(slot);
        auto bit = [&](int x, int y) {
            return level->covered[static_cast<std::size_t>(x + y * level->width())];
        };
        auto inside = [](const LocalMap& l, int x, int y) { return x < l.width() && y < l.height(); };
        if (levelKeyed(map, {key.x, key.y, key.z + 1}) == nullptr) {
            for (int x = 0; x < w; ++x)
                for (int y = 0; y < h; ++y)
                    if (inside(*level, x, y))
                        bit(x, y) = false;
            continue;
        }
        for (int t = 1; t <= 99; ++t) {
            // Looked up once a pass rather than once a tile: the answer is the same.
            const LocalMap* upper = levelKeyed(map, {0, 0, key.z + t});
            bool open = false;
            for (int x = 0; x < w; ++x)
                for (int y = 0; y < h; ++y) {
                    if (inside(*level, x, y) && bit(x, y))
                        continue;
                    if (upper != nullptr && inside(*upper, x, y) &&
                        !upper->tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)].empty()) {
                        bit(x, y) = true;
                    } else {
                        if (inside(*level, x, y))
                            bit(x, y) = false;
                        open = true;
                    }
                }
            if (!open)
                break;
        }
    }
}

} // namespace literal
