// Entering a region from the world map: its map made or loaded, the player and the party placed, the
// state that depends on the surroundings refreshed, the world saved.

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "Kelvane/log/Logger.h"
#include "Kelvane/map/GridShapes.h"
#include "Kelvane/map/TileDirections.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/Random.h"
#include "components/Achievements.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Consumer.h"
#include "components/Item.h"
#include "components/Party.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Sight.h"
#include "core/WorldClock.h"
#include "core/drawing/RevealAllTiles.h"
#include "core/maps/RegionMap.h"
#include "core/save/SaveGameIO.h"
#include "core/save/SaveOccasions.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/SkillDatabase.h"
#include "data/social/Bounties.h"
#include "data/texts/MessageDatabase.h"
#include "data/texts/MessageLog.h"
#include "data/world/WeatherDatabase.h"
#include "data/world/WorldDatabase.h"
#include "worldgen/LocalMapGenerator.h"
#include "worldgen/RegionEntry.h"
#include "worldgen/RegionActors.h"

namespace {

constexpr int kNoWeaponType = 9;
constexpr int kRevealMessage = 563;
constexpr int kWantedMessage = 550;
constexpr int kPartyRadius = 6;
constexpr int kSettlementRevealSpan = 10;

int signOf(int value)
{
    return (value > 0) - (value < 0);
}

void addLogMessage(int id)
{
    MessageLog::instance().add(MessageDatabase::instance().getMessage(id));
}

void recomputeAllAreas(Manager& manager, RegionMap& map)
{
    for (int slot = 0; slot < RegionMap::kSlotCount; ++slot)
        if (LocalMap* level = map.levelInSlot(slot)) {
            level->changed = true;
            level->computeAreas(manager);
        }
}

// Where the surface can be entered at all, the tile nearest the middle of the arrival edge; the
// no-position value when no tile of the surface can be entered.
Kelvane::GridPosition nearestEnterableTile(Manager& manager, const RegionMap& map, glm::ivec2 arrival)
{
    const LocalMap* surface = map.levelAt(0);
    if (surface == nullptr)
        return Kelvane::noPosition;
    const int w = surface->width();
    const int h = surface->height();
    glm::ivec2 middle{w / 2, h / 2};
    if (arrival.x != 0)
        middle.x = arrival.x > 0 ? w - 1 : 0;
    else
        middle.y = arrival.y > 0 ? h - 1 : 0;
    Kelvane::GridPosition best = Kelvane::noPosition;
    long long bestDistance = std::numeric_limits<long long>::max();
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const long long dx = x - middle.x;
            const long long dy = y - middle.y;
            const long long distance = dx * dx + dy * dy;
            if (distance < bestDistance && surface->canEnter(manager, {x, y, 0}, false, true)) {
                bestDistance = distance;
                best = {x, y, 0};
            }
        }
    return best;
}

// The edge tile a walker arriving from `arrival` steps onto, trying the other directions in turn;
// failing those, the enterable tile nearest the middle of the arrival edge.
Kelvane::GridPosition edgePlacement(Manager& manager, const RegionMap& map, glm::ivec2 arrival, int worldTile,
                                    int regionIndex)
{
    Kelvane::GridPosition found = map.findEdgeEntry(manager, arrival);
    if (found != Kelvane::noPosition)
        return found;
    Kelvane::getLogger("")->error("Cannot enter from {} to {}, dir {},{}", worldTile, regionIndex, arrival.x,
                                  arrival.y);
    for (const glm::ivec2& direction : TileDirections::eight2D) {
        found = map.findEdgeEntry(manager, direction);
        if (found != Kelvane::noPosition)
            return found;
    }
    return nearestEnterableTile(manager, map, arrival);
}

