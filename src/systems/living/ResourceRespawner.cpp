#include "systems/living/ResourceRespawner.h"

#include <algorithm>
#include <exception>

#include "Kelvane/io/Files.h"
#include "Kelvane/map/TileDirections.h"
#include "Kelvane/util/Random.h"
#include "components/Glyph.h"
#include "components/InProgress.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/RandomResource.h"
#include "components/Stackable.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"

namespace {

constexpr int kPlacementTries = 100;

// No respawns in the exit menu, after the character's death or on the world map.
bool pausedForRespawns(int state)
{
    return state == PlayerState::Settings || state == PlayerState::DeathMessage || state == PlayerState::WorldMapView;
}

} // namespace

bool isRespawnDue(double rate, float lastMinute, int lastDay, int lastYear, float minute, int day, int year,
                  int minutesPerDay, int daysPerYear)
{
    if (rate == 0.0 || minutesPerDay <= 0 || daysPerYear <= 0)
        return false;
    // C++ remainders keep the dividend's sign, as this arithmetic needs.
    long long j = static_cast<long long>(rate + static_cast<double>(lastMinute) - static_cast<double>(minute));
    long long l = lastDay + j / minutesPerDay - day;
    long long o = lastYear + l / daysPerYear - year;
    if (o < 0) {
        l = l % daysPerYear - (-o) * daysPerYear;
        o = 0;
    } else {
        l = l % daysPerYear;
    }
    if (l < 0) {
        j = j % minutesPerDay - (-l) * minutesPerDay;
        l = 0;
    } else {
        j = j % minutesPerDay;
    }
    return j <= 0 && l == 0 && o == 0;
}

int ResourceRespawner::update(float)
{
    const int player = playerEntityId;
    if (player == 0 || !manager->has<Player>(player))
        return 0;
    const float now = WorldClock::instance().minute;
    Player& state = manager->getComponent<Player>(player);
    if (pausedForRespawns(state.state) || now < state.lastRespawnPass + 1.0f)
        return 0;
    WorldClock& clock = WorldClock::instance();
    const std::vector<int> sources = manager->getStorage<RandomResource>().direct;
    for (std::size_t n = sources.size(); n > 0; --n) {
        const int source = sources[n - 1];
        if (!manager->has<Position2D>(source) || manager->has<InProgress>(source))
            continue;
        RandomResource& resource = manager->getComponent<RandomResource>(source);
        if (!isRespawnDue(resource.respawnRate, resource.lastSpawnMinute, resource.lastSpawnDay, resource.lastSpawnYear,
                          clock.minute, clock.day, clock.year, clock.minutesPerDay, clock.daysPerYear))
            continue;
        resource.lastSpawnMinute = clock.minute;
        resource.lastSpawnDay = clock.day;
        resource.lastSpawnYear = clock.year;
        // A copy: the placements below create entities, which may move the storage.
        const RandomResource rule = resource;
        const Kelvane::GridPosition centre = manager->getComponent<Position2D>(source).grid();
        for (int roll = 0; roll < rule.spawnRolls; ++roll) {
            if (rule.spawnChance / 100.0 < Kelvane::randomDouble() || rule.entities.empty())
                continue;
            const std::string name =
                rule.entities[static_cast<std::size_t>(Kelvane::randomInt(0, static_cast<int>(rule.entities.size()) - 1))];
            for (int attempt = 0; attempt < kPlacementTries; ++attempt) {
                int dx = Kelvane::randomInt(rule.minDistance, rule.maxDistance);
                int dy = Kelvane::randomInt(rule.minDistance, rule.maxDistance);
                if (Kelvane::randomBool())
                    dx = -dx;
                if (Kelvane::randomBool())
                    dy = -dy;
                if (tryPlaceResource(source, rule, {centre.x + dx, centre.y + dy, centre.z}, name))
                    break;
            }
        }
    }
    flushPlacements();
    manager->getComponent<Player>(player).lastRespawnPass = now;
    return 0;
}

bool ResourceRespawner::tryPlaceResource(int source, const RandomResource& resource,
                                         const Kelvane::GridPosition& position, std::string name)
{
    RegionMap& map = RegionMap::instance();
    if (map.levelAt(position.z) == nullptr || !map.isInBounds(position) || map.tileAt(position).empty())
        return false;
    const TileLayer& top = map.topLayerAt(position);
    if (!resource.spawnAt.empty() &&
        std::find(resource.spawnAt.begin(), resource.spawnAt.end(), top.name) == resource.spawnAt.end())
        return false;
    if (top.name.empty())
        return false;
    if (!pendingTiles.insert({position.x, position.y, position.z}).second)
        return false;
    pending.push_back({name, position, Kelvane::randomInt(resource.minAmount, resource.maxAmount),
                       top.entityId == source && source != 0 ? top.name : std::string()});
    if (resource.spawnMultiply <= 0.0)
        return true;
    for (const glm::ivec2& step : TileDirections::cross) {
        if (Kelvane::randomDouble() > resource.spawnMultiply / 100.0)
            continue;
        if (!resource.multiplySame && !resource.entities.empty())
            name = resource.entities[static_cast<std::size_t>(
                Kelvane::randomInt(0, static_cast<int>(resource.entities.size()) - 1))];
        tryPlaceResource(source, resource, {position.x + step.x, position.y + step.y, position.z}, name);
    }
    return true;
}

void ResourceRespawner::flushPlacements()
{
    RegionMap& map = RegionMap::instance();
    EntityDatabase& entities = EntityDatabase::instance();
    const std::vector<PendingPlacement> placements = std::move(pending);
    pending.clear();
    pendingTiles.clear();
    for (const PendingPlacement& placement : placements) {
        if (map.worldChanges.hasUniqueEntity(placement.name))
            continue;
        const Kelvane::GridPosition& at = placement.position;
        int made = 0;
        try {
            made = entities.createEntity(placement.name, at, *manager, 0, map.regionIndex);
        } catch (const std::exception& error) {
            Kelvane::logError(fmt::format("Unable to spawn entity index {}, at position {},{},{}, reason {}",
                                          placement.name, at.x, at.y, at.z, error.what()));
            continue;
        }
        if (made == 0 || !manager->has<Glyph>(made) || map.levelAt(at.z) == nullptr || !map.isInBounds(at))
            continue;
        TileLayer entry = makeTileEntry(*manager, made);
        entry.visible = false;
        if (!map.tileAt(at).empty()) {
            const TileLayer top = map.topLayerAt(at);
            const bool givesWay = (entry.blocksMovement && top.blocksMovement) ||
                                  (!placement.replaceName.empty() && top.name == placement.replaceName);
            // Bare ground never gives way: removing the layers of no entity would take the floor with it.
            if (givesWay && top.entityId != 0) {
                if (top.name == placement.replaceName && manager->has<Stackable>(top.entityId) &&
                    manager->getComponent<Stackable>(top.entityId).count > 1) {
                    --manager->getComponent<Stackable>(top.entityId).count;
                } else {
                    map.removeEntityAt(top.entityId, at);
                    manager->destroyEntity(top.entityId);
                }
            }
        }
        if (entry.blocksMovement)
            map.pushLayer(entry, at);
        else
            map.insertLayer(entry, at);
    }
}
