/*
 * Changes the surface so that a settlement's map fits where the plain anchor search found no room,
 * and tells beforehand whether a race could settle in a biome at all. Random corners are scored by
 * how many tiles would need changing; the cheapest one is then cleared or raised tile by tile and
 * put through the layout's own placement test. The tile judgement here has to stay in step with
 * that test, or ground is changed that is refused afterwards.
 */
#include "worldgen/SettlementRoom.h"

#include <algorithm>
#include <limits>

#include "Kelvane/util/Random.h"
#include "core/maps/RegionMap.h"
#include "data/character/CharacterDatabase.h"
#include "data/character/RaceSettlement.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/locations/BuildingMap.h"
#include "data/manager/Manager.h"
#include "data/world/ProceduralMapSettings.h"
#include "data/world/WorldDatabase.h"
#include "worldgen/GenerationTiles.h"
#include "worldgen/HillsAndCaverns.h"
#include "worldgen/SettlementLayout.h"

namespace {

// Corners scored before the best one so far is taken.
constexpr int kRoomTries = 300;

// Never rules out the whole spot, Changeable adds one to its cost, Fits costs nothing.
enum class GroundFit { Fits, Changeable, Never };

// How a surface tile stands towards the map the anchor search tests: already as it wants it, made so
// by clearing or raising it, or never to be touched.
GroundFit judgeGround(const ProceduralMapSettings& settings, const RaceSettlement& race, const BuildingMap& map,
                      const LocalMap& surface, int x, int y)
{
    const int side = surface.width();
    // The same border as the placement test uses: the outermost ring of the level is not
    // available.
    if (x < 1 || y < 1 || x > side - 2 || y > side - 2)
        return GroundFit::Never;
    const LayerStack& stack = surface.stackAt({x, y, 0});
    if (stack.empty())
        return GroundFit::Never;
    const std::string& top = stack.back().name;
    // The sea is open to maps meant for the map's edge, as in the placement test.
    if (top == settings.river || top == settings.road || (!map.atMapEdge && top == settings.seaEntity))
        return GroundFit::Never;
    // A cavern's floor inside a hill: raising or clearing it would wall the cavern up or open it.
    if (stack.size() == 1 && !settings.underground_background.empty() && top == settings.underground_background)
        return GroundFit::Never;
    // Inside hills, bare ground is not good enough: each tile that is not hill wall has to be
    // raised.
    if (race.insideHill)
        return top == settings.hill_wall ? GroundFit::Fits : GroundFit::Changeable;
    // A strewn thing costs nothing and is left standing, because the placement test accepts it
    // too.
    return stack.size() <= 1 || isScatteredEntity(settings, top) ? GroundFit::Fits : GroundFit::Changeable;
}

// The tiles to change for the map with its ring at the top-left; -1 when a tile may not be changed.
int changesNeeded(const ProceduralMapSettings& settings, const RaceSettlement& race, const BuildingMap& map,
                  const LocalMap& surface, int left, int bottom)
{
    int changes = 0;
    // The same ring as in canPlaceBuildingMap: a map of 10 by 8 covers 143 tiles, which is also
    // the highest cost it can have.
    for (int dx = -1; dx <= map.width + 1; ++dx)
        for (int dy = -1; dy <= map.height + 1; ++dy)
            switch (judgeGround(settings, race, map, surface, left + dx, bottom + dy)) {
            case GroundFit::Never:
                return -1;
            case GroundFit::Changeable:
                ++changes;
                break;
            case GroundFit::Fits:
                break;
            }
    return changes;
}

// The tile down to the plain ground; a hill's wall goes with the hill's top above it.
void clearToGround(Manager& manager, const ProceduralMapSettings& settings, const Kelvane::GridPosition& at,
                   int regionIndex)
{
    RegionMap& map = RegionMap::instance();
    LocalMap& surface = *map.levelAt(0);
    // Read before the clearing removes the wall. The stack is not empty here, since judgeGround
    // never calls an empty one changeable.
    const bool hill = !settings.hill_wall.empty() && surface.stackAt(at).back().name == settings.hill_wall;
    clearTileDestroying(manager, surface, at);
    if (const auto ground = makeNamedLayer(manager, settings.background, at, regionIndex))
        surface.pushLayer(*ground, at);
    const Kelvane::GridPosition top{at.x, at.y, 1};
    // Without this the hill's top would stay hanging on level 1 over the cleared ground.
    if (LocalMap* above = map.levelAt(1); hill && above != nullptr && above->isInside(top))
        clearTileDestroying(manager, *above, top);
    surface.changed = true;
}

// Replaces whatever stands on the tile with hill. The plain background goes down first so that the
// hill is raised from bare ground, not from what was there before.
void raiseIntoHill(Manager& manager, const ProceduralMapSettings& settings, const Kelvane::GridPosition& at,
                   int regionIndex)
{
    LocalMap& surface = *RegionMap::instance().levelAt(0);
    clearTileDestroying(manager, surface, at);
    surface.pushLayer(EntityDatabase::instance().makeTileEntry(settings.background), at);
    raiseHillTile(manager, settings, at, surface.width(), regionIndex);
    surface.changed = true;
}

} // namespace

