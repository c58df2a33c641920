/*
 * Moves constructions forward by units of work and turns them into finished entities or terrain.
 * Two drivers feed advanceConstruction: workBuilders turns real time into minutes and pushes the
 * world clock, while workParty spends minutes that the clock has already passed. What someone is
 * building is held in two places, the Builder value and the front action of the Actor queue, and
 * both have to be cleared when the work ends. Map layers mirror the progress held in InProgress,
 * so the two are updated together. Digging stands apart and only removes a floor layer.
 */
#include "systems/building/ConstructionWork.h"

#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "Kelvane/io/Files.h"
#include "components/Achievements.h"
#include "components/Actor.h"
#include "components/Builder.h"
#include "components/InProgress.h"
#include "components/MapConnector.h"
#include "components/Name.h"
#include "components/Party.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Sight.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"

bool isNextTo(const Kelvane::GridPosition& a, const Kelvane::GridPosition& b)
{
    // The larger of the x and y distances counts as the sideways step, and the level difference is
    // added. From 3,3,0 the tile 4,4,0 gives 1 + 0 and is next to it, while 4,3,1 gives 1 + 1 = 2
    // and is not. The same tile gives 0 and counts as next to itself.
    return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)) + std::abs(a.z - b.z) <= 1;
}

void refreshPlayerSight(Manager& manager)
{
    // This only marks the view as outdated, so calling it several times in a row costs nothing
    // extra. Without a player, or one without Sight, nothing happens.
    const int player = playerEntityId;
    if (player != 0 && manager.has<Sight>(player))
        manager.getComponent<Sight>(player).fovDirty = true;
}

