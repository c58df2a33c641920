#include "worldgen/LevelMaps.h"

#include <utility>

#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "data/world/ProceduralMapSettings.h"
#include "worldgen/GenerationTiles.h"

void createLevelMap(Manager& manager, const ProceduralMapSettings& settings, int z, int regionIndex)
{
    RegionMap& map = RegionMap::instance();
    const LocalMap* first = map.levelInSlot(0);
    const int side = first != nullptr ? first->width() : LocalMap::kLevelSide;
    LocalMap level({side, side});
    if (z < 0 && !settings.underground_background.empty()) {
        EntityDatabase& entities = EntityDatabase::instance();
        const TileLayer floor = entities.makeTileEntry(settings.underground_background);
        for (int x = 0; x < side; ++x)
            for (int y = 0; y < side; ++y) {
                level.pushLayer(floor, {x, y, z});
                if (settings.underground_wall.empty())
                    continue;
                const int wall = entities.createEntity(settings.underground_wall, {x, y, z}, manager, 0, regionIndex);
                if (wall != 0)
                    level.pushLayer(makeTileEntry(manager, wall), {x, y, z});
            }
    }
    // The level it replaces takes its entities with it.
    if (LocalMap* old = map.levelAt(z))
        for (int x = 0; x < old->width(); ++x)
            for (int y = 0; y < old->height(); ++y)
                clearTileDestroying(manager, *old, {x, y, z});
    std::lock_guard<std::mutex> guard(map.levelLock);
    map.setLevelMap(std::move(level), {0, 0, z});
}
