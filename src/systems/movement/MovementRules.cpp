#include "systems/movement/MovementRules.h"

#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/map/PathFinding.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"

namespace {

// As far as a click-to-move search looks.
constexpr int kWalkFromHereLimit = 10000;

} // namespace

namespace MovementRules {

int player()
{
    return playerEntityId;
}

void walkFromHere(Manager& manager, int entity, Action& walk)
{
    // A single tile is a step, taken or refused as it is.
    if (walk.path.size() < 2 || !manager.has<Position2D>(entity))
        return;
    const Kelvane::GridPosition at = manager.getComponent<Position2D>(entity).grid();
    if (reach(walk.path.back(), at) <= 1)
        return;
    const Kelvane::GridPosition goal = walk.path.front();
    std::vector<Kelvane::GridPosition> path =
        RegionMap::instance().findPath(manager, at, goal, kWalkFromHereLimit, false, true, octileDistance, false);
    if (path.empty() || path.front() != goal)
        path.clear();
    walk.path = std::move(path);
}

bool inputPaused(Manager& manager)
{
    const int id = playerEntityId;
    if (id == 0 || !manager.has<Player>(id))
        return false;
    const int state = manager.getComponent<Player>(id).state;
    return state == PlayerState::Settings || state == PlayerState::DeathMessage ||
           state == PlayerState::WorldMapView;
}

void playSound(int type)
{
    AssetRegistry::instance().playSoundAtVolume(type, GlobalSettings::instance().getEffectsVolume(), 0);
}

} // namespace MovementRules