namespace {

// Has to hold before gridOf is called, because gridOf reads the Position2D without checking for
// it.
bool hasPosition(Manager& manager, int entity)
{
    return entity != 0 && manager.entities.contains(entity) && manager.has<Position2D>(entity);
}

Kelvane::GridPosition gridOf(Manager& manager, int entity)
{
    return manager.getComponent<Position2D>(entity).grid();
}

// Tells only that the entity exists and is named. A finished building passes too, so callers test
// InProgress as well before they count it as work.
bool isConstructionTarget(Manager& manager, int entity)
{
    return entity != 0 && manager.entities.contains(entity) && manager.has<Name>(entity);
}

// Removes at most one action, and only from the front, so that some other action the entity has
// moved on to is not lost.
void dropFrontBuildingAction(Manager& manager, int entity)
{
    if (!manager.has<Actor>(entity))
        return;
    auto& queue = manager.getComponent<Actor>(entity).actionQueue;
    if (!queue.empty() && queue.front().type == kBuildingActionType)
        queue.pop_front();
}

// Levels above the ground start empty; those below are stamped from the region's biome. Anything else
// has no level to make.
bool ensureLevel(int z, const UndergroundMaker& makeUnderground)
{
    RegionMap& map = RegionMap::instance();
    if (map.levelAt(z) != nullptr)
        return true;
    if (z >= 1 && z <= 10) {
        // A new upper level takes the dimensions of the current level; the fixed side length
        // serves only when there is no current level.
        const LocalMap* current = map.levelAt(map.currentLevel.z);
        map.setLevelMap(LocalMap(current ? current->dimensions()
                                         : std::pair<int, int>{LocalMap::kLevelSide, LocalMap::kLevelSide}),
                        {0, 0, z});
    } else if (z >= -5 && z <= -1 && makeUnderground) {
        makeUnderground(z);
    }
    // The map is asked again rather than relying on the maker's answer: what counts is that the
    // level is now stored there.
    return map.levelAt(z) != nullptr;
}

// The stair's far end goes only where its level exists or can be made, and onto a tile of it.
void buildFarEnd(Manager& manager, int worker, int construction, const UndergroundMaker& makeUnderground)
{
    const MapConnector& connector = manager.getComponent<MapConnector>(construction);
    if (connector.oppositeConnector.empty())
        return;
    // Target and name are copied out, so nothing below depends on the connector reference once a
    // new entity has been created.
    const Kelvane::GridPosition target = connector.target;
    const std::string farEnd = connector.oppositeConnector;
    RegionMap& map = RegionMap::instance();
    if (!ensureLevel(target.z, makeUnderground) || !map.isInBounds(target)) {
        Kelvane::logError(fmt::format("Unable to make the far end {} of a connector at {},{},{}", farEnd, target.x,
                                      target.y, target.z));
        return;
    }
    // The far end takes the region of the worker, or -1 when the worker has no position.
    const int region = hasPosition(manager, worker) ? manager.getComponent<Position2D>(worker).region : -1;
    const int entity = EntityDatabase::instance().createEntity(farEnd, target, manager, 0, region);
    if (entity == 0)
        return;
    // Clears the top entity from a blocked landing tile so that the far end can be used. It is
    // only taken off the map, not destroyed, and an Actor standing there is left alone.
    if (map.isBlocked(manager, target, false, true)) {
        const int top = map.topLayerAt(target).entityId;
        if (top != 0 && !manager.has<Actor>(top))
            map.removeEntityAt(top, target);
    }
    TileLayer layer = makeTileEntry(manager, entity);
    layer.visible = true;
    layer.remembered = true;
    map.pushLayer(layer, target);
}

// Ends the work on an entity that stays on the map. The layer may be null for a construction that
// is not found on the map; the entity is still finished then. The layer is updated before
// buildFarEnd runs, because that adds layers to the map and the pointer should not be used
// afterwards.
void finishEntity(Manager& manager, int worker, int construction, TileLayer* layer,
                  const UndergroundMaker& makeUnderground)
{
    if (manager.has<Player>(playerEntityId))
        manager.getComponent<Player>(playerEntityId).constructionFinished = true;
    manager.removeComponent(construction, Kelvane::componentTypeId<InProgress>);
    if (layer != nullptr) {
        layer->inProgress = false;
        layer->progress = 1.0f;
    }
    if (manager.has<MapConnector>(construction))
        buildFarEnd(manager, worker, construction, makeUnderground);
}

// The site becomes the terrain itself: the old ground goes and the layer keeps no entity.
void finishTerrain(Manager& manager, int construction, const Kelvane::GridPosition& position, TileLayer& layer)
{
    RegionMap& map = RegionMap::instance();
    // The new entry and its visibility are taken from the old layer first, because the calls below
    // change the tile that the reference points into.
    TileLayer terrain = EntityDatabase::instance().makeTileEntry(layer.name);
    terrain.visible = layer.visible;
    terrain.remembered = layer.remembered;
    terrain.inProgress = false;
    terrain.progress = 1.0f;
    // Entity id 0 stands for a ground layer, so this removes the old ground. The site's layer is
    // then found by the construction's id and swapped for the terrain, and only after that is the
    // entity destroyed.
    map.removeEntityAt(0, position);
    map.replaceEntityLayer(position, construction, terrain);
    manager.destroyEntity(construction);
}

} // namespace

bool queueBuildingWork(Manager& manager, int player, const Kelvane::GridPosition& position)
{
    if (!hasPosition(manager, player) || !isNextTo(gridOf(manager, player), position))
        return false;
    // The target is looked up on the map by position, so the site's layer must be pushed before
    // this is called, as placeBuilding does.
    const int site = RegionMap::instance().usableEntityAt(position);
    if (!manager.has<Builder>(player))
        manager.addComponent(player, Builder());
    manager.getComponent<Builder>(player).value = static_cast<std::uint32_t>(site);
    auto& queue = manager.getComponent<Actor>(player).actionQueue;
    queue.clear();
    queue.emplace_back(kBuildingActionType, kBuildingActionName, site, Kelvane::noPosition);
    return true;
}

