/*
 * Looks up where a building stands and turns its footprint into bounds and then into a list of
 * tiles. It also keeps one set of scan counters for the whole program.
 */
#include "ai/WorkBuildings.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>

#include "data/history/BuildingRegistry.h"

std::optional<BuildingPlace> placeOfBuilding(std::uint32_t buildingId)
{
    BuildingRegistry& registry = BuildingRegistry::instance();
    std::shared_lock guard(registry.lock);
    const auto found = registry.instances.find(buildingId);
    if (found == registry.instances.end())
        return std::nullopt;
    const BuildingInstance& placed = found->second;
    // Copies the values while the lock is held, so the caller can use them after it is released.
    return BuildingPlace{placed.region, placed.position, placed.footprint};
}

TileBounds tileBounds(const BuildingMapRect& area)
{
    // Starts from a real corner: starting from zeros would stretch a footprint at 5 to 9 down to
    // 0.
    TileBounds bounds{area.corners[0].x, area.corners[0].x, area.corners[0].y, area.corners[0].y};
    // A turned or mirrored building lists its corners in another order.
    for (const glm::ivec2& corner : area.corners) {
        bounds.left = std::min(bounds.left, corner.x), bounds.right = std::max(bounds.right, corner.x);
        bounds.bottom = std::min(bounds.bottom, corner.y), bounds.top = std::max(bounds.top, corner.y);
    }
    return bounds;
}

std::vector<Kelvane::GridPosition> buildingTiles(const BuildingMapRect& area, int z)
{
    const TileBounds bounds = tileBounds(area);
    std::vector<Kelvane::GridPosition> tiles;
    // Widened before subtracting so that large spans do not overflow int; columns 2 to 5 give 5 -
    // 2 + 1 = 4.
    tiles.reserve(static_cast<std::size_t>((static_cast<long long>(bounds.right) - bounds.left + 1) *
                                           (static_cast<long long>(bounds.top) - bounds.bottom + 1)));
    for (int y = bounds.bottom; y <= bounds.top; ++y)
        for (int x = bounds.left; x <= bounds.right; ++x)
            tiles.push_back({x, y, z});
    return tiles;
}

PlanStorageScans& planStorageScans()
{
    static PlanStorageScans scans;
    return scans;
}
