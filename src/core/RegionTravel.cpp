// Leaving a region for the world map, the walk to the region's edge and changing levels.

#include "core/RegionTravel.h"

#include <algorithm>

#include <fmt/format.h>

#include "Kelvane/log/Logger.h"
#include "Kelvane/map/PathFinding.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Actor.h"
#include "components/Glyph.h"
#include "components/Health.h"
#include "components/Moveable.h"
#include "components/Party.h"
#include "components/Persona.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Sight.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "core/save/SaveOccasions.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "data/texts/MessageLog.h"
#include "data/world/WrappedGrid.h"

namespace {

constexpr float kWorldMapMinutes = 50.0f;
constexpr int kWorldMapMusic = 4;
constexpr int kMoveActionType = 7;
constexpr int kEdgeTries = 400;
constexpr int kEdgePathLimit = 10000;
constexpr int kLevelChangedMessage = 297;
constexpr int kNoWayOutMessage = 309;

void addLogMessage(int id)
{
    MessageLog::instance().add(MessageDatabase::instance().getMessage(id));
}

// Clears the walking position and takes the entity's layer off its tile. The Position2D is read to
// find that tile and keeps its values, so the caller can still see which region was left.
void takeOffMap(Manager& manager, RegionMap& map, int entity)
{
    if (manager.has<Moveable>(entity)) {
        Moveable& moveable = manager.getComponent<Moveable>(entity);
        moveable.x = Kelvane::noPosition.x;
        moveable.y = Kelvane::noPosition.y;
        moveable.z = Kelvane::noPosition.z;
    }
    if (manager.has<Position2D>(entity))
        map.removeEntityAt(entity, manager.getComponent<Position2D>(entity).grid());
}

// The next edge tile to try: offsets 0, 0, +1, -1, +2, ... from the base along the first edge, then
// along the opposite one from try 200.
void nextEdgeTarget(Kelvane::GridPosition& target, glm::ivec2 base, int attempt, int maxX, int maxY)
{
    // Try 200 switches to the opposite edge, still with offset +100; from try 201 on j starts over
    // at 1, so the search there begins again at the base.
    const int j = attempt <= 200 ? attempt : attempt - 200;
    // Even j step up and odd j step down: j of 2, 3, 4, 5 gives +1, -1, +2, -2. Both 0 and 1 give
    // 0.
    const int d = j % 2 == 0 ? j / 2 : -(j / 2);
    if (target.x != 0 && target.x != maxX) {
        if (attempt == 200)
            target.y = target.y == 0 ? maxY : 0;
        target.x = base.x + d;
    } else {
        if (attempt == 200)
            target.x = target.x == 0 ? maxX : 0;
        target.y = base.y + d;
    }
}

// A walk to `target`, goal first; empty when there is none. A goal outside the player's walkable area
// on the player's own level cannot be reached there, so that search is skipped.
std::vector<Kelvane::GridPosition> pathToEdge(Manager& manager, RegionMap& map,
                                              const Kelvane::GridPosition& from,
                                              const Kelvane::GridPosition& target)
{
    if (from.z == target.z) {
        LocalMap* level = map.levelAt(from.z);
        level->computeAreas(manager);
        if (!level->isReachable(from, target))
            return {};
    }
    std::vector<Kelvane::GridPosition> path =
        map.findPath(manager, from, target, kEdgePathLimit, false, true, octileDistance, true);
    // A path that stops short of the target counts as none, so that no walk is queued that would
    // end away from the edge.
    if (path.empty() || path.front() != target)
        return {};
    return path;
}

} // namespace

int worldTileBeyond(const RegionMap& map, int edgeX, int edgeY)
{
    const WorldRegions& world = map.worldRegions;
    if (world.size <= 0)
        return -1;
    // Regions are numbered row by row: in a world of size 100, region 205 lies at x 5, y 2.
    int x = map.regionIndex % world.size;
    int y = map.regionIndex / world.size;
    // Columns are tested before rows, so a corner tile leads west or east. A tile on no edge
    // changes neither x nor y and stands for the region itself.
    if (edgeX == 0)
        --x;
    else if (edgeX == map.width() - 1)
        ++x;
    else if (edgeY == 0)
        --y;
    else if (edgeY == map.height() - 1)
        ++y;
    return WrappedGrid(world.size, world.settings.horizontalWrap, world.settings.verticalWrap).index(x, y);
}

