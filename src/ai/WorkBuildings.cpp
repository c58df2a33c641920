#include "ai/WorkBuildings.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>

#include "data/history/BuildingRegistry.h"

std::optional<BuildingInstance> placedBuilding(std::uint32_t buildingId)
{
    BuildingRegistry& registry = BuildingRegistry::instance();
    std::shared_lock guard(registry.lock);
    const auto found = registry.instances.find(buildingId);
    if (found == registry.instances.end())
        return std::nullopt;
    return found->second;
}

std::vector<Kelvane::GridPosition> buildingTiles(const BuildingInstance& placed, int z)
{
    const BuildingMapRect& area = placed.footprint;
    int left = area.corners[0].x, right = left, bottom = area.corners[0].y, top = bottom;
    // A turned or mirrored building lists its corners in another order.
    for (const glm::ivec2& corner : area.corners) {
        left = std::min(left, corner.x), right = std::max(right, corner.x);
        bottom = std::min(bottom, corner.y), top = std::max(top, corner.y);
    }
    std::vector<Kelvane::GridPosition> tiles;
    tiles.reserve(static_cast<std::size_t>((static_cast<long long>(right) - left + 1) *
                                           (static_cast<long long>(top) - bottom + 1)));
    for (int y = bottom; y <= top; ++y)
        for (int x = left; x <= right; ++x)
            tiles.push_back({x, y, z});
    return tiles;
}

PlanStorageScans& planStorageScans()
{
    static PlanStorageScans scans;
    return scans;
}