Kelvane::GridPosition makeRoomForSettlement(std::mt19937_64& engine, Manager& manager,
                                            const ProceduralMapSettings& settings, const BuildingMap& map,
                                            const RaceSettlement& race, int regionIndex)
{
    LocalMap* surface = RegionMap::instance().levelAt(0);
    // Both ways of changing a tile lay the background, and raising needs a hill wall, so without
    // these names nothing is touched.
    if (surface == nullptr || settings.background.empty() || (race.insideHill && settings.hill_wall.empty()))
        return Kelvane::noPosition;
    const int side = surface->width();
    const int low = side / 6;
    // Leaves space for the map and its ring: on a side of 240 with a map 20 wide, corners run from
    // 40 to 178 and the ring ends at 199.
    const int high = 5 * side / 6 - map.width - 2;
    const int highY = 5 * side / 6 - map.height - 2;
    // The map is too large for the middle of the level.
    if (high < low || highY < low)
        return Kelvane::noPosition;
    int bestChanges = std::numeric_limits<int>::max();
    Kelvane::GridPosition best = Kelvane::noPosition;
    // Stops early at a spot that needs no change. The first of equally cheap spots is kept.
    for (int attempt = 0; attempt < kRoomTries && bestChanges > 0; ++attempt) {
        const int x = Kelvane::randomInt(engine, low, high);
        const int y = Kelvane::randomInt(engine, low, highY);
        const int changes = changesNeeded(settings, race, map, *surface, x, y);
        if (changes >= 0 && changes < bestChanges) {
            bestChanges = changes;
            best = {x, y, 0};
        }
    }
    if (best == Kelvane::noPosition)
        return Kelvane::noPosition;
    for (int dx = -1; dx <= map.width + 1; ++dx)
        for (int dy = -1; dy <= map.height + 1; ++dy) {
            const Kelvane::GridPosition at{best.x + dx, best.y + dy, 0};
            // Judged again so that tiles which already fit keep what they have.
            if (judgeGround(settings, race, map, *surface, at.x, at.y) != GroundFit::Changeable)
                continue;
            if (race.insideHill)
                raiseIntoHill(manager, settings, at, regionIndex);
            else
                clearToGround(manager, settings, at, regionIndex);
        }
    const BuildingInstance unplaced;
    // The placement test has the last word. A refusal comes after the tiles were changed, and they
    // stay changed.
    if (!canPlaceBuildingMap(settings, race, map, best, side, {}, {}, unplaced))
        return Kelvane::noPosition;
    // The middle of the map on the race's starting level, in the form chooseSettlementAnchor
    // returns.
    return {best.x + map.width / 2, best.y + map.height / 2, race.zLevelStart};
}

bool settlementCentreFits(const std::string& raceId, int biome)
{
    const std::vector<ProceduralMapSettings>& choices = WorldDatabase::instance().getBiomeMapSettings(biome);
    if (choices.empty())
        return false;
    std::mt19937_64 engine(1);
    RaceSettlement race;
    // Called mainly to fill the race settings. It takes the registry's read lock itself, so it
    // runs before the lock below. The fixed seed keeps the answer the same on each call, and the
    // drawn name gives way to the full list of centre maps.
    const std::string centre = centreMapName(engine, raceId, race);
    // One unsuitable choice is enough to refuse the biome.
    for (const ProceduralMapSettings& settings : choices)
        if (settings.background.empty() || (race.insideHill && settings.hill_wall.empty()))
            return false;
    std::vector<std::string> maps{centre};
    BuildingRegistry& registry = BuildingRegistry::instance();
    WorldReadLock guard(registry.lock);
    if (!race.centerId.empty() && raceId != FactionRegistry::instance().playerFactionName) {
        const std::vector<std::string> ofType = registry.findBuildingMapsOfType(race.centerId);
        // Every centre map has to fit, since the layout may draw any of them. With none of the
        // type, the default map stays.
        if (!ofType.empty())
            maps = ofType;
    }
    // Area backgrounds are held to the same size limit as centres.
    if (!race.areaBackgroundId.empty())
        for (const std::string& name : registry.findBuildingMapsOfType(race.areaBackgroundId))
            maps.push_back(name);
    // The room search keeps to the middle two thirds of a level, ring included.
    const int room = 2 * LocalMap::kLevelSide / 3 - 3;
    // For a level side of 240 the limit is 157, one below the 158 that the room search could still
    // take.
    for (const std::string& name : maps) {
        if (!registry.hasBuildingMap(name))
            return false;
        // Measured by its cells, as the layout does for the buildings it places.
        const BuildingMap fitted = fittedToCells(registry.getBuildingMap(name));
        if (fitted.width > room || fitted.height > room)
            return false;
    }
    return true;
}