// Moves the player and its party from the region to the world map. All the checks come before the
// first change, so false means that nothing happened. After that the order matters: entities leave
// their tiles while the levels are loaded, the save follows, and only then are the levels cleared
// and the region index reset.
bool Manager::leaveRegionToWorldMap(int edgeX, int edgeY)
{
    RegionMap& map = RegionMap::instance();
    const int player = playerEntityId;
    const int worldTile = worldTileBeyond(map, edgeX, edgeY);
    if (worldTile < 0 || player == 0 || !has<Position2D>(player)) {
        Kelvane::getLogger("")->warn("No world tile beyond {},{} of region {}: the player stays", edgeX, edgeY,
                                     map.regionIndex);
        return false;
    }

    for (int entity : getEntities(Kelvane::componentTypeId<Actor>)) {
        // Everyone but the player is healed to full, companions included.
        if (entity != player && has<Health>(entity)) {
            Health& health = getComponent<Health>(entity);
            health.current = health.maximum;
        }
        // Persons, the player and its companions do not act while the player is on the world map.
        if (has<Persona>(entity) || has<Player>(entity) || has<Party>(entity))
            removeComponent(entity, Kelvane::componentTypeId<Actor>);
    }
    takeOffMap(*this, map, player);
    const std::vector<int> party = getEntities(Kelvane::componentTypeId<Party>);
    for (auto it = party.rbegin(); it != party.rend(); ++it)
        takeOffMap(*this, map, *it);

    WorldClock& clock = WorldClock::instance();
    Position2D& position = getComponent<Position2D>(player);
    // Taken from the player's position and not from the map's index, and checked against the list
    // because it may name no region.
    const int leftRegion = position.region;
    if (leftRegion >= 0 && leftRegion < static_cast<int>(map.worldRegions.regions.size())) {
        WorldRegion& region = map.worldRegions.getRegion(leftRegion);
        region.lastVisitYear = clock.year;
        region.lastVisitDay = clock.day;
    }
    position.lastValue = worldTile;

    // Has to run before clearLevelMaps and the reset of regionIndex, while the region is still the
    // current one. The player and party are already off its tiles.
    saveOccasion(*this, SaveOccasion::LeftRegion);
    map.clearLevelMaps();
    map.regionIndex = -1;
    // Added after the visit was dated and the save made, so neither includes these minutes.
    clock.advance(kWorldMapMinutes);

    if (has<Player>(player)) {
        Player& state = getComponent<Player>(player);
        state.state = PlayerState::WorldMapView;
        state.worldMapMode = 0;
        state.minimapViewX = Player::kNoWorldMapFocus;
        state.minimapViewY = Player::kNoWorldMapFocus;
        state.lastSaveMinute = 0.0f;
        // The highlight is switched off before the target is forgotten, since afterwards nothing
        // here would tell which glyph to reset.
        if (state.interactionTarget != 0) {
            if (has<Glyph>(state.interactionTarget))
                getComponent<Glyph>(state.interactionTarget).highlight = 0;
            state.interactionTarget = 0;
        }
    }
    AssetRegistry::instance().playMusic(kWorldMapMusic, GlobalSettings::instance().getMusicVolume(), true);
    return true;
}

