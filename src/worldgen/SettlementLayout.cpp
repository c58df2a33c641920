/*
 * Lays a settlement out on its region's levels. An anchor is drawn on the surface and tested
 * against the ground; an area background may then be stamped around it, which moves the anchor, so
 * that step has to come before the centre building. The remaining buildings are tried at growing
 * distances around the anchor, and on further levels where the race grows that way. Placed
 * instances carry their position and footprint, and later tests read these to keep buildings
 * apart. The random engine is passed through all the drawing steps, so the order of draws decides
 * the layout.
 */
#include "worldgen/SettlementLayout.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "Kelvane/log/Logger.h"
#include "Kelvane/util/Random.h"
#include "components/Water.h"
#include "core/maps/RegionMap.h"
#include "data/character/CharacterDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/Manager.h"
#include "data/world/ProceduralMapSettings.h"
#include "worldgen/BuildingStamping.h"
#include "worldgen/LevelMaps.h"

namespace {

// Used when there is no race, for the player's faction, and when the race has no centre type or no
// map of that type.
const char* const kDefaultCentreMap = "Village_Center_0";
// Attempts 0 to 200 draw from the river bands, 201 to 499 from the wide square.
constexpr int kAnchorTries = 500;
// From this attempt on the anchor may stand anywhere but the outer sixth.
constexpr int kWideAnchorFrom = 201;
// Also the farthest an area background can drift from the anchor, since try number i looks i cells
// away.
constexpr int kAreaTries = 100;
// Counted per level: the counter starts again whenever a building moves on to another level.
constexpr int kSettlementBuildingTries = 200;
// Levels beyond this distance from the anchor's are never made for a building.
constexpr int kFarthestLevel = 10;

// Both ends count, so a rectangle at x 10 with width 5 holds x from 10 to 15, six columns. The
// extra column and row keep a gap between neighbouring footprints.
bool insideRect(const BuildingMapRect& rect, int x, int y)
{
    return rect.x() <= x && x <= rect.x() + rect.width && rect.y() <= y && y <= rect.y() + rect.height;
}

// The settlement the region's record names, or 0.
int regionSettlement(int regionIndex)
{
    const RegionMap& map = RegionMap::instance();
    // An index outside the region list counts as a region without a settlement, so callers need no
    // check of their own.
    if (regionIndex < 0 || regionIndex >= static_cast<int>(map.worldRegions.regions.size()))
        return 0;
    return std::max(0, map.worldRegions.regions[static_cast<std::size_t>(regionIndex)].settlementId);
}

// A building of the map's type, registered at the region; 0 when the type names no building.
unsigned registerMapBuilding(const BuildingMap& map, int regionIndex)
{
    // The write lock is taken here and held to the end, so callers take their own registry lock
    // only after this returns.
    BuildingRegistry& registry = BuildingRegistry::instance();
    WorldWriteLock guard(registry.lock);
    try {
        const unsigned id = registry.createBuilding(map.third);
        registry.registerBuilding(id, map.key, regionIndex, {});
        return id;
    } catch (const std::out_of_range&) {
        // The failure is logged and turned into 0, which lets the layout go on with a stamped map
        // that has no building record.
        Kelvane::getLogger("errors.log")
            ->error("Building map {} lays out {}, which is no building", map.key, map.third);
        return 0;
    }
}

// Each coordinate's band for the river letters of the region; false when they have none.
bool anchorBand(std::mt19937_64& engine, const std::string& rivers, int c, int& x, int& y)
{
    // The order of the letters does not matter, but the order of the tests below does: with n, s
    // and w present, the north-south band wins.
    const bool w = rivers.find('w') != std::string::npos;
    const bool e = rivers.find('e') != std::string::npos;
    const bool n = rivers.find('n') != std::string::npos;
    const bool s = rivers.find('s') != std::string::npos;
    int x0 = 0;
    int x1 = 0;
    int y0 = 0;
    int y1 = 0;
    if (rivers.empty()) {
        // For a level 180 wide this is 60 to 120 on both axes, the middle third.
        x0 = c / 3, x1 = 2 * c / 3, y0 = c / 3, y1 = 2 * c / 3;
    } else if (n && s) {
        // A river running north to south splits the middle, so one bank is drawn: for a width of
        // 180, x lies in 60 to 80 or in 102 to 120.
        if (Kelvane::randomBool(engine))
            x0 = c / 3, x1 = 4 * c / 9;
        else
            x0 = 4 * c / 7, x1 = 2 * c / 3;
        y0 = c / 3, y1 = 2 * c / 3;
    } else if (n && w) {
        // Each corner pair takes one quarter of the middle third; for a width of 180, n and w give
        // x 60 to 90 and y 90 to 120.
        x0 = c / 3, x1 = c / 2, y0 = c / 2, y1 = 2 * c / 3;
    } else if (n && e) {
        x0 = c / 2, x1 = 2 * c / 3, y0 = c / 2, y1 = 2 * c / 3;
    } else if (s && w) {
        x0 = c / 3, x1 = c / 2, y0 = c / 3, y1 = c / 2;
    } else if (s && e) {
        x0 = c / 2, x1 = 2 * c / 3, y0 = c / 3, y1 = c / 2;
    } else {
        // Reached for a single letter, or for e and w without n or s. The anchor search then
        // spends the attempt without testing a spot.
        return false;
    }
    x = Kelvane::randomInt(engine, x0, x1);
    y = Kelvane::randomInt(engine, y0, y1);
    return true;
}

// How far up each placed building reaches: the highest level of its map.
std::map<unsigned, int> highestOffsets(const std::map<unsigned, BuildingInstance>& placed)
{
    std::map<unsigned, int> highest;
    BuildingRegistry& registry = BuildingRegistry::instance();
    WorldReadLock guard(registry.lock);
    for (const auto& [id, instance] : placed) {
        // Levels are ordered by height, so the last key is the highest. Each placed id gets an
        // entry, 0 if its map is unknown or empty, because cellFits looks ids up with at() and
        // would throw on a gap.
        const auto found = registry.buildingMaps.find(instance.mapName);
        highest[id] = found != registry.buildingMaps.end() && !found->second.levels.empty()
                          ? found->second.levels.rbegin()->first
                          : 0;
    }
    return highest;
}

// Judges one cell of a map or of its surrounding ring. With an area, buildings are kept apart by
// footprints; without one, what already lies on the cell decides. The lookup in highest happens
// only when there is an area, which is also when canPlaceBuildingMap fills it.
bool cellFits(const ProceduralMapSettings& settings, const RaceSettlement& race, const BuildingMap& map,
              int X, int Y, int z, int side, const BuildingMapRect& area,
              const std::map<unsigned, BuildingInstance>& placed, const std::map<unsigned, int>& highest,
              const BuildingInstance& centre)
{
    // The outermost ring of the level stays free: on a side of 100, cells 1 to 98 pass.
    if (X < 1 || X > side - 2 || Y < 1 || Y > side - 2)
        return false;
    const LocalMap* level = RegionMap::instance().levelAt(z);
    // A level not made yet refuses the cell, which is why placeOneBuilding creates a level before
    // trying it.
    if (level == nullptr || !level->isInside({X, Y, z}) || level->stackAt({X, Y, z}).empty())
        return false;
    const LayerStack& stack = level->stackAt({X, Y, z});
    const std::size_t n = stack.size();
    const std::string& top = stack.back().name;
    // Sea is allowed only for maps that belong at the map's edge; river and road stop every map.
    if (top == settings.river || (!map.atMapEdge && top == settings.seaEntity) || top == settings.road)
        return false;
    const bool hasArea = area.width > 0;
    // More than one layer means something stands on the ground. Strewn things give way, and so
    // does the hill wall for a people inside hills.
    if (!hasArea && z >= 0 && n > 1 && !isScatteredEntity(settings, top) &&
        !(race.insideHill && top == settings.hill_wall))
        return false;
    // Below the surface the solid wall is what gets dug out, so it is the one covering that may be
    // built into.
    if (!hasArea && z < 0 && n > 1 && top != settings.underground_wall)
        return false;
    if (hasArea && !map.outsideArea) {
        if (!insideRect(area, X, Y))
            return false;
        // The centre is passed apart from the other instances and needs its own test; it blocks
        // the level it stands on.
        if (centre.position.z == z && insideRect(centre.footprint, X, Y))
            return false;
        for (const auto& [id, other] : placed) {
            // The area background would cover every cell in question, and a footprint without
            // width belongs to a building not placed yet.
            if (other.definitionId == race.areaBackgroundId || other.footprint.width <= 0)
                continue;
            const int low = other.position.z;
            // A building based at level 0 whose map reaches level 2 blocks its footprint on levels
            // 0, 1 and 2.
            if (z >= low && z <= low + highest.at(id) && insideRect(other.footprint, X, Y))
                return false;
        }
    }
    // On the surface such a people builds into the hill itself, so open ground is refused even
    // where it is empty.
    if (z == 0 && race.insideHill && !map.outsideArea && top != settings.hill_wall)
        return false;
    if (map.outsideArea) {
        // Maps meant for outside the area stand on the surface or above, off the hill wall and
        // clear of the area's rectangle.
        if (z < 0 || (race.insideHill && top == settings.hill_wall) || (hasArea && insideRect(area, X, Y)))
            return false;
    }
    return true;
}

// Writes the id into the settlement's faction record, as its centre or its side building. A region
// without a settlement or a building id of 0 leaves the record as it was.
void noteSettlementBuilding(int regionIndex, unsigned buildingId, bool centre)
{
    const int settlement = regionSettlement(regionIndex);
    if (settlement == 0 || buildingId == 0)
        return;
    FactionRegistry& factions = FactionRegistry::instance();
    WorldWriteLock guard(factions.lock);
    Faction& record = factions.getSettlement(settlement);
    (centre ? record.centreBuilding : record.sideBuilding) = buildingId;
}

// One building's tries around the anchor; the instance takes its place when one is found.
void placeOneBuilding(std::mt19937_64& engine, Manager& manager, const ProceduralMapSettings& settings,
                      std::map<unsigned, BuildingInstance>& instances, unsigned id, const BuildingMap& map,
                      const BuildingMap& centreMap, const Kelvane::GridPosition& anchor,
                      BuildingInstance& centre, int regionIndex, const RaceSettlement& race,
                      const BuildingInstance& area, int side)
{
    BuildingInstance& instance = instances.at(id);
    // The search starts one centre-size away from the anchor, and at least 3 cells away for tiny
    // centres.
    const int reach = std::max({3, centreMap.width, centreMap.height});
    int offset = 0;
    for (int i = 0; i <= kSettlementBuildingTries; ++i) {
        const int px = Kelvane::randomInt(engine, 0, side - 1);
        const int py = Kelvane::randomInt(engine, 0, side - 1);
        // The random point only gives a direction; the anchor itself gives none and would make the
        // length 0 in the division below.
        if (px == anchor.x && py == anchor.y)
            continue;
        const double length = std::hypot(px - anchor.x, py - anchor.y);
        const double dx = (px - anchor.x) / length;
        const double dy = (py - anchor.y) / length;
        // On the first level the distance starts at the reach: with a reach of 10, try 0 looks 10
        // cells out and try 10 looks 20. On later levels it starts near the anchor, where no
        // centre-size gap is needed, and grows by a quarter cell per try.
        const double r = offset == 0 ? (i * 0.1 + 1.0) * reach : i * 0.25;
        // The offset is taken from the centre map's corner, not from the anchor. A level already
        // set on the instance is kept, otherwise the level follows the offset.
        Kelvane::GridPosition at{anchor.x + static_cast<int>(dx * r) - centreMap.width / 2,
                                 anchor.y + static_cast<int>(dy * r) - centreMap.height / 2,
                                 instance.position.z != Kelvane::noPosition.z ? instance.position.z
                                                                              : anchor.z + offset};
        // The rotation picks the edge and fixes one coordinate, the other stays as drawn. On a
        // side of 100 a map 10 wide gets x 87, so its ring ends at 98, the last column cellFits
        // accepts; 2 does the same at the low edge.
        if (map.atMapEdge) {
            switch (instance.rotation) {
            case 0:
                at.x = side - map.width - 3;
                break;
            case 1:
                at.y = 2;
                break;
            case 2:
                at.x = 2;
                break;
            case 3:
                at.y = side - map.height - 3;
                break;
            default:
                break;
            }
        }
        // The test comes first so that nothing is stamped on ground that was refused. A failed
        // stamp counts as a failed try.
        if (canPlaceBuildingMap(settings, race, map, at, side, area.footprint, instances, centre) &&
            stampBuildingMap(manager, settings, side, at, map, regionIndex, race, id)) {
            layBuildingRoad(manager, settings, anchor, at, map, regionIndex, settings.road, race, id);
            instance.position = at;
            // Set as soon as the map stands: the next building's test reads this footprint from
            // the same instances.
            instance.footprint = BuildingMapRect(at.x, at.y, map.width, map.height);
            return;
        }
        // With a reach of 15 and a radius of 30, try 11 is the first too far out, at 31.5 cells.
        const bool tooFar = race.maxRadius > 0 && static_cast<int>(r) > race.maxRadius && !map.outsideArea;
        // Without level growth all tries stay on one level. Otherwise the building moves on once
        // it is too far out or after every hundredth try.
        if (race.zLevelGrowth == 0 || !(tooFar || (i > 0 && i % 100 == 0)))
            continue;
        // The growth has a fixed sign, so levels go steadily up or down. Since the counter is set
        // back below, the limit on the offset is what ends the loop: with a growth of -1, ten
        // levels are tried and -11 gives up.
        offset += race.zLevelGrowth;
        // Given up before a level is made that nothing would use.
        if (std::abs(offset) > kFarthestLevel)
            return;
        if (RegionMap::instance().levelAt(anchor.z + offset) == nullptr)
            createLevelMap(manager, settings, anchor.z + offset, regionIndex);
        i = 0;
    }
}

} // namespace

