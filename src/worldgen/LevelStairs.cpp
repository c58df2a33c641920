/*
 * Joins neighbouring levels of a region by stairs, each pair being a level z and the one above it.
 * Both linking functions take the span of levels from the building instances, ask linkCandidates
 * for usable cells on each z, and log the pair and move on when there are none. A settlement then
 * tries as many random cells as its race allows through placeLevelStairs, while a location hands
 * one random cell to placeCavernStairs. The levels are looked up by position, so they must be made
 * and filled before linking starts.
 */
#include "worldgen/LevelStairs.h"

#include <algorithm>
#include <array>

#include "Kelvane/log/Logger.h"
#include "Kelvane/util/Random.h"
#include "components/Openable.h"
#include "core/maps/RegionMap.h"
#include "data/character/RaceSettlement.h"
#include "data/entities/EntityDatabase.h"
#include "data/locations/SpecialLocation.h"
#include "data/manager/Manager.h"
#include "data/world/ProceduralMapSettings.h"
#include "worldgen/AreaConnection.h"
#include "worldgen/BuildingStamping.h"
#include "worldgen/GenerationTiles.h"
#include "worldgen/HillsAndCaverns.h"

namespace {

// Levels below this one are never joined, whatever a building claims.
constexpr int kDeepestLinkedLevel = -20;

constexpr std::array<std::pair<int, int>, 4> kStairSides{{{-1, 0}, {0, -1}, {0, 1}, {1, 0}}};

bool inList(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Null means that no level holds the position; otherwise the pointer borrows the level's own stack
// and must not outlive that level.
const LayerStack* stackOf(const Kelvane::GridPosition& position)
{
    const LocalMap* level = levelWithTile(position);
    return level != nullptr ? &level->stackAt(position) : nullptr;
}

// Wants a plain layer (entityId 0) on top of both the cell and the one above it. An empty stack
// fails too, as there would be no floor for the stairs.
bool openCell(Manager& manager, const Kelvane::GridPosition& cell)
{
    const LayerStack* lower = stackOf(cell);
    const LayerStack* upper = stackOf({cell.x, cell.y, cell.z + 1});
    if (lower == nullptr || upper == nullptr || lower->empty() || upper->empty())
        return false;
    if (lower->back().entityId != 0 || upper->back().entityId != 0)
        return false;
    // All four sides must exist, so a cell with no level beside it is refused. A door or other
    // Openable on top of a side also refuses the cell, which keeps stairs out of doorways.
    for (const auto& [dx, dy] : kStairSides) {
        const LayerStack* side = stackOf({cell.x + dx, cell.y + dy, cell.z});
        if (side == nullptr)
            return false;
        if (!side->empty() && side->back().entityId != 0 && manager.has<Openable>(side->back().entityId))
            return false;
    }
    return true;
}

// Exactly one of the two levels may be filled: either a carvable top over at least one more layer
// below and a single layer above, or the reverse. With rock carvable, [ground, rock] under
// [ground] passes, while [ground, rock] under [ground, rock] does not.
bool carvableCell(const Kelvane::GridPosition& cell, const std::vector<std::string>& carvables)
{
    const LayerStack* lower = stackOf(cell);
    if (lower == nullptr)
        return false;
    const LayerStack* above = stackOf({cell.x, cell.y, cell.z + 1});
    // A missing upper level counts as 0 layers, which fails both tests; the second one thus
    // reaches above->back() only when the pointer is set.
    const std::size_t upperCount = above != nullptr ? above->size() : 0;
    if (lower->size() >= 2 && inList(carvables, lower->back().name) && upperCount == 1)
        return true;
    return lower->size() == 1 && upperCount >= 2 && inList(carvables, above->back().name);
}

// Off with the tile's blocking layers: a blocking plain layer takes the plain ground with it.
void clearBlocking(Manager& manager, const Kelvane::GridPosition& position)
{
    LocalMap* level = levelWithTile(position);
    if (level == nullptr)
        return;
    const LayerStack& stack = level->stackAt(position);
    // Worked out before the call below, which changes the very stack scanned here.
    const bool plainBlocks = std::any_of(
        stack.begin(), stack.end(), [](const TileLayer& l) { return l.entityId == 0 && l.blocksMovement; });
    clearTileKeepingLiving(manager, *level, position, plainBlocks, [](const TileLayer& layer) {
        return layer.entityId != 0 && !layer.blocksMovement;
    });
}

void logUnlinkedLevels(int z)
{
    Kelvane::getLogger("errors.log")
        ->error(
            "Unable to connect z-level {} with z-level {} due to lack of potential tiles for connection. "
            "Verify there is enough room without anything other than walkable tiles to connect both areas, "
            "and that the walls of your area background are added to carvables.",
            z, z + 1);
}

// Both bounds start at 0, so the surface is part of the span even when no building stands on it.
// Instances at z -2 and 1 give {-2, 1}, and the callers' loops then join -2, -1 and 0 to the level
// above each. An instance below `deepest` does not lower the first bound.
std::pair<int, int> instanceLevels(const std::map<unsigned, BuildingInstance>& instances, int deepest)
{
    int lo = 0;
    int hi = 0;
    for (const auto& [id, instance] : instances) {
        if (instance.position.z >= deepest)
            lo = std::min(lo, instance.position.z);
        hi = std::max(hi, instance.position.z);
    }
    return {lo, hi};
}

} // namespace

std::vector<Kelvane::GridPosition> linkCandidates(Manager& manager, const LocationRect& area, int z,
                                                  const std::vector<std::string>& carvables)
{
    std::vector<Kelvane::GridPosition> found;
    // Open cells come first; carvable ones are looked for only when the whole area has no open
    // cell, so the two kinds are never mixed in one result.
    for (bool second : {false, true}) {
        for (int x = area.x0; x < area.x1; ++x)
            for (int y = area.y0; y < area.y1; ++y)
                if (second ? carvableCell({x, y, z}, carvables) : openCell(manager, {x, y, z}))
                    found.push_back({x, y, z});
        if (!found.empty())
            break;
    }
    return found;
}

// The checks come before the first change, so a refusal leaves both levels as they were.
// linkCandidates does not look for river or sea, so a candidate can still be refused here.
bool placeLevelStairs(Manager& manager, const RaceSettlement& race, const ProceduralMapSettings& settings,
                      int regionIndex, const Kelvane::GridPosition& position)
{
    if (race.stairsUp.empty() || race.stairsDown.empty())
        return false;
    LocalMap* lower = levelWithTile(position);
    const Kelvane::GridPosition above{position.x, position.y, position.z + 1};
    LocalMap* upper = levelWithTile(above);
    if (lower == nullptr || lower->stackAt(position).empty() || lower->stackAt(position).back().entityId != 0)
        return false;
    // A missing level or an empty stack above is no obstacle; only an entity, river or sea on top
    // is.
    if (upper != nullptr && !upper->stackAt(above).empty()) {
        const TileLayer& top = upper->stackAt(above).back();
        if (top.entityId != 0 || top.name == settings.river || top.name == settings.seaEntity)
            return false;
    }
    RegionMap& map = RegionMap::instance();
    EntityDatabase& entities = EntityDatabase::instance();
    if (map.isBlocked(manager, position, false, false))
        clearBlocking(manager, position);
    // An id of 0 means that no entity was made, and then no layer is pushed.
    if (const int up = entities.createEntity(race.stairsUp, position, manager, 0, regionIndex))
        lower->pushLayer(makeTileEntry(manager, up), position);
    // With no level above, the stairs up stand alone and the call still counts as a success.
    if (upper == nullptr)
        return true;
    if (!upper->canEnter(manager, above, false, false))
        clearBlocking(manager, above);
    if (const int down = entities.createEntity(race.stairsDown, above, manager, 0, regionIndex))
        upper->pushLayer(makeTileEntry(manager, down), above);
    return true;
}

void linkSettlementLevels(std::mt19937_64& engine, Manager& manager, const ProceduralMapSettings& settings,
                          const RaceSettlement& race, int regionIndex,
                          const std::map<unsigned, BuildingInstance>& instances,
                          const BuildingMapRect& areaRect, const BuildingMapRect& centreRect)
{
    LocationRect area{
        areaRect.x(),   areaRect.y(),   areaRect.x() + areaRect.width, areaRect.y() + areaRect.height,
        areaRect.width, areaRect.height};
    const int m = race.maxRadius;
    // Without an area footprint the search covers the centre's footprint widened by maxRadius in
    // total, about half on each side. A centre at x 80, 10 wide, with a radius of 20 gives x0 =
    // 70, a width of 30 and x1 = 100.
    if (area.width == 0 && m > 0) {
        area.x0 = centreRect.x() - m / 2;
        area.y0 = centreRect.y() - m / 2;
        area.width = centreRect.width + m;
        area.height = centreRect.height + m;
        area.x1 = area.x0 + area.width;
        area.y1 = area.y0 + area.height;
    }
    if (instances.empty())
        return;
    const auto [lo, hi] = instanceLevels(instances, kDeepestLinkedLevel);
    for (int z = lo; z < hi; ++z) {
        std::vector<Kelvane::GridPosition> candidates = linkCandidates(manager, area, z, race.carvables);
        if (candidates.empty()) {
            logUnlinkedLevels(z);
            continue;
        }
        // A refused cell uses up a try as well, since the result is not looked at. Popping the
        // cell keeps it from being drawn twice.
        for (int tried = 0; tried < race.stairs && !candidates.empty(); ++tried) {
            Kelvane::shuffleList(engine, candidates);
            placeLevelStairs(manager, race, settings, regionIndex, candidates.back());
            candidates.pop_back();
        }
    }
}

void linkLocationLevels(std::mt19937_64& engine, Manager& manager, const ProceduralMapSettings& settings,
                        const SpecialLocation& location, int regionIndex,
                        const std::map<unsigned, BuildingInstance>& instances, const LocationRect& rect)
{
    // An instance still at noPosition falls just under this limit, so it cannot drag the lower
    // bound down.
    const auto [lo, hi] = instanceLevels(instances, Kelvane::noPosition.z + 1);
    const std::vector<std::string>& carvables = location.algorithm.carvables;
    for (int z = lo; z < hi; ++z) {
        const std::vector<Kelvane::GridPosition> candidates = linkCandidates(manager, rect, z, carvables);
        if (candidates.empty()) {
            logUnlinkedLevels(z);
            continue;
        }
        // Relies on the check for an empty list above: size() - 1 on an empty vector would wrap
        // round to a huge number.
        const auto pick = static_cast<std::size_t>(Kelvane::randomUpTo(engine, candidates.size() - 1));
        placeCavernStairs(manager, location, settings, candidates[pick], false, regionIndex);
        // Runs after the stairs are placed, and for the lower level of the pair only.
        connectLevelAreas(engine, manager, settings, z, regionIndex, carvables, {}, true);
    }
}
