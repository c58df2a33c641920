/*
 * Decides what a step onto a region's edge does and carries the player over, or back again.
 * walkOffRegionEdge picks between world map and neighbour; crossIntoNeighbour checks for a
 * refusal, leaves the region, enters the next one and then looks whether the player really stands
 * there, calling returnTo if not. The region map is one shared object that each entry refills, so
 * whatever is needed from the region left is read before leaving it.
 */
#include "worldgen/RegionCrossing.h"

#include <algorithm>

#include "Kelvane/log/Logger.h"
#include "components/MoveAnimation.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "core/RegionTravel.h"
#include "core/maps/RegionMap.h"
#include "core/save/SaveOccasions.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/world/WorldDatabase.h"
#include "worldgen/RegionEntry.h"

namespace {

// Entering over an edge returns no result, so success is read from the map: the expected region is
// current and a layer of the player's tile carries its id. The position alone would not show that
// the player was put on the map.
bool standsOnTheMap(Manager& manager, int player, int regionIndex)
{
    const RegionMap& map = RegionMap::instance();
    if (map.regionIndex != regionIndex || !manager.has<Position2D>(player))
        return false;
    const Kelvane::GridPosition at = manager.getComponent<Position2D>(player).grid();
    const LayerStack& stack = map.tileAt(at);
    return map.isInBounds(at) &&
           std::any_of(stack.begin(), stack.end(), [player](const TileLayer& layer) { return layer.entityId == player; });
}

// Where a step onto the edge tile (edgeX, edgeY) arrives in the region beyond, by the rule that picks
// that region: just inside its facing edge, at the matching place along it, kept off the corners.
EdgeArrival arrivalBeyond(const RegionMap& map, int edgeX, int edgeY)
{
    const int w = map.width();
    const int h = map.height();
    // Needs a map at least 3 tiles wide and high, or the lower bound would pass the upper.
    const int alongX = std::clamp(edgeX, 1, w - 2);
    const int alongY = std::clamp(edgeY, 1, h - 2);
    // The x edges are tested first, so a corner counts as west or east. On a map 100 wide and 80
    // high, a step onto (0, 0) arrives at (98, 1), and (1, 0) names the side come in over.
    if (edgeX == 0)
        return {{w - 2, alongY, 0}, {1, 0}};
    if (edgeX == w - 1)
        return {{1, alongY, 0}, {-1, 0}};
    if (edgeY == 0)
        return {{alongX, h - 2, 0}, {0, 1}};
    return {{alongX, 1, 0}, {0, -1}};
}

// Back in the region left, on the tile the player stepped onto, and saved so.
void returnTo(Manager& manager, int player, int regionIndex, const Kelvane::GridPosition& tile)
{
    // Set before entering, which reads it as the region come from.
    manager.getComponent<Position2D>(player).lastValue = regionIndex;
    manager.enterRegion(regionIndex);
    RegionMap& map = RegionMap::instance();
    if (!standsOnTheMap(manager, player, regionIndex)) {
        Kelvane::getLogger("errors.log")->error("The player could not be put back into region {}", regionIndex);
        return;
    }
    Position2D& position = manager.getComponent<Position2D>(player);
    // Entering has put the player on a tile of its own choice; that layer is removed while the
    // position still names it, or the player would stand on two tiles.
    map.removeEntityAt(player, position.grid());
    position.x = tile.x;
    position.y = tile.y;
    position.z = tile.z;
    map.pushLayer(makeTileEntry(manager, player), tile);
    map.currentLevel = {0, 0, tile.z};
    // Entering gathered the party around the tile it chose, so the members are placed again around
    // this one.
    manager.placeParty(regionIndex, tile);
    // The save inside enterRegion came before this move, so the final tile needs another.
    saveOccasion(manager, SaveOccasion::EnteredRegion);
}

} // namespace

std::string crossingRefusal(const RegionMap& map, int worldTile)
{
    if (worldTile < 0)
        return "the world ends there";
    // Also catches a way out that leads back to the same region, and keeps the index valid for
    // getRegion below.
    if (worldTile == map.regionIndex || worldTile >= static_cast<int>(map.worldRegions.regions.size()))
        return "no region lies beyond that tile";
    // A region with a saved map is loaded rather than generated, so it can be entered even when
    // its biome offers no map settings.
    const bool saved = std::find(map.savedRegionIndices.begin(), map.savedRegionIndices.end(), worldTile) !=
                       map.savedRegionIndices.end();
    if (!saved && WorldDatabase::instance().getBiomeMapSettings(map.worldRegions.getRegion(worldTile).biome).empty())
        return "its biome has no map to make it from";
    return {};
}

bool crossIntoNeighbour(Manager& manager, int edgeX, int edgeY)
{
    RegionMap& map = RegionMap::instance();
    const int player = playerEntityId;
    if (player == 0 || !manager.has<Position2D>(player) || map.regionIndex < 0)
        return false;
    const int from = map.regionIndex;
    const Kelvane::GridPosition stoodOn = manager.getComponent<Position2D>(player).grid();
    const int beyond = worldTileBeyond(map, edgeX, edgeY);
    const std::string refusal = crossingRefusal(map, beyond);
    if (!refusal.empty()) {
        Kelvane::getLogger("errors.log")
            ->warn("The player stays in region {} at {},{},{}: {}", from, stoodOn.x, stoodOn.y, stoodOn.z, refusal);
        return false;
    }
    // Worked out before leaving, as it takes the width and height of the region still loaded.
    const EdgeArrival arrival = arrivalBeyond(map, edgeX, edgeY);
    if (!manager.leaveRegionToWorldMap(edgeX, edgeY))
        return false;
    // The step's glide ran between tiles of the map left behind.
    if (manager.has<MoveAnimation>(player))
        manager.removeComponent(player, Kelvane::componentTypeId<MoveAnimation>);
    // Arriving from the region left, across the edge it was left over.
    manager.getComponent<Position2D>(player).lastValue = from;
    enterRegionOverEdge(manager, beyond, arrival);
    if (standsOnTheMap(manager, player, beyond))
        return true;
    Kelvane::getLogger("errors.log")
        ->warn("The player could not enter region {} and goes back to region {} at {},{},{}", beyond, from, stoodOn.x,
               stoodOn.y, stoodOn.z);
    returnTo(manager, player, from, stoodOn);
    return false;
}

bool walkOffRegionEdge(Manager& manager, int edgeX, int edgeY)
{
    const int player = playerEntityId;
    // Asked before the flag is cleared below, so that clearing it cannot change the answer.
    const bool toWorldMap = walkingToWorldMap(manager);
    // Whichever walk got here, the travel button's errand is over.
    if (player != 0 && manager.has<Player>(player))
        manager.getComponent<Player>(player).leavingForWorldMap = false;
    if (toWorldMap) {
        if (manager.has<MoveAnimation>(player))
            manager.removeComponent(player, Kelvane::componentTypeId<MoveAnimation>);
        // True here means the region was left for the world map, not that a neighbour was entered.
        return manager.leaveRegionToWorldMap(edgeX, edgeY);
    }
    return crossIntoNeighbour(manager, edgeX, edgeY);
}