bool isScatteredEntity(const ProceduralMapSettings& settings, const std::string& name)
{
    // The name must equal an entry's index exactly.
    return std::any_of(settings.entities.begin(), settings.entities.end(),
                       [&](const MapEntityDensity& entry) { return entry.index == name; });
}

BuildingMap fittedToCells(BuildingMap map)
{
    int columns = 0;
    int rows = 0;
    // The outer list of a grid holds columns. The largest extent over all levels is taken, so
    // uneven columns or levels still lie within the size; a map without levels becomes 0 by 0.
    for (const auto& [z, grid] : map.levels) {
        columns = std::max(columns, static_cast<int>(grid.size()));
        for (const auto& column : grid)
            rows = std::max(rows, static_cast<int>(column.size()));
    }
    map.width = columns;
    map.height = rows;
    return map;
}

std::string centreMapName(std::mt19937_64& engine, const std::string& raceId, RaceSettlement& race)
{
    std::string result = kDefaultCentreMap;
    // Returns before the race settings are touched, so the caller's own values stay in force.
    if (raceId.empty() || raceId == FactionRegistry::instance().playerFactionName)
        return result;
    race = CharacterDatabase::instance().getRaceById(raceId).settlement;
    if (race.centerId.empty())
        return result;
    BuildingRegistry& registry = BuildingRegistry::instance();
    WorldReadLock guard(registry.lock);
    const std::vector<std::string> maps = registry.findBuildingMapsOfType(race.centerId);
    // The check for an empty list also protects the size minus one, which would wrap around. The
    // engine advances only here.
    if (!maps.empty())
        result = maps[static_cast<std::size_t>(Kelvane::randomUpTo(engine, maps.size() - 1))];
    return result;
}

