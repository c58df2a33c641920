#include "worldgen/LocalMapGenerator.h"

#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "data/world/ProceduralMapSettings.h"
#include "data/world/WorldRegion.h"

void resetLocalMap()
{
    RegionMap& map = RegionMap::instance();
    int side = LocalMap::kLevelSide;
    if (const LocalMap* first = map.levelInSlot(0))
        side = first->width();
    map.clearLevelMaps();
    map.setLevelMap(LocalMap({side, side}), {0, 0, 0});
}

LocalMapGenerator::LocalMapGenerator()
{
    resetLocalMap();
}

// Only the ground so far: the terrain, the caverns and the settlements come later.
void LocalMapGenerator::generateRegion(Manager&, int, const WorldRegion&, const ProceduralMapSettings& settings)
{
    LocalMap* surface = RegionMap::instance().levelAt(0);
    if (surface == nullptr || settings.background.empty())
        return;
    surface->clear();
    const TileLayer ground = EntityDatabase::instance().makeTileEntry(settings.background);
    for (int x = 0; x < surface->width(); ++x)
        for (int y = 0; y < surface->height(); ++y)
            surface->pushLayer(ground, {x, y, 0});
    surface->changed = true;
}

void Manager::refreshRegionSettlement(int, const WorldRegion&, const ProceduralMapSettings&)
{
    // The settlement's buildings are all placed when its region is first made.
}
