/*
 * Places at most one special location a run on a free land cell of the world map. run counts the
 * locations already there under a read lock, turns the count into a chance and draws against it.
 * If the draw succeeds it takes the write lock, picks a cell and a difficulty, and asks the
 * location database for a fitting location. Every check comes before the first write, so a run
 * that gives up leaves the region unchanged.
 */
#include "history/simulators/SpecialLocationSpawnSimulator.h"

#include <algorithm>
#include <set>
#include <vector>

#include "Kelvane/util/ModuleRandom.h"
#include "Kelvane/util/Random.h"
#include "core/maps/RegionMap.h"
#include "data/history/HistoryLog.h"
#include "data/locations/LocationDatabase.h"
#include "data/world/RegionListLock.h"

namespace {

Kelvane::ModuleRandom spawnCellChoice;

// Shallow ocean, ocean and deep ocean.
constexpr int firstWaterBiome = 1;
constexpr int lastWaterBiome = 3;

double spawnChance(int days, int daysPerYear, int worldSize, int held)
{
    // For 10 days of a 100-day year, size 64 and 12 locations held: 0.1 to begin with, plus 0.2 as
    // 12 is below 15, plus 0.5 as 12 is below 30, makes 0.8. Each bonus is added once however many
    // of its conditions hold. The result may pass 1, which makes the spawn certain.
    double chance = static_cast<double>(days) / std::max(1, daysPerYear);
    // A large world with few locations gets more.
    if ((worldSize > 20 && held < 15) || (worldSize > 60 && held < 50) || (worldSize > 120 && held < 100))
        chance += days * 0.02;
    if ((worldSize > 20 && held < 10) || (worldSize > 60 && held < 30) || (worldSize > 120 && held < 50))
        chance += days * 0.05;
    return chance;
}

int drawDifficulty()
{
    // Over draws in [0, 1) the shares are 20% for difficulty 1, 30% for 2, 25% for 3, 15% for 4
    // and 10% for 5.
    const double draw = Kelvane::randomDouble();
    if (draw > 0.9)
        return 5;
    if (draw > 0.75)
        return 4;
    if (draw > 0.5)
        return 3;
    return draw > 0.2 ? 2 : 1;
}

} // namespace

glm::ivec2 pickSpecialLocationCell(const RegionMap& map)
{
    const WorldRegions& world = map.worldRegions;
    // Regions in the map's saved list are ruled out below; a set keeps that test quick for each
    // cell.
    const std::set<int> generated(map.savedRegionIndices.begin(), map.savedRegionIndices.end());
    std::vector<glm::ivec2> candidates;
    for (int x = 0; x < world.size; ++x) {
        for (int y = 0; y < world.size; ++y) {
            const int index = x + y * world.size;
            // The region list may be shorter than size times size, so cells beyond its end are
            // left out.
            if (static_cast<std::size_t>(index) >= world.regions.size())
                continue;
            const WorldRegion& region = world.getRegion(index);
            if (region.biome >= firstWaterBiome && region.biome <= lastWaterBiome)
                continue;
            if (region.settlementId <= 0 && region.specialLocation.empty() && generated.count(index) == 0)
                candidates.push_back({x, y});
        }
    }
    if (candidates.empty())
        return noSpecialLocationCell;
    // Taking the last cell after a shuffle gives each candidate the same chance.
    spawnCellChoice.shuffle(candidates);
    return candidates.back();
}

void SpecialLocationSpawnSimulator::run(int days)
{
    RegionMap& map = RegionMap::instance();
    double chance = 0.0;
    {
        WorldReadLock guard(regionListLock());
        const auto held =
            std::count_if(map.worldRegions.regions.begin(), map.worldRegions.regions.end(),
                          [](const WorldRegion& region) { return !region.specialLocation.empty(); });
        chance = spawnChance(days, clock.daysPerYear, map.worldRegions.size, static_cast<int>(held));
    }
    if (Kelvane::randomDouble() > chance)
        return;
    // The read lock is gone by now, so the cell is picked under the write lock, from the state
    // that is about to be changed.
    WorldWriteLock guard(regionListLock());
    const glm::ivec2 cell = pickSpecialLocationCell(map);
    if (cell == noSpecialLocationCell)
        return;
    const int difficulty = drawDifficulty();
    WorldRegion& region = map.worldRegions.getRegion(cell.x + cell.y * map.worldRegions.size);
    LocationDatabase& locations = LocationDatabase::instance();
    const SpecialLocation& location = locations.pickSpecialLocation(difficulty, region.biome);
    if (location.id.empty())
        return;
    // The pictures are indexed by difficulty - 1, so difficulty 5 needs at least five of them.
    if (static_cast<std::size_t>(difficulty) > locations.unknownSpecialImages.size()) {
        reportHistoryGap("unknown special image " + std::to_string(difficulty),
                         "\"unknown_special_images\" has no picture for difficulty " +
                             std::to_string(difficulty) + ": no special location of it is placed");
        return;
    }
    region.specialLocation = location.id;
    region.siteTile = locations.unknownSpecialImages[static_cast<std::size_t>(difficulty - 1)];
}