bool canPlaceBuildingMap(const ProceduralMapSettings& settings, const RaceSettlement& race,
                         const BuildingMap& map, const Kelvane::GridPosition& topLeft, int side,
                         const BuildingMapRect& area, const std::map<unsigned, BuildingInstance>& placed,
                         const BuildingInstance& centre)
{
    // Gathered once for all cells, so the registry lock is taken once per test instead of once per
    // cell.
    const std::map<unsigned, int> highest =
        area.width > 0 ? highestOffsets(placed) : std::map<unsigned, int>{};
    // The ring adds one cell before the map and reaches one past its inclusive edge: a map of 10
    // by 8 has 13 by 11 cells tested.
    for (int dx = -1; dx <= map.width + 1; ++dx)
        for (int dy = -1; dy <= map.height + 1; ++dy)
            if (!cellFits(settings, race, map, topLeft.x + dx, topLeft.y + dy, topLeft.z, side, area, placed,
                          highest, centre))
                return false;
    return true;
}

Kelvane::GridPosition chooseSettlementAnchor(std::mt19937_64& engine, const ProceduralMapSettings& settings,
                                             const std::string& riverEdges, const BuildingMap& map,
                                             const RaceSettlement& race)
{
    const LocalMap* ground = RegionMap::instance().levelAt(0);
    // Without a surface level the fallback width only keeps the draws valid; every test then fails
    // and no anchor is found.
    const int c = ground != nullptr ? ground->width() : LocalMap::kLevelSide;
    const BuildingInstance unplaced;
    for (int attempt = 0; attempt < kAnchorTries; ++attempt) {
        int x = 0;
        int y = 0;
        if (attempt >= kWideAnchorFrom) {
            // On a side of 240 the corner lies between 40 and 200. The rivers are no longer
            // considered here beyond what the cell test refuses.
            x = Kelvane::randomInt(engine, c / 6, 5 * c / 6);
            y = Kelvane::randomInt(engine, c / 6, 5 * c / 6);
        } else if (!anchorBand(engine, riverEdges, c, x, y)) {
            continue;
        }
        // The draw is the map's corner and the result its middle: corner 60, 70 with a map of 9 by
        // 6 gives 64, 73. The test runs on the surface, while the anchor takes the race's starting
        // level.
        if (canPlaceBuildingMap(settings, race, map, {x, y, 0}, c, {}, {}, unplaced))
            return {x + map.width / 2, y + map.height / 2, race.zLevelStart};
    }
    return Kelvane::noPosition;
}

