#include "worldgen/LevelMaps.h"

#include <optional>
#include <utility>

#include "components/Glyph.h"
#include "components/InProgress.h"
#include "components/Persona.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "data/world/ProceduralMapSettings.h"
#include "worldgen/GenerationTiles.h"

namespace {

// The layers of a level's walls, all spawned from one definition: a wall whose entry names the same
// storages as the first, with no start frame drawn for it, has the first's layer under its own id. A
// new level below ground makes tens of thousands of them.
class WallLayers
{
  public:
    TileLayer layerOf(Kelvane::Manager& manager, int wall)
    {
        const Kelvane::ComponentTypeSet* held = manager.entities.find(wall);
        if (first && held && *held == types) {
            TileLayer layer = *first;
            layer.entityId = wall;
            return layer;
        }
        TileLayer layer = makeTileEntry(manager, wall);
        if (!first && held && sharesItsLayer(manager, wall, *held)) {
            first = layer;
            types = *held;
        }
        return layer;
    }

  private:
    // What else a layer reads of its entity: the work done, the player's and a people's being unsaved,
    // the frame a random start picked.
    static bool sharesItsLayer(Kelvane::Manager& manager, int wall, const Kelvane::ComponentTypeSet& held)
    {
        using Kelvane::componentTypeId;
        if (held.contains(componentTypeId<InProgress>) || held.contains(componentTypeId<Persona>) ||
            wall == EntityDatabase::instance().services().playerEntity())
            return false;
        if (!held.contains(componentTypeId<Glyph>))
            return true;
        const Glyph& glyph = manager.getComponent<Glyph>(wall);
        return glyph.frames.size() <= 1 || !glyph.randomStart;
    }

    std::optional<TileLayer> first;
    Kelvane::ComponentTypeSet types;
};

} // namespace

void createLevelMap(Manager& manager, const ProceduralMapSettings& settings, int z, int regionIndex)
{
    RegionMap& map = RegionMap::instance();
    const LocalMap* first = map.levelInSlot(0);
    const int side = first != nullptr ? first->width() : LocalMap::kLevelSide;
    LocalMap level({side, side});
    if (z < 0 && !settings.underground_background.empty()) {
        EntityDatabase& entities = EntityDatabase::instance();
        const TileLayer floor = entities.makeTileEntry(settings.underground_background);
        WallLayers walls;
        for (int x = 0; x < side; ++x)
            for (int y = 0; y < side; ++y) {
                level.pushLayer(floor, {x, y, z});
                if (settings.underground_wall.empty())
                    continue;
                const int wall = entities.createEntity(settings.underground_wall, {x, y, z}, manager, 0, regionIndex);
                if (wall != 0)
                    level.pushLayer(walls.layerOf(manager, wall), {x, y, z});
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
