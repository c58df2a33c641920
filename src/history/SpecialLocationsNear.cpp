#include "history/SpecialLocationsNear.h"

#include <algorithm>

#include "Kelvane/map/GridShapes.h"
#include "Kelvane/util/ModuleRandom.h"
#include "data/history/FactionRegistry.h"
#include "data/locations/LocationDatabase.h"

namespace {

Kelvane::ModuleRandom specialLocationEngine;

// Wraps an axis the grid wraps at; -1 off an edge it does not.
int wrappedAxis(int value, int size, bool wraps)
{
    if (value >= 0 && value < size)
        return value;
    if (!wraps)
        return -1;
    return ((value % size) + size) % size;
}

} // namespace

std::vector<int> specialLocationCandidates(int region, int radius, const WorldRegions& world)
{
    std::vector<int> found;
    const int size = world.size;
    if (size <= 0)
        return found;
    const glm::ivec2 centre{region % size, region / size};
    for (const glm::ivec2& cell : Kelvane::discPositionsFlat(centre, radius)) {
        const int x = wrappedAxis(cell.x, size, world.settings.horizontalWrap);
        const int y = wrappedAxis(cell.y, size, world.settings.verticalWrap);
        if (x < 0 || y < 0)
            continue;
        const int index = x + size * y;
        const WorldRegion& candidate = world.getRegion(index);
        if (candidate.settlementId == 0 && candidate.specialLocation.empty())
            found.push_back(index);
    }
    specialLocationEngine.shuffle(found);
    return found;
}

void seedSpecialLocationsNear(int settlementId, WorldRegions& world)
{
    const FactionRegistry& factions = FactionRegistry::instance();
    const Faction& settlement = factions.getSettlement(settlementId);
    const int radius = std::clamp(world.size / 10, 1, 10);
    std::vector<int> candidates = specialLocationCandidates(settlement.region, radius, world);
    LocationDatabase& locations = LocationDatabase::instance();
    int placed = 0;
    while (!candidates.empty() && placed < 2) {
        WorldRegion& region = world.getRegion(candidates.back());
        candidates.pop_back();
        const int difficulty = Kelvane::randomDouble() > 0.7 ? 2 : 1;
        const SpecialLocation& location = locations.pickSpecialLocation(difficulty, region.biome);
        if (location.id.empty())
            continue;
        region.specialLocation = location.id;
        region.siteTile = locations.unknownSpecialImages.at(static_cast<std::size_t>(location.difficulty - 1));
        ++placed;
    }
}