bool fitsAreaBackground(Manager& manager, const BuildingInstance& instance, const Kelvane::GridPosition& at,
                        const ProceduralMapSettings& settings)
{
    const LocalMap* level = RegionMap::instance().levelAt(at.z);
    if (level == nullptr)
        return false;
    const BuildingMapRect& rect = instance.footprint;
    // Both ends are included, as in insideRect. Anything but road and water is accepted, so hills
    // and growth do not stop an area.
    for (int x = rect.x(); x <= rect.x() + rect.width; ++x)
        for (int y = rect.y(); y <= rect.y() + rect.height; ++y) {
            if (!level->isInside({x, y, at.z}) || level->stackAt({x, y, at.z}).empty())
                return false;
            // An entity id of 0 means the layer has no entity, so the water lookup is left out.
            const TileLayer& top = level->stackAt({x, y, at.z}).back();
            if (top.name == settings.road || (top.entityId != 0 && manager.has<Water>(top.entityId)))
                return false;
        }
    return true;
}

void placeAreaBackground(std::mt19937_64& engine, Manager& manager, const ProceduralMapSettings& settings,
                         const BuildingMap& areaMap, BuildingInstance& area, Kelvane::GridPosition& anchor,
                         int regionIndex, int side, const RaceSettlement& race)
{
    if (anchor == Kelvane::noPosition)
        return;
    const Kelvane::GridPosition start{anchor.x - areaMap.width / 2, anchor.y - areaMap.height / 2, anchor.z};
    // Stays the choice if no try fits: the area is then stamped around the anchor anyway.
    Kelvane::GridPosition chosen = start;
    for (int i = 0; i <= kAreaTries; ++i) {
        const int px = Kelvane::randomInt(engine, 0, side - 1);
        const int py = Kelvane::randomInt(engine, 0, side - 1);
        if (px == anchor.x && py == anchor.y)
            continue;
        const double length = std::hypot(px - anchor.x, py - anchor.y);
        // Try 0 is the centred spot itself; try 40 looks up to 40 cells away in a random
        // direction.
        const Kelvane::GridPosition at{start.x + static_cast<int>((px - anchor.x) / length * i),
                                       start.y + static_cast<int>((py - anchor.y) / length * i), anchor.z};
        BuildingInstance trial = area;
        trial.position = at;
        trial.footprint = BuildingMapRect(at.x, at.y, areaMap.width, areaMap.height);
        if (fitsAreaBackground(manager, trial, at, settings)) {
            chosen = at;
            break;
        }
    }
    // Stamped before the building is registered, hence with id 0.
    stampBuildingMap(manager, settings, side, chosen, areaMap, regionIndex, race, 0);
    const unsigned id = registerMapBuilding(areaMap, regionIndex);
    if (id != 0) {
        BuildingRegistry& registry = BuildingRegistry::instance();
        WorldWriteLock guard(registry.lock);
        // The registry's fresh record replaces the caller's, is given its place, and is merged
        // back so that both agree.
        area = registry.instances.at(id);
        area.position = chosen;
        area.footprint = BuildingMapRect(chosen.x, chosen.y, areaMap.width, areaMap.height);
        registry.mergeBuildings({{id, area}});
    } else {
        // Without a record the caller's instance still gets its place, because later tests need
        // the area's footprint.
        area.mapName = areaMap.key;
        area.position = chosen;
        area.footprint = BuildingMapRect(chosen.x, chosen.y, areaMap.width, areaMap.height);
    }
    // The centre and the other buildings are placed relative to this, so they follow the area if
    // it drifted. The level is unchanged.
    anchor = {chosen.x + areaMap.width / 2, chosen.y + areaMap.height / 2, anchor.z};
    noteSettlementBuilding(regionIndex, id, false);
}

