/*
 * Toggles entities whose Openable has toggleRequested set. Openable holds the properties of the
 * state not in use, and toggle() trades them with the entity's live components, so a second toggle
 * trades them back. The new blocking, light and height values are then copied to the entity's
 * layers on the map, which keep their own.
 */
#include "systems/movement/OpenEntity.h"

#include <utility>
#include <vector>

#include "components/BlockLight.h"
#include "components/Collidable.h"
#include "components/Glyph.h"
#include "components/Height.h"
#include "components/Name.h"
#include "components/Openable.h"
#include "components/Position2D.h"
#include "core/maps/RegionMap.h"
#include "data/manager/Manager.h"
#include "systems/movement/MovementRules.h"

namespace {
constexpr int kOpenSound = 49;
constexpr int kCloseSound = 50;
} // namespace

int OpenEntity::update(float)
{
    // Works on its own list of entities, from the last to the first.
    const std::vector<int> entities = manager->getEntities(Kelvane::componentTypeId<Openable>);
    for (auto it = entities.rbegin(); it != entities.rend(); ++it) {
        const int entity = *it;
        if (manager->getComponent<Openable>(entity).toggleRequested)
            toggle(entity);
    }
    return 1;
}

void OpenEntity::toggle(int entity)
{
    RegionMap& map = RegionMap::instance();
    const bool placed = manager->has<Position2D>(entity);
    const Kelvane::GridPosition at = placed ? manager->getComponent<Position2D>(entity).grid() : Kelvane::noPosition;
    const TileLayer* layer = placed ? map.findLayer(entity, at) : nullptr;
    Openable& openable = manager->getComponent<Openable>(entity);
    // Heard only when the entity's layer is visible. open still holds the old state here, so an
    // open door gets the closing sound.
    if (layer != nullptr && layer->visible)
        MovementRules::playSound(openable.open ? kCloseSound : kOpenSound);

    bool solid = false;
    // The flag in Openable stands for a Collidable put aside. A closed door has the component and
    // a false flag: it loses the component and the flag turns true. The next toggle sees true,
    // adds the component again and clears the flag. BlockLight below works alike.
    if (!openable.collidable && manager->has<Collidable>(entity)) {
        openable.collidable = true;
        manager->removeComponent(entity, Kelvane::componentTypeId<Collidable>);
    } else {
        manager->getOrAdd<Collidable>(entity);
        openable.collidable = false;
        solid = true;
    }
    bool blocksLight = false;
    if (!openable.blockLight && manager->has<BlockLight>(entity)) {
        openable.blockLight = true;
        manager->removeComponent(entity, Kelvane::componentTypeId<BlockLight>);
    } else {
        manager->getOrAdd<BlockLight>(entity);
        openable.blockLight = false;
        blocksLight = true;
    }
    // Read before the swap, as this is the height about to take effect: with Height 2 and a stored
    // 0, the tile gets 0 and Openable keeps the 2. An entity without Height gets elevation 0.
    int height = openable.height;
    if (manager->has<Height>(entity))
        std::swap(manager->getComponent<Height>(entity).value, openable.height);
    else
        height = 0;
    if (manager->has<Name>(entity)) {
        Name& name = manager->getComponent<Name>(entity);
        std::swap(name.customName, openable.description);
        name.hasCustomName = true;
    }
    if (manager->has<Glyph>(entity)) {
        Glyph& glyph = manager->getComponent<Glyph>(entity);
        std::swap(glyph.frames, openable.glyph.frames);
        // Only the pictures change sides; the glyph's own settings stay with the entity.
        openable.glyph.layers = glyph.layers;
        openable.glyph.overlayCell = glyph.overlayCell;
        openable.glyph.randomStart = glyph.randomStart;
        glyph.pickStartFrame();
    }
    openable.toggleRequested = false;
    openable.open = !openable.open;

    // Entities that are unplaced, or on a level that isn't loaded, have still changed state by
    // now; only the map update is left out.
    if (!placed || map.levelAt(at.z) == nullptr || !map.isInBounds(at))
        return;
    LocalMap& level = *map.levelAt(at.z);
    for (TileLayer& entry : level.stackAt(at)) {
        if (entry.entityId != entity)
            continue;
        entry.blocksMovement = solid;
        entry.blocksLight = blocksLight;
        entry.elevation = height;
    }
}