void moveToNearestMapEdge(Manager& manager, bool toWorldMap)
{
    const int player = playerEntityId;
    if (player == 0 || !manager.has<Player>(player) || !manager.has<Actor>(player) ||
        !manager.has<Position2D>(player))
        return;
    RegionMap& map = RegionMap::instance();
    const int maxX = map.width() - 1;
    const int maxY = map.height() - 1;
    const Kelvane::GridPosition from = manager.getComponent<Position2D>(player).grid();
    // The goal is on level 0 whatever level the player is on, so a walk from another level has to
    // find its way between levels.
    Kelvane::GridPosition target{from.x, from.y, 0};
    // Picks the nearer pair of edges, then the nearer side. With maxX and maxY 99 and the player
    // at 10,40, the distances are 10 and 40, so the target is 0,40. A tie goes to the top or
    // bottom edge.
    if (std::min(maxX - from.x, from.x) < std::min(maxY - from.y, from.y))
        target.x = from.x < maxX / 2 ? 0 : maxX;
    else
        target.y = from.y < maxY / 2 ? 0 : maxY;
    const glm::ivec2 base{target.x, target.y};

    std::deque<Action>& queue = manager.getComponent<Actor>(player).actionQueue;
    for (int attempt = 0; attempt < kEdgeTries; ++attempt) {
        const LocalMap* level = map.levelAt(target.z);
        if (map.isInBounds(target) && level != nullptr && level->canEnter(manager, target, true, true)) {
            std::vector<Kelvane::GridPosition> path = pathToEdge(manager, map, from, target);
            queue.clear();
            // A path of one tile means that the player already stands on the target. That makes no
            // walk, so the search goes on to another tile.
            if (path.size() > 1) {
                Action move(kMoveActionType, "Move", 0, target);
                move.path = std::move(path);
                move.toWorldMap = toWorldMap;
                queue.push_back(std::move(move));
                break;
            }
        }
        nextEdgeTarget(target, base, attempt, maxX, maxY);
    }
    const bool walking = !queue.empty() && queue.front().type == kMoveActionType;
    Player& state = manager.getComponent<Player>(player);
    state.state = 0;
    // Written on every call, so an earlier wish to leave for the world map does not survive a walk
    // asked for without it.
    state.leavingForWorldMap = toWorldMap && walking;
    if (!walking)
        addLogMessage(kNoWayOutMessage);
}

bool walkingToWorldMap(Manager& manager)
{
    const int player = playerEntityId;
    if (player == 0 || !manager.has<Player>(player) || !manager.getComponent<Player>(player).leavingForWorldMap ||
        !manager.has<Actor>(player))
        return false;
    // Every other order replaces or clears the queue, so the marked walk is gone once it is given up.
    const std::deque<Action>& queue = manager.getComponent<Actor>(player).actionQueue;
    // The type alone would not tell this walk from an ordinary move, so the action at the front
    // must carry the mark itself.
    return !queue.empty() && queue.front().type == kMoveActionType && queue.front().toWorldMap;
}

// Moves the player's tile layer along with its position. The destination is checked before
// anything changes; then the layer is taken off the old tile, the position and the map's current
// level are set, and the layer is put on the new tile.
bool ChangeMap(Manager& manager, const Kelvane::GridPosition& to)
{
    const int player = playerEntityId;
    RegionMap& map = RegionMap::instance();
    if (player == 0 || !manager.has<Position2D>(player))
        return false;
    // A level that is not loaded would swallow the player's layer and leave it on no tile.
    if (!map.isInBounds(to)) {
        Kelvane::getLogger("")->warn("ChangeMap: Entity {} cannot go to {},{},{}: no such place", player, to.x,
                                     to.y, to.z);
        return false;
    }
    // The field of view was worked out for the old place and has to be computed again.
    if (manager.has<Sight>(player))
        manager.getComponent<Sight>(player).fovDirty = true;
    Position2D& position = manager.getComponent<Position2D>(player);
    const Kelvane::GridPosition from = position.grid();
    const TileLayer* found = map.findLayer(player, from);
    // Copied by value because removeEntityAt takes away the entry that found points to. If the
    // player is on no tile, a fresh entry is built, so it still appears at the destination.
    const TileLayer layer = found != nullptr ? *found : makeTileEntry(manager, player);
    map.removeEntityAt(player, from);
    Kelvane::getLogger("")->info("ChangeMap: Entity {} removed from {},{},{}", player, from.x, from.y, from.z);

    position.x = to.x;
    position.y = to.y;
    position.z = to.z;
    map.currentLevel = {0, 0, to.z};
    map.pushLayer(layer, to);
    Kelvane::getLogger("")->info("ChangeMap: Entity {} added to map {},{},{}", player, to.x, to.y, to.z);

    if (manager.has<Player>(player))
        manager.getComponent<Player>(player).lastSaveMinute = 0.0f;
    addLogMessage(kLevelChangedMessage);
    return true;
}
