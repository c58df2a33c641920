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
    {
        // Gathering creates nothing and draws from nothing else, so the storage stays where it is and
        // the engine can be held: the draws are those one at a time would give.
        Kelvane::GlobalRandomEngine::Hold draws = Kelvane::globalRandomEngine.hold();
        gatherPlacements(draws);
    }
    flushPlacements();
    manager->getComponent<Player>(player).lastRespawnPass = now;
    return 0;
}

void ResourceRespawner::gatherPlacements(Kelvane::GlobalRandomEngine::Hold& draws)
{
    const WorldClock& clock = WorldClock::instance();
    const std::vector<int>& sources = manager->getStorage<RandomResource>().direct;
    for (std::size_t n = sources.size(); n > 0; --n) {
        const int source = sources[n - 1];
        if (!manager->has<Position2D>(source) || manager->has<InProgress>(source))
            continue;
        RandomResource& rule = manager->getComponent<RandomResource>(source);
        if (!isRespawnDue(rule.respawnRate, rule.lastSpawnMinute, rule.lastSpawnDay, rule.lastSpawnYear,
                          clock.minute, clock.day, clock.year, clock.minutesPerDay, clock.daysPerYear))
            continue;
        rule.lastSpawnMinute = clock.minute;
        rule.lastSpawnDay = clock.day;
        rule.lastSpawnYear = clock.year;
        const Kelvane::GridPosition centre = manager->getComponent<Position2D>(source).grid();
        for (int roll = 0; roll < rule.spawnRolls; ++roll) {
            if (rule.spawnChance / 100.0 < Kelvane::randomDouble(draws) || rule.entities.empty())
                continue;
            const std::string& name = rule.entities[static_cast<std::size_t>(
                Kelvane::randomInt(draws, 0, static_cast<int>(rule.entities.size()) - 1))];
            for (int attempt = 0; attempt < kPlacementTries; ++attempt) {
                int dx = Kelvane::randomInt(draws, rule.minDistance, rule.maxDistance);
                int dy = Kelvane::randomInt(draws, rule.minDistance, rule.maxDistance);
                if (Kelvane::randomBool(draws))
                    dx = -dx;
                if (Kelvane::randomBool(draws))
                    dy = -dy;
                if (placeFrom(draws, source, rule, {centre.x + dx, centre.y + dy, centre.z}, name))
                    break;
            }
        }
    }
}

bool ResourceRespawner::tryPlaceResource(int source, const RandomResource& resource,
                                         const Kelvane::GridPosition& position, std::string name)
{
    Kelvane::GlobalRandomEngine::Hold draws = Kelvane::globalRandomEngine.hold();
    return placeFrom(draws, source, resource, position, name);
}

bool ResourceRespawner::placeFrom(Kelvane::GlobalRandomEngine::Hold& draws, int source,
                                  const RandomResource& resource, const Kelvane::GridPosition& position,
                                  const std::string& name)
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
    if (!takeTile(position))
        return false;
    pending.push_back({name, position, Kelvane::randomInt(draws, resource.minAmount, resource.maxAmount),
                       top.entityId == source && source != 0 ? top.name : std::string()});
    if (resource.spawnMultiply <= 0.0)
        return true;
    const std::string* next = &name;
    for (const glm::ivec2& step : TileDirections::cross) {
        if (Kelvane::randomDouble(draws) > resource.spawnMultiply / 100.0)
            continue;
        if (!resource.multiplySame && !resource.entities.empty())
            next = &resource.entities[static_cast<std::size_t>(
                Kelvane::randomInt(draws, 0, static_cast<int>(resource.entities.size()) - 1))];
        placeFrom(draws, source, resource, {position.x + step.x, position.y + step.y, position.z}, *next);
    }
    return true;
}

bool ResourceRespawner::takeTile(const Kelvane::GridPosition& position)
{
    const LocalMap& level = *RegionMap::instance().levelAt(position.z);
    auto found = std::find_if(marks.begin(), marks.end(), [&](const LevelMarks& m) { return m.z == position.z; });
    if (found == marks.end())
        found = marks.insert(marks.end(), LevelMarks{position.z, 0, {}});
    const std::size_t tiles = static_cast<std::size_t>(level.width()) * static_cast<std::size_t>(level.height());
    if (found->width != level.width() || found->taken.size() != tiles) {
        found->width = level.width();
        found->taken.assign(tiles, 0);
    }
    std::uint8_t& taken = found->taken[static_cast<std::size_t>(position.x) +
                                       static_cast<std::size_t>(position.y) * static_cast<std::size_t>(found->width)];
    if (taken != 0)
        return false;
    taken = 1;
    return true;
}

void ResourceRespawner::flushPlacements()
{
    RegionMap& map = RegionMap::instance();
    EntityDatabase& entities = EntityDatabase::instance();
    placing.clear();
    placing.swap(pending);
    for (LevelMarks& level : marks)
        std::fill(level.taken.begin(), level.taken.end(), std::uint8_t{0});
    for (const PendingPlacement& placement : placing) {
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
    placing.clear();
}