// Adds the amount to the site's progress and finishes it once the required work is reached. The
// construction may be gone already, for instance when another worker finished it; the worker's
// leftover target and action are then cleared and NotUnderWay is returned. On finishing, the work
// reference and the layer must not be used any more.
ConstructionStep advanceConstruction(Manager& manager, int worker, int construction, float amount,
                                     const UndergroundMaker& makeUnderground)
{
    if (!manager.entities.contains(construction) || !manager.has<InProgress>(construction)) {
        // The worker's target is cleared only if it still names this construction, so a newer
        // target survives.
        if (manager.has<Builder>(worker) && static_cast<int>(manager.getComponent<Builder>(worker).value) == construction)
            manager.getComponent<Builder>(worker).value = 0;
        dropFrontBuildingAction(manager, worker);
        return ConstructionStep::NotUnderWay;
    }
    InProgress& work = manager.getComponent<InProgress>(construction);
    work.progress += amount;
    RegionMap& map = RegionMap::instance();
    const Kelvane::GridPosition position =
        hasPosition(manager, construction) ? gridOf(manager, construction) : Kelvane::noPosition;
    TileLayer* layer = map.findLayer(construction, position);
    const bool finished = work.progress >= work.required;
    // The layer shows the share of work done: 2 of 8 gives 0.25. Required work of zero or less
    // shows as 1, which also avoids dividing by zero.
    if (layer != nullptr)
        layer->progress = finished || !(work.required > 0.0f) ? 1.0f : work.progress / work.required;
    if (!finished)
        return ConstructionStep::Advanced;

    // The name is copied before finishing, since finishTerrain replaces the layer and destroys the
    // entity. Without a layer the name comes from the construction itself.
    const std::string name = layer != nullptr ? layer->name : manager.getComponent<Name>(construction).definitionId;
    const int player = playerEntityId;
    const bool playersTarget =
        manager.has<Builder>(player) && static_cast<int>(manager.getComponent<Builder>(player).value) == construction;
    // Terrain needs a layer to turn into ground; without one the construction is finished as an
    // entity.
    if (layer != nullptr && EntityDatabase::instance().isLayerDefinition(name))
        finishTerrain(manager, construction, position, *layer);
    else
        finishEntity(manager, worker, construction, layer, makeUnderground);
    dropFrontBuildingAction(manager, worker);
    // A companion may finish what the player was building, so the player's own target and action
    // are cleared here too, not just the worker's.
    if (playersTarget) {
        if (manager.has<Achievements>(worker))
            ++manager.getComponent<Achievements>(worker).structures[name];
        manager.getComponent<Builder>(player).value = 0;
        dropFrontBuildingAction(manager, player);
    }
    return ConstructionStep::Finished;
}

ConstructionFrame workBuilders(Manager& manager, float elapsedMs, float& buildTimer,
                               const UndergroundMaker& makeUnderground)
{
    ConstructionFrame frame;
    WorldClock& clock = WorldClock::instance();
    // The ids are collected before any work is done, because finishing a construction creates and
    // destroys entities and changes components while the loop runs. For the same reason each id is
    // checked again inside the loop.
    std::vector<int> builders;
    for (int entity : manager.view<Builder, Actor>())
        builders.push_back(entity);
    for (int entity : builders) {
        if (!manager.entities.contains(entity) || !manager.has<Builder>(entity))
            continue;
        Builder& builder = manager.getComponent<Builder>(entity);
        int target = static_cast<int>(builder.value);
        if (!isConstructionTarget(manager, target)) {
            // A Builder value that no longer names a usable target is refilled from the front
            // "Building" action. If that action's target is gone as well, the action is dropped
            // and the builder is skipped.
            auto& queue = manager.getComponent<Actor>(entity).actionQueue;
            if (!queue.empty() && queue.front().type == kBuildingActionType) {
                target = queue.front().target;
                builder.value = static_cast<std::uint32_t>(target);
                if (!isConstructionTarget(manager, target)) {
                    queue.pop_front();
                    builder.value = 0;
                }
            }
            if (!isConstructionTarget(manager, target))
                continue;
        }
        const bool working = manager.has<InProgress>(target) && hasPosition(manager, entity) &&
                             hasPosition(manager, target) &&
                             isNextTo(gridOf(manager, entity), gridOf(manager, target));
        // Only the Builder value is cleared. The queued action stays, so a later call can take the
        // target from it again.
        if (!working) {
            builder.value = 0;
            frame.stopped.push_back(entity);
            continue;
        }
        frame.working.push_back(entity);
        buildTimer += elapsedMs;
        const float step = clock.busyMinuteInterval;
        // With a wait step of 200 ms a minute is due at 200 once all actors have caught up, and at
        // 1000 even if they have not.
        const bool due = (buildTimer >= step && manager.actorsCaughtUp(clock.minute)) || buildTimer >= 5.0f * step;
        if (!due)
            continue;
        clock.advance(1.0f);
        refreshPlayerSight(manager);
        // The timer starts again from zero instead of keeping the remainder, so one very long
        // frame does not build up several minutes of work.
        buildTimer = 0.0f;
        if (advanceConstruction(manager, entity, target, 1.0f, makeUnderground) == ConstructionStep::Finished)
            frame.finished = true;
    }
    return frame;
}

