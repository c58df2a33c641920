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
    if (walk.path.empty() || !manager.has<Position2D>(entity))
        return;
    const Kelvane::GridPosition at = manager.getComponent<Position2D>(entity).grid();
    // A step one tile away is taken or refused as it is, and so is one to another level (a map
    // connector's far end); a single tile further off on the walker's own level is the next step of a
    // walk planned from elsewhere, such as a one-step follow planned before the walks ahead of it.
    if (reach(walk.path.back(), at) <= 1 || (walk.path.size() == 1 && walk.path.back().z != at.z))
        return;
    const Kelvane::GridPosition goal = walk.path.front();
    std::vector<Kelvane::GridPosition> path =
        RegionMap::instance().findPath(manager, at, goal, kWalkFromHereLimit, false, true, octileDistance, false);
    if (path.empty() || path.front() != goal)
        path.clear();
    walk.path = std::move(path);
}

bool standsAtConnector(Manager& manager, int walker, int connector)
{
    if (!manager.has<Position2D>(connector) || manager.getComponent<Position2D>(connector).grid() == Kelvane::noPosition)
        return true;
    if (!manager.has<Position2D>(walker))
        return false;
    const Kelvane::GridPosition at = manager.getComponent<Position2D>(walker).grid();
    const Kelvane::GridPosition stairs = manager.getComponent<Position2D>(connector).grid();
    return at.z == stairs.z && reach(at, stairs) <= 1;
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

