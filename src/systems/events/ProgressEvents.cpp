#include "systems/events/ProgressEvents.h"

#include <array>
#include <cmath>
#include <deque>
#include <exception>
#include <numbers>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <vector>

#include "Kelvane/log/Logger.h"
#include "Kelvane/map/GridShapes.h"
#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/ImprovedNoise.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Actor.h"
#include "components/GlyphTop.h"
#include "components/Item.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "core/WorldClock.h"
#include "core/animations/MakeAbilityAnimation.h"
#include "core/maps/RegionMap.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/abilities/AbilityTarget.h"
#include "data/history/WorldLocks.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/manager/SystemFactoryTable.h"
#include "data/texts/MessageLog.h"
#include "data/world/RegionListLock.h"
#include "data/world/WeatherDatabase.h"
#include "systems/abilities/AbilityProcessor.h"

namespace {

constexpr float kEventStepMs = 50.0f;
// The player's state while the world map's link view is shown.
constexpr int kEventsWorldMapView = 31;
constexpr int kEventCorpseItemType = 18;
constexpr int kWeatherTileRadius = 30;
constexpr int kWindReach = 32;

struct WeatherPlace
{
    int biome = 0;
    double factor = 1.0;
};

// The biome and weather factor of the region the player stands in; nothing without one.
std::optional<WeatherPlace> weatherPlaceOf(const Position2D& position)
{
    WorldReadLock lock(regionListLock());
    const WorldRegions& world = RegionMap::instance().worldRegions;
    if (position.region < 0 || position.region >= static_cast<int>(world.regions.size()))
        return std::nullopt;
    const WorldRegion& region = world.getRegion(position.region);
    return WeatherPlace{region.biome, region.weatherFactor()};
}

// Abilities aimed at tiles, corpses or things that do not act are applied to places, not to actors.
bool aimsAtActors(const Ability& ability)
{
    const auto target = static_cast<AbilityTarget>(ability.target);
    return target != AbilityTarget::Tile && target != AbilityTarget::Corpse &&
           target != AbilityTarget::NonActor;
}

// Weather has no caster: the weather's name stands in for one in what the effects report.
void applyWeatherAbility(Manager& manager, const Ability& ability, int target,
                         std::vector<Kelvane::GridPosition>& places, const std::string& weatherName)
{
    std::deque<int> noRevenge;
    AbilityProcessor::applyEffects(manager, 0, ability, target, places, noRevenge, weatherName);
}

} // namespace

int ProgressEvents::update(float elapsedMs)
{
    accumulator += elapsedMs;
    if (accumulator < kEventStepMs)
        return 0;
    const float steps = std::floor(accumulator / kEventStepMs);
    accumulator -= kEventStepMs * steps;
    const float step = kEventStepMs * steps;
    const int player = playerEntityId;
    if (player != 0 && manager->has<Player>(player) &&
        manager->getComponent<Player>(player).state == kEventsWorldMapView)
        return 0;
    progressWeather(step);
    progressWind(step);
    return 0;
}

void ProgressEvents::drawWorld(Kelvane::Renderer&, Kelvane::Camera2D& camera)
{
    queueWeatherAnimation({camera.view.width, camera.view.height});
}

void ProgressEvents::progressWeather(float stepMs)
{
    const int player = playerEntityId;
    if (player == 0 || !manager->has<Position2D>(player))
        return;
    const Position2D& position = manager->getComponent<Position2D>(player);
    const std::optional<WeatherPlace> place = weatherPlaceOf(position);
    if (!place)
        return;
    WeatherDatabase& database = WeatherDatabase::instance();
    const float now = WorldClock::instance().minute;
    WeatherDefinition* weather = database.running();
    if (weather == nullptr) {
        if (nextWeatherCheck > now)
            return;
        // Before the choice: a copy dropped after it could be the very weather just started.
        database.dropTemporaryWeather();
        if (database.tryTriggerWeather(now, place->biome, static_cast<float>(place->factor)) &&
            !database.definitions.front().triggerMessage.empty())
            MessageLog::instance().add(Kelvane::TextLabel(database.definitions.front().triggerMessage,
                                                          Kelvane::Color(255, 255, 255, 255), 0));
        nextWeatherCheck = now + 1.0f;
        return;
    }
    weatherAnimationTimer -= stepMs;
    if (now > weather->startTime + weather->duration ||
        (weather->stopOnMapExit && !weather->biomes.contains(place->biome))) {
        database.stopWeather();
        return;
    }
    if (weather->abilityTriggerTime + weather->lastCheck > now)
        return;
    weather->lastCheck = now;
    // A copy: an effect may start or replace weather, which reorders the list under it.
    const WeatherDefinition applied = *weather;
    applyWeatherAbilities(applied, position.grid());
}

