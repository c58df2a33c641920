/*
 * Picks free regions in a disc around a settlement and marks up to two of them with a special
 * location and its map image. The candidates are gathered and shuffled first, then used up from
 * the back until two are placed or none remain. Coordinates pass through one wrapping helper, so
 * the disc can reach over the edges that the world wraps at.
 */
#include "history/SpecialLocationsNear.h"

#include <algorithm>
#include <string>

#include "Kelvane/map/GridShapes.h"
#include "Kelvane/util/ModuleRandom.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryLog.h"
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
    // The remainder of a negative number is negative or zero in C++, hence the second step: on an
    // axis of 10, -13 gives -3, then 7, and 12 gives 2, then 12, then 2 again.
    return ((value % size) + size) % size;
}

} // namespace

int wrappedRegionIndex(const WorldRegions& world, int x, int y)
{
    const int size = world.size;
    const int column = wrappedAxis(x, size, world.settings.horizontalWrap);
    const int row = wrappedAxis(y, size, world.settings.verticalWrap);
    return size <= 0 || column < 0 || row < 0 ? -1 : column + size * row;
}

std::vector<int> specialLocationCandidates(int region, int radius, const WorldRegions& world)
{
    std::vector<int> found;
    const int size = world.size;
    if (size <= 0)
        return found;
    // Undoes the row-by-row numbering of wrappedRegionIndex: region 23 on a world of size 10 is
    // column 3, row 2.
    const glm::ivec2 centre{region % size, region / size};
    for (const glm::ivec2& cell : Kelvane::discPositionsFlat(centre, radius)) {
        const int index = wrappedRegionIndex(world, cell.x, cell.y);
        if (index < 0)
            continue;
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
    const int radius = specialLocationRadius(world.size);
    std::vector<int> candidates = specialLocationCandidates(settlement.region, radius, world);
    LocationDatabase& locations = LocationDatabase::instance();
    int placed = 0;
    // A candidate is popped whether or not it takes a location, so the loop ends even when nothing
    // can be placed.
    while (!candidates.empty() && placed < 2) {
        WorldRegion& region = world.getRegion(candidates.back());
        candidates.pop_back();
        const int difficulty = Kelvane::randomDouble() > 0.7 ? 2 : 1;
        const SpecialLocation& location = locations.pickSpecialLocation(difficulty, region.biome);
        if (location.id.empty())
            continue;
        const auto image = static_cast<std::size_t>(location.difficulty - 1);
        // Difficulty 1 uses image 0. A difficulty of 0 turns image into a huge unsigned number,
        // but it is caught here before the list is indexed.
        if (location.difficulty < 1 || image >= locations.unknownSpecialImages.size()) {
            reportHistoryGap("unknown special image " + std::to_string(location.difficulty),
                             "Special locations of difficulty " + std::to_string(location.difficulty) +
                                 " have no picture in \"unknown_special_images\": none of them is placed");
            continue;
        }
        region.specialLocation = location.id;
        region.siteTile = locations.unknownSpecialImages[image];
        ++placed;
    }
}

int specialLocationRadius(int size)
{
    // Whole-number division, then the limits: 64 gives 6, 5 gives 0 and so 1, 250 gives 25 and so
    // 10.
    return std::clamp(size / 10, 1, 10);
}

Kelvane::Color specialLocationDifficultyColour(int difficulty)
{
    switch (difficulty) {
    case 1:
        return {45, 121, 37, 255};
    case 2:
        return {77, 120, 37, 255};
    case 3:
        return {115, 120, 37, 255};
    case 4:
        return {120, 93, 37, 255};
    case 5:
        return {120, 73, 37, 255};
    default:
        return {0, 0, 0, 255};
    }
}
