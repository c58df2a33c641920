/*
 * Measures, checks and registers the rectangular building areas of a settlement. A dragged pair of
 * corners becomes an AreaRect; countArea gathers what lies in it for the component types the
 * definition asks about, and isAreaValid weighs those counts together with the overlap result.
 * markBuildingArea does not repeat that check: it writes the area to the building registry and
 * links it to the settlement or its company. The right and bottom bounds of a rectangle are
 * exclusive throughout.
 */
#include "systems/building/BuildingAreas.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "core/maps/RegionMap.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/WorldLocks.h"
#include "data/manager/Manager.h"

namespace {

// The settlement's building whose id its centre field names.
const std::string kCentreBuildingType = "40";

// `last` is the last cell itself, not one past it. The start is tested first, so it wins if both
// ends fall on the same cell.
int stripCell(int at, int first, int last, int start, int middle, int end)
{
    if (at == first)
        return start;
    return at == last ? end : middle;
}

} // namespace

// The added 1 counts both end tiles: corners (5, 2) and (3, 2) give left 3, width 3 and height 1.
// The z of the corners is ignored.
AreaRect rectBetween(const Kelvane::GridPosition& a, const Kelvane::GridPosition& b)
{
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    return {left, top, std::abs(a.x - b.x) + 1, std::abs(a.y - b.y) + 1};
}

// Single-tile widths and heights are handled first, because there a tile lies on two opposite
// edges at once and the tests below would pick just one. In a 3 by 3 area at (2, 2), tile (4, 3)
// is in the last column but neither the first nor the last row, so it shows cell 11.
int borderCell(int x, int y, const AreaRect& area)
{
    const int lastRow = area.bottom() - 1;
    const int lastColumn = area.right() - 1;
    if (area.width == 1)
        return area.height == 1 ? 36 : stripCell(y, area.top, lastRow, 38, 27, 37);
    if (area.height == 1)
        return stripCell(x, area.left, lastColumn, 40, 22, 39);
    if (x == area.left)
        return stripCell(y, area.top, lastRow, 3, 9, 15);
    if (x == lastColumn)
        return stripCell(y, area.top, lastRow, 5, 11, 17);
    return stripCell(y, area.top, lastRow, 4, 10, 16);
}

AreaCounts countArea(Manager& manager, const AreaRect& area, int z, const std::set<int>& componentTypes)
{
    AreaCounts counts;
    const RegionMap& map = RegionMap::instance();
    for (int x = area.left; x < area.right(); ++x)
        for (int y = area.top; y < area.bottom(); ++y) {
            const Kelvane::GridPosition at{x, y, z};
            // Tiles off the map are skipped, so an area reaching past the edge counts only its
            // part inside.
            if (!map.isInBounds(at))
                continue;
            for (const TileLayer& layer : map.tileAt(at)) {
                ++counts.layers[layer.name];
                for (int type : componentTypes)
                    if (layer.entityId != 0 && manager.hasComponent(layer.entityId, type))
                        ++counts.components[type];
            }
        }
    return counts;
}

std::set<int> requiredComponentTypes(const BuildingDefinition& building)
{
    std::set<int> types;
    for (const BuildingRequirement& group : building.requirements)
        if (group.component != 0)
            types.insert(group.component);
    return types;
}

bool areaOverlaps(int region, const AreaRect& area, int z, unsigned except)
{
    BuildingRegistry& buildings = BuildingRegistry::instance();
    WorldReadLock guard(buildings.lock);
    for (const auto& [id, placed] : buildings.getBuildingsAt(region)) {
        if (id == except || placed.position.z != z)
            continue;
        const AreaRect other{placed.footprint.x(), placed.footprint.y(), placed.footprint.width,
                             placed.footprint.height};
        // Both ranges must cross, and the strict comparisons let areas touch: one with right 3 and
        // another with left 3 share no tile.
        if (other.left < area.right() && area.left < other.right() && other.top < area.bottom() &&
            area.top < other.bottom())
            return true;
    }
    return false;
}

// Named layers and entities with the component add up towards the same group, so one of each meets
// a count of 2. Groups are tested independently, so one object can serve several of them. A
// building without requirements needs only the space: 3 by 2 tiles fail a minArea of 8.
bool isAreaValid(const BuildingDefinition& building, const AreaRect& area, bool insideLevel, const AreaCounts& counts,
                 bool overlaps)
{
    if (!insideLevel || overlaps || area.width * area.height < building.minArea)
        return false;
    for (const BuildingRequirement& group : building.requirements) {
        int count = 0;
        for (const std::string& name : group.entities)
            if (auto found = counts.layers.find(name); found != counts.layers.end())
                count += found->second;
        if (group.component != 0)
            if (auto found = counts.components.find(group.component); found != counts.components.end())
                count += found->second;
        if (count < group.count)
            return false;
    }
    return true;
}

unsigned markBuildingArea(const AreaOrder& order)
{
    CompanyRegistry& companies = CompanyRegistry::instance();
    FactionRegistry& factions = FactionRegistry::instance();
    BuildingRegistry& buildings = BuildingRegistry::instance();
    // In rank order, so no history task that takes them too can wait on us while we wait on it.
    WorldWriteLock companyGuard(companies.lock);
    WorldWriteLock factionGuard(factions.lock);
    WorldWriteLock buildingGuard(buildings.lock);

    unsigned id = order.existing;
    // Both refusals come before the first write, so a result of 0 leaves the registries as they
    // were. A resize needs the building's record as well as its placed instance.
    if (id != 0 && (!buildings.buildings.contains(id) || !buildings.instances.contains(id)))
        return 0;
    if (id == 0) {
        if (!buildings.definitions.contains(order.definitionId))
            return 0;
        id = buildings.createBuilding(order.definitionId);
    }
    const BuildingDefinition& record = buildings.buildings.at(id);
    // A fresh instance holding only the type, id and place is merged under the id, for a new area
    // and a resize alike.
    BuildingInstance placed;
    placed.definitionId = record.id;
    placed.id = id;
    placed.region = order.region;
    placed.position = {order.area.left, order.area.top, order.z};
    placed.footprint = BuildingMapRect(order.area.left, order.area.top, order.area.width, order.area.height);
    buildings.mergeBuildings({{id, placed}});

    // Without a settlement the building is registered but linked to nothing.
    if (order.settlementId <= 0)
        return id;
    Faction& settlement = factions.getSettlement(order.settlementId);
    if (record.id == kCentreBuildingType)
        settlement.centreBuilding = id;
    // A building that is not military belongs to the settlement itself and is entered just once,
    // when it is new.
    if (!record.kinds.contains(static_cast<int>(BuildingKind::Military))) {
        if (order.existing == 0)
            settlement.buildings.insert(id);
        return id;
    }
    // A military building goes to the settlement's company, which is made below if there is none
    // yet. A resize takes this way too.
    if (companies.hasCompanyOfSettlement(order.settlementId)) {
        companies.findCompanyOfSettlement(order.settlementId).buildings.insert(id);
        return id;
    }
    Company& company = companies.createCompany(order.companyPrefix + settlement.name);
    company.kind = 2;
    company.leader = settlement.leader;
    company.settlementId = settlement.id;
    company.stateId = settlement.parentId;
    // The new company starts with one member, the first in the settlement's list, or with none if
    // the settlement is empty.
    if (!settlement.members.empty())
        company.members.insert(*settlement.members.begin());
    company.buildings.insert(id);
    return id;
}