// The walkable areas of the surface that reach its border: from a tile of one of them a walker can
// leave the region.
std::set<int> surfaceAreasReachingTheEdge(const RegionMap& map)
{
    std::set<int> found;
    const LocalMap* surface = map.levelAt(0);
    if (surface == nullptr || surface->areas.empty())
        return found;
    const int w = static_cast<int>(surface->areas.size());
    const int h = static_cast<int>(surface->areas.front().size());
    const auto note = [&](int x, int y) {
        const int area = surface->areas[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
        if (area > 0)
            found.insert(area);
    };
    for (int x = 0; x < w; ++x) {
        note(x, 0);
        note(x, h - 1);
    }
    for (int y = 0; y < h; ++y) {
        note(0, y);
        note(w - 1, y);
    }
    return found;
}

// A free tile of the settlement's centre building from which the player can walk out of the region
// (a tile boxed in by walls or furniture would hold a new character there for good); the no-position
// value when it has none.
Kelvane::GridPosition settlementPlacement(Manager& manager, const RegionMap& map, int settlementId,
                                          int worldTile, int regionIndex)
{
    std::string race;
    Kelvane::PositionList candidates;
    {
        FactionRegistry& factions = FactionRegistry::instance();
        BuildingRegistry& buildings = BuildingRegistry::instance();
        WorldReadLock factionGuard(factions.lock);
        WorldReadLock buildingGuard(buildings.lock);
        const Faction& settlement = std::as_const(factions).getSettlement(settlementId);
        // A settlement the player founded has no hall until one is built: its founder comes in over the
        // edge as into open land.
        if (settlement.playerFounded && settlement.centreBuilding == 0)
            return Kelvane::noPosition;
        race = settlement.race;
        const auto centre = buildings.instances.find(settlement.centreBuilding);
        if (centre != buildings.instances.end()) {
            const BuildingMapRect& area = centre->second.footprint;
            candidates = Kelvane::rectPositions(Kelvane::GridRect(area.x(), area.y(), area.width, area.height),
                                                centre->second.position.z);
        }
    }
    if (candidates.size() >= 2) {
        Kelvane::shuffleList(Kelvane::globalRandomEngine, candidates);
        const std::set<int> leadingOut = surfaceAreasReachingTheEdge(map);
        const LocalMap* surface = map.levelAt(0);
        bool free = false;
        for (const Kelvane::GridPosition& candidate : candidates) {
            if (map.isBlocked(manager, candidate, true, true))
                continue;
            free = true;
            // The ways out of a level above or below are its stairs, not its edge.
            if (candidate.z != 0 || surface == nullptr ||
                leadingOut.contains(surface->areas[static_cast<std::size_t>(candidate.x)]
                                                  [static_cast<std::size_t>(candidate.y)]))
                return candidate;
        }
        if (free) {
            Kelvane::getLogger("")->error("Cannot enter from {} to {}: every free tile of the centre building of "
                                          "settlement race {} is walled in",
                                          worldTile, regionIndex, race);
            return Kelvane::noPosition;
        }
    }
    Kelvane::getLogger("")->error("Cannot enter from {} to {}, missing map center position in settlement race {}",
                                  worldTile, regionIndex, race);
    return Kelvane::noPosition;
}

// Where a walk over an edge puts the player: the arrival tile, or where nobody can stand there the
// nearest tile off the border that can be stood on and from which the edge walked in over can be
// walked to again; failing that, the nearest such tile at all. Off the border, a step along the
// arrival edge does not cross again at once. The no-position value when the surface has none.
Kelvane::GridPosition crossingPlacement(Manager& manager, const RegionMap& map, const EdgeArrival& arrival)
{
    const LocalMap* surface = map.levelAt(0);
    if (surface == nullptr)
        return Kelvane::noPosition;
    const int w = surface->width();
    const int h = surface->height();
    const auto standable = [&](int x, int y) { return !map.isBlocked(manager, {x, y, 0}, true, true); };
    const Kelvane::GridPosition& wanted = arrival.tile;
    if (wanted.x > 0 && wanted.y > 0 && wanted.x < w - 1 && wanted.y < h - 1 && standable(wanted.x, wanted.y))
        return {wanted.x, wanted.y, 0};
    const auto areaOf = [&](int x, int y) {
        return surface->areas.empty() ? 0
                                      : surface->areas[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
    };
    std::set<int> alongTheEdge;
    if (arrival.edge.x != 0) {
        const int x = arrival.edge.x > 0 ? w - 1 : 0;
        for (int y = 0; y < h; ++y)
            alongTheEdge.insert(areaOf(x, y));
    } else {
        const int y = arrival.edge.y > 0 ? h - 1 : 0;
        for (int x = 0; x < w; ++x)
            alongTheEdge.insert(areaOf(x, y));
    }
    alongTheEdge.erase(0);
    Kelvane::GridPosition back = Kelvane::noPosition;
    Kelvane::GridPosition any = Kelvane::noPosition;
    long long backDistance = std::numeric_limits<long long>::max();
    long long anyDistance = backDistance;
    for (int x = 1; x < w - 1; ++x)
        for (int y = 1; y < h - 1; ++y) {
            const long long dx = x - wanted.x;
            const long long dy = y - wanted.y;
            const long long distance = dx * dx + dy * dy;
            if (distance >= anyDistance && (distance >= backDistance || !alongTheEdge.contains(areaOf(x, y))))
                continue;
            if (!standable(x, y))
                continue;
            if (distance < anyDistance) {
                anyDistance = distance;
                any = {x, y, 0};
            }
            if (distance < backDistance && alongTheEdge.contains(areaOf(x, y))) {
                backDistance = distance;
                back = {x, y, 0};
            }
        }
    return back != Kelvane::noPosition ? back : any;
}

void markRemembered(Manager& manager, LocalMap& level)
{
    for (std::vector<LayerStack>& column : level.tiles)
        for (LayerStack& stack : column)
            for (TileLayer& layer : stack) {
                const int entity = layer.entityId;
                if (entity == 0 || (!manager.has<Item>(entity) && !manager.has<Actor>(entity)))
                    layer.remembered = true;
            }
}

} // namespace

namespace {

// Manager::enterRegion; over a neighbour's edge when `over` is given.
Manager::RegionEntry enterRegionWith(Manager& self, int a, const EdgeArrival* over)
{
    revealAllTiles = false;
    RegionMap& map = RegionMap::instance();
    WorldDatabase& worlds = WorldDatabase::instance();
    const int player = playerEntityId;
    if (player == 0 || !self.has<Position2D>(player) || a < 0 ||
        a >= static_cast<int>(map.worldRegions.regions.size())) {
        Kelvane::getLogger("")->error("Cannot enter region {}: no player or no such region", a);
        return Manager::RegionEntry::NoSuchRegion;
    }
    WorldRegion& region = map.worldRegions.getRegion(a);
    const std::vector<ProceduralMapSettings>& choices = worlds.getBiomeMapSettings(region.biome);
    const bool firstVisit =
        std::find(map.savedRegionIndices.begin(), map.savedRegionIndices.end(), a) == map.savedRegionIndices.end();

    std::optional<LocalMapGenerator> generator;
    std::optional<Kelvane::ScopedRandomEngine> firstVisitDraws;
    const int lastEntityBefore = self.entityCounter;
    if (firstVisit) {
        if (choices.empty()) {
            const std::map<int, std::string>& biomes = MessageDatabase::instance().biomes;
            const auto name = biomes.find(region.biome);
            Kelvane::getLogger("")->error("Unable to load settings for biome {}",
                                          name != biomes.end() ? name->second : std::to_string(region.biome));
            return Manager::RegionEntry::NoMapForItsLand;
        }
        map.regionIndex = a;
        // The pick draws from the generator's engine too, so the region's map follows from the seed.
        generator.emplace(map.worldSeed, a);
        // So does everything else of the first visit that draws from the shared engine: the creatures
        // the factory makes for the map, their homes and the player's start tile. The shared engine is
        // seeded from the clock and drawn from by the history tasks.
        firstVisitDraws.emplace(generator->engine);
        const ProceduralMapSettings settings =
            choices[static_cast<std::size_t>(Kelvane::randomUpTo(generator->engine, choices.size() - 1))];
        region.proceduralSettingsId = settings.id;
        generator->generateRegion(self, a, region, settings);
    } else {
        map.regionIndex = a;
        SaveGameIO::instance().loadRegionMap(self, map);
    }

    Position2D& position = self.getComponent<Position2D>(player);
    const int worldTile = position.lastValue;
    const int W = std::max(map.worldRegions.size, 1);
    const glm::ivec2 target{a % W, a / W};
    const glm::ivec2 origin{worldTile % W, worldTile / W};
    glm::ivec2 arrival{signOf(origin.x - target.x), signOf(origin.y - target.y)};
    if (arrival == glm::ivec2{0, 0})
        arrival = {1, 0};
    // Over an edge the side is the one walked in over, also where the world wraps round.
    if (over != nullptr)
        arrival = over->edge;

    // A surface nobody can stand on would leave the player on no tile, and saved so.
    if (nearestEnterableTile(self, map, arrival) == Kelvane::noPosition) {
        Kelvane::getLogger("")->error("Cannot enter region {}: no tile of its surface can be entered", a);
        // What the refused first visit made for the map goes with it: nothing would ever show or save it.
        if (firstVisit)
            for (int id = lastEntityBefore + 1; id <= self.entityCounter; ++id)
                if (self.entities.contains(id) && self.has<Position2D>(id) && self.getComponent<Position2D>(id).region == a)
                    self.destroyEntity(id);
        map.clearLevelMaps();
        map.regionIndex = -1;
        if (self.has<Player>(player))
            self.getComponent<Player>(player).state = PlayerState::WorldMapView;
        return Manager::RegionEntry::NowhereToStand;
    }

    if (firstVisit) {
        // Saved with the world once the player is in: the region's file, its entities' ids and the
        // buildings laid for it change in one occasion.
        map.savedRegionIndices.push_back(a);
        placeRegionActors(self, map);
    } else {
        ProceduralMapSettings settings;
        if (region.proceduralSettingsId > 0) {
            settings = worlds.findMapSettings(region.proceduralSettingsId);
        } else if (!choices.empty()) {
            settings = choices[static_cast<std::size_t>(Kelvane::randomUpTo(choices.size() - 1))];
            region.proceduralSettingsId = settings.id;
        }
        self.refreshRegionSettlement(a, region, settings);
    }

    const Passive reveal =
        SkillDatabase::instance().findPassiveWithEffect(self, player, PassivePropertyKind::AreaMaps, kNoWeaponType);
    for (const PassiveProperty& property : reveal.properties)
        if (property.kind == PassivePropertyKind::AreaMaps) {
            self.revealRegion(map, false);
            addLogMessage(kRevealMessage);
        }
    self.getOrAdd<Achievements>(player).discoveredRegions.insert(a);
    self.getOrAdd<Actor>(player);
    if (self.has<Consumer>(player)) {
        Consumer& consumer = self.getComponent<Consumer>(player);
        consumer.lastFoodStep = WorldClock::instance().minute;
        consumer.lastWaterStep = WorldClock::instance().minute;
    }
    recomputeAllAreas(self, map);
    position.region = a;
    map.regionIndex = a;
    map.currentLevel = {0, 0, 0};

    const std::set<int> wanted = settlementsWithPlayerBounty(self);
    Kelvane::GridPosition placed = Kelvane::noPosition;
    if (over != nullptr)
        placed = crossingPlacement(self, map, *over);
    else if (region.settlementId > 0 && !wanted.contains(region.settlementId))
        placed = settlementPlacement(self, map, region.settlementId, worldTile, a);
    if (placed == Kelvane::noPosition)
        placed = edgePlacement(self, map, arrival, worldTile, a);
    position.x = placed.x;
    position.y = placed.y;
    position.z = placed.z;
    if (region.settlementId > 0 && wanted.contains(region.settlementId))
        addLogMessage(kWantedMessage);

    // A player that kept acting (waking after a fall) was put back where it stood by the region's reading.
    map.removeEntityEverywhere(player);
    // Its walk and the step it was about to take lead over the map it left, or from where it fell.
    self.planAgainFromHere(player);
    map.pushLayer(makeTileEntry(self, player), placed);
    map.currentLevel = {0, 0, placed.z};
    self.placeParty(a, placed);
    if (self.has<Player>(player))
        self.getComponent<Player>(player).state = 0;

    if (self.has<Sight>(player)) {
        Sight& sight = self.getComponent<Sight>(player);
        glm::ivec2 facing = over != nullptr ? -over->edge
                                            : glm::ivec2{signOf(target.x - origin.x), signOf(target.y - origin.y)};
        if (facing == glm::ivec2{0, 0})
            facing = {placed.x <= 40 ? 1 : -1, placed.y <= 40 ? 1 : -1};
        sight.value1 = facing.x;
        sight.value2 = facing.y;
        sight.value1Copy = facing.x;
        sight.value2Copy = facing.y;
        // The turning and the field of view read the runtime facing: no turn left over from before.
        sight.facing = facing;
        sight.desiredFacing = facing;
        sight.turnDirection = 0;
        sight.fovDirty = true;
    }
    for (int entity : self.getEntities(Kelvane::componentTypeId<ArtificialIntelligence>)) {
        ArtificialIntelligence& ai = self.getComponent<ArtificialIntelligence>(entity);
        ai.awareness.clear();
        ai.hostile.clear();
        ai.visible.clear();
        ai.visibleEnemies.clear();
        ai.visibleFriends.clear();
    }
    AssetRegistry::instance().playAreaMusic(region.biome, GlobalSettings::instance().getMusicVolume());
    WeatherDatabase& weather = WeatherDatabase::instance();
    if (weather.currentWeather >= 0 && weather.currentWeather < static_cast<int>(weather.definitions.size()) &&
        !weather.definitions[static_cast<std::size_t>(weather.currentWeather)].biomes.contains(region.biome))
        weather.currentWeather = -1;
    map.computeCoveredTiles();
    recomputeAllAreas(self, map);
    saveOccasion(self, SaveOccasion::EnteredRegion);
    return Manager::RegionEntry::Entered;
}

} // namespace

Manager::RegionEntry Manager::enterRegion(int a)
{
    return enterRegionWith(*this, a, nullptr);
}

void enterRegionOverEdge(Manager& manager, int regionIndex, const EdgeArrival& arrival)
{
    enterRegionWith(manager, regionIndex, &arrival);
}

void Manager::placeParty(int regionIndex, const Kelvane::GridPosition& playerPosition)
{
    RegionMap& map = RegionMap::instance();
    Kelvane::PositionList candidates = Kelvane::discPositions(playerPosition, kPartyRadius);
    Kelvane::shuffleList(Kelvane::globalRandomEngine, candidates);
    auto takePlace = [&]() {
        while (!candidates.empty()) {
            const Kelvane::GridPosition candidate = candidates.back();
            candidates.pop_back();
            if (map.isInBounds(candidate) && !map.isBlocked(*this, candidate, true, false))
                return candidate;
        }
        return Kelvane::noPosition;
    };
    const std::vector<int> party = getEntities(Kelvane::componentTypeId<Party>);
    for (auto it = party.rbegin(); it != party.rend(); ++it) {
        const int member = *it;
        const Kelvane::GridPosition place = takePlace();
        getOrAdd<Actor>(member).time = WorldClock::instance().minute;
        planAgainFromHere(member);
        map.removeEntityEverywhere(member);
        Position2D& position = getOrAdd<Position2D>(member);
        position.region = regionIndex;
        position.x = place.x;
        position.y = place.y;
        position.z = place.z;
        if (place != Kelvane::noPosition)
            map.pushLayer(makeTileEntry(*this, member), place);
    }
}

void Manager::revealRegion(RegionMap& map, bool settlementOnly)
{
    if (!settlementOnly) {
        if (LocalMap* surface = map.levelAt(0))
            markRemembered(*this, *surface);
        return;
    }
    const int player = playerEntityId;
    if (player == 0 || !has<Position2D>(player))
        return;
    const int regionIndex = getComponent<Position2D>(player).region;
    if (regionIndex < 0 || regionIndex >= static_cast<int>(map.worldRegions.regions.size()) ||
        map.worldRegions.getRegion(regionIndex).settlementId <= 0)
        return;
    int lowest = std::numeric_limits<int>::max();
    int highest = std::numeric_limits<int>::min();
    {
        BuildingRegistry& buildings = BuildingRegistry::instance();
        WorldReadLock guard(buildings.lock);
        for (const auto& [id, building] : buildings.getBuildingsAt(regionIndex)) {
            if (building.position == Kelvane::noPosition)
                continue;
            lowest = std::min(lowest, building.position.z);
            highest = std::max(highest, building.position.z);
        }
    }
    if (lowest > highest)
        return;
    lowest = std::min(lowest, kSettlementRevealSpan);
    highest = std::max(highest, -kSettlementRevealSpan);
    for (int z = lowest; z <= highest; ++z)
        if (LocalMap* level = map.levelAt(z))
            markRemembered(*this, *level);
}