void ProgressEvents::applyWeatherAbilities(const WeatherDefinition& weather,
                                           const Kelvane::GridPosition& player)
{
    std::vector<Ability> abilities;
    for (const std::string& name : weather.abilities)
        abilities.push_back(AbilityDatabase::instance().getAbility(name));
    RegionMap& map = RegionMap::instance();
    // Collected first: an effect may add or remove actors.
    const std::vector<int> actors = manager->getStorage<Actor>().direct;
    for (int actor : actors) {
        if (!manager->entities.contains(actor) || !manager->has<Actor>(actor))
            continue;
        if (weather.disabledUnderRoof && manager->has<Position2D>(actor) &&
            map.hasFloorMark(manager->getComponent<Position2D>(actor).grid()))
            continue;
        for (const Ability& ability : abilities) {
            std::vector<Kelvane::GridPosition> noPlaces;
            if (aimsAtActors(ability))
                applyWeatherAbility(*manager, ability, actor, noPlaces, weather.name);
        }
    }
    std::vector<Kelvane::GridPosition> corpses;
    const auto& items = manager->getStorage<Item>();
    for (std::size_t n = items.direct.size(); n > 0; --n) {
        const int entity = items.direct[n - 1];
        if (items.components[n - 1].itemType == kEventCorpseItemType && manager->has<Position2D>(entity))
            corpses.push_back(manager->getComponent<Position2D>(entity).grid());
    }
    std::vector<Kelvane::GridPosition> places;
    for (const Ability& ability : abilities) {
        const auto target = static_cast<AbilityTarget>(ability.target);
        if (target == AbilityTarget::Corpse)
            places = corpses;
        else if (target == AbilityTarget::Tile)
            places = Kelvane::discPositions(player, kWeatherTileRadius);
        applyWeatherAbility(*manager, ability, 0, places, weather.name);
    }
}

void ProgressEvents::queueWeatherAnimation(glm::vec2 viewPixels)
{
    WeatherDatabase& database = WeatherDatabase::instance();
    const WeatherDefinition* weather = database.running();
    const int player = playerEntityId;
    if (weather == nullptr || weatherAnimationTimer > 0.0f || player == 0 ||
        !manager->has<Position2D>(player))
        return;
    weatherAnimationTimer = weather->animationTick;
    const glm::ivec2 tile = GlobalSettings::instance().tileDimensions;
    if (tile.x <= 0 || tile.y <= 0)
        return;
    const int columns = static_cast<int>(viewPixels.x / static_cast<float>(tile.x));
    const int rows = static_cast<int>(viewPixels.y / static_cast<float>(tile.y));
    const Kelvane::GridPosition centre = manager->getComponent<Position2D>(player).grid();
    std::vector<Kelvane::GridPosition> targets;
    targets.reserve(static_cast<std::size_t>(std::max(columns, 0)) *
                    static_cast<std::size_t>(std::max(rows, 0)));
    for (int i = -(columns / 2); i < columns / 2; ++i)
        for (int j = -(rows / 2); j < rows / 2; ++j)
            targets.push_back({centre.x + i, centre.y + j, centre.z});
    try {
        manager->immediateAnimationQueue.push_back(makeAbilityAnimation(weather->animation, centre, targets));
    } catch (const std::exception& error) {
        // The animation files are checked when they load; one that still fails only goes unseen.
        Kelvane::getLogger("errors.log")
            ->error("Unable to show the weather {}: {}", weather->id, error.what());
    }
}

float windStrengthAfter(double noise, float strength, float stepMs)
{
    struct Gust
    {
        double above;
        double upTo;
        float times;
    };
    static constexpr Gust gusts[] = {
        {0.3, 0.4, 2.0f}, {0.4, 0.5, 4.0f}, {0.5, 0.6, 6.0f}, {0.6, 0.7, 8.0f}, {0.7, 0.8, 10.0f}};
    const auto n = static_cast<float>(noise);
    for (const Gust& gust : gusts)
        if (noise > gust.above && noise <= gust.upTo)
            strength = gust.times * n;
    // The strongest gusts take hold at once; the rest of the time the sway dies down.
    if (noise > 0.9 && noise <= 1.0)
        return 13.0f * n;
    strength -= stepMs / 1000.0f;
    return strength <= 0.1f ? 0.1f : strength;
}

void ProgressEvents::progressWind(float stepMs)
{
    if (GlobalSettings::instance().windDisabled)
        return;
    const int player = playerEntityId;
    if (player == 0 || !manager->has<Position2D>(player))
        return;
    const Kelvane::GridPosition centre = manager->getComponent<Position2D>(player).grid();
    const std::array<int, 512>& permutation = Kelvane::improvedNoisePermutation();
    auto& tops = manager->getStorage<GlyphTop>();
    for (std::size_t n = tops.direct.size(); n > 0; --n) {
        GlyphTop& top = tops.components[n - 1];
        const int entity = tops.direct[n - 1];
        if (!top.wind || !manager->has<Position2D>(entity))
            continue;
        const Position2D& at = manager->getComponent<Position2D>(entity);
        const int dx = at.x - centre.x;
        const int dy = at.y - centre.y;
        if (std::abs(dx) > kWindReach || std::abs(dy) > kWindReach)
            continue;
        const double noise = Kelvane::improvedNoise(permutation, dx / 15.0, dy / 15.0, windStep / 250.0);
        top.windStrength = windStrengthAfter(noise, top.windStrength, stepMs);
        const double angle = 2.0 * std::numbers::pi * noise;
        top.windDirectionX = static_cast<float>(std::cos(angle));
        top.windDirectionY = static_cast<float>(std::sin(angle));
        top.windPhase += stepMs / 1000.0f;
        if (top.windPhase >= 1.0f)
            top.windPhase -= 1.0f;
    }
    ++windStep;
}

void installEventSystems(SystemFactoryTable& table)
{
    table.install<ProgressEvents>("ProgressEvents");
}