void placeCentreBuilding(Manager& manager, const ProceduralMapSettings& settings,
                         const BuildingMap& centreMap, BuildingInstance& centre,
                         const Kelvane::GridPosition& anchor, int regionIndex, int side,
                         const RaceSettlement& race)
{
    if (anchor == Kelvane::noPosition)
        return;
    // Undoes the halving by which the anchor was made, so the map lands on the tested corner.
    // There is no test here.
    const Kelvane::GridPosition at{anchor.x - centreMap.width / 2, anchor.y - centreMap.height / 2, anchor.z};
    stampBuildingMap(manager, settings, side, at, centreMap, regionIndex, race, 0);
    // A centre map that names no building type is stamped as plain scenery and gets no registry
    // entry.
    if (!centreMap.third.empty()) {
        centre.id = registerMapBuilding(centreMap, regionIndex);
        noteSettlementBuilding(regionIndex, centre.id, true);
    }
    centre.position = at;
    // The cell test reads this position and footprint to keep other buildings off the centre.
    centre.footprint = BuildingMapRect(at.x, at.y, centreMap.width, centreMap.height);
    centre.definitionId = centreMap.third;
    centre.region = regionIndex;
    centre.mapName = centreMap.key;
}

void placeSettlementBuildings(std::mt19937_64& engine, Manager& manager,
                              const ProceduralMapSettings& settings,
                              std::map<unsigned, BuildingInstance>& instances, const BuildingMap& centreMap,
                              const Kelvane::GridPosition& anchor, BuildingInstance& centre, int regionIndex,
                              const RaceSettlement& race, BuildingInstance& area, const std::string& seaEdges)
{
    if (anchor == Kelvane::noPosition)
        return;
    const LocalMap* ground = RegionMap::instance().levelAt(0);
    const int side = ground != nullptr ? ground->width() : LocalMap::kLevelSide;
    for (auto& [id, instance] : instances) {
        // An instance with either coordinate set is already placed. A level alone does not count:
        // it is kept as the level to build on.
        if (instance.position.x != Kelvane::noPosition.x || instance.position.y != Kelvane::noPosition.y)
            continue;
        BuildingMap map;
        try {
            BuildingRegistry& registry = BuildingRegistry::instance();
            // Held only for the lookup, since the placing below takes the registry lock again.
            WorldReadLock guard(registry.lock);
            map = fittedToCells(registry.orientedBuildingMap(instance.mapName, instance, seaEdges, engine));
        } catch (const std::out_of_range&) {
            Kelvane::getLogger("errors.log")
                ->error("Building {} has no building map {}", id, instance.mapName);
            // One building without a map is logged and passed over, the rest are still placed.
            continue;
        }
        placeOneBuilding(engine, manager, settings, instances, id, map, centreMap, anchor, centre,
                         regionIndex, race, area, side);
    }
}

std::map<unsigned, BuildingInstance> makeRaceBuildingSet(std::mt19937_64& engine, const std::string& raceId)
{
    std::vector<std::string> maps;
    if (raceId.empty())
        return {};
    {
        BuildingRegistry& registry = BuildingRegistry::instance();
        WorldReadLock guard(registry.lock);
        for (const auto& [key, map] : registry.buildingMaps) {
            const auto definition = registry.definitions.find(map.third);
            // Maps whose type has no definition are left out along with those of other races.
            if (definition != registry.definitions.end() && definition->second.race == raceId)
                maps.push_back(key);
        }
    }
    std::map<unsigned, BuildingInstance> set;
    if (maps.empty())
        return set;
    // Ids start at 1 because 0 stands for no building. Each round shuffles and takes the first
    // map, so the same map can come up many times.
    for (unsigned id = 1; id <= 100; ++id) {
        Kelvane::shuffleList(engine, maps);
        BuildingInstance& instance = set[id];
        instance.mapName = maps.front();
    }
    return set;
}