// A sound that plays is stopped as soon as anyone stopped or something was finished, even if
// others still work. The next frame can start it again, since it needs only one worker and nothing
// finished.
WorkSoundChange workSoundChange(const ConstructionFrame& frame, bool playing)
{
    if (playing)
        return frame.finished || !frame.stopped.empty() ? WorkSoundChange::Stop : WorkSoundChange::None;
    return !frame.finished && !frame.working.empty() ? WorkSoundChange::Start : WorkSoundChange::None;
}

ConstructionFrame workParty(Manager& manager, const UndergroundMaker& makeUnderground)
{
    ConstructionFrame frame;
    const float now = WorldClock::instance().minute;
    std::vector<int> members;
    for (int entity : manager.view<Actor, Party>())
        members.push_back(entity);
    for (int member : members) {
        if (!manager.entities.contains(member) || !manager.has<Actor>(member))
            continue;
        Actor& actor = manager.getComponent<Actor>(member);
        if (actor.actionQueue.empty() || actor.actionQueue.front().type != kBuildingActionType)
            continue;
        const int target = actor.actionQueue.front().target;
        if (!isConstructionTarget(manager, target) || !manager.has<InProgress>(target)) {
            // With the target gone or already finished the whole queue is cleared. A member who is
            // merely too far away keeps the queue below and can go on once next to the site.
            actor.actionQueue.clear();
            frame.stopped.push_back(member);
            continue;
        }
        if (!hasPosition(manager, member) || !hasPosition(manager, target) ||
            !isNextTo(gridOf(manager, member), gridOf(manager, target))) {
            frame.stopped.push_back(member);
            continue;
        }
        frame.working.push_back(member);
        // A member works only when at least one minute behind the clock. With the clock at 10 and
        // the member at 8.5 one unit is done and the member moves to 9.5; the next call finds 0.5
        // and waits. Each call does at most one unit, so a longer lag is worked off over several
        // calls.
        if (now - actor.time < 1.0f)
            continue;
        actor.time += 1.0f;
        refreshPlayerSight(manager);
        if (advanceConstruction(manager, member, target, 1.0f, makeUnderground) == ConstructionStep::Finished)
            frame.finished = true;
    }
    return frame;
}

// Refuses unless the tile is next to the player, has exactly one layer without an entity, and lies
// above an existing level whose tile is not blocked. The order matters: the bounds and the layer
// count are checked before the bottom layer is read.
DigResult digFloor(Manager& manager, int player, const Kelvane::GridPosition& tile, std::string& dugName)
{
    RegionMap& map = RegionMap::instance();
    if (tile == Kelvane::noPosition || !hasPosition(manager, player) || !isNextTo(gridOf(manager, player), tile))
        return DigResult::Refused;
    LocalMap* level = map.levelAt(tile.z);
    if (level == nullptr || !map.isInBounds(tile) || map.layerCount(tile) != 1)
        return DigResult::Refused;
    const Kelvane::GridPosition below{tile.x, tile.y, tile.z - 1};
    if (map.levelAt(below.z) == nullptr || map.isBlocked(manager, below, false, true))
        return DigResult::Refused;
    // A floor carrying an entity is no floor to dig: nothing would go.
    const TileLayer& floor = map.bottomLayerAt(tile);
    if (floor.entityId != 0)
        return DigResult::Refused;
    // Copied before the removal, because the floor reference points into the tile that is about to
    // change.
    dugName = floor.name;
    map.removeEntityAt(0, tile);
    // The removal is confirmed by counting again, so Dug is reported only when the tile is really
    // empty.
    if (map.layerCount(tile) != 0)
        return DigResult::Refused;
    level->changed = true;
    // Opening the floor changes how the level's tiles connect, so its areas are computed again
    // before the player's view is.
    level->computeAreas(manager);
    refreshPlayerSight(manager);
    return DigResult::Dug;
}
