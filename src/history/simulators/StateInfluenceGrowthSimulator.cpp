/*
 * Lists the regions each state owns, then lets the states, in order of id, claim free land and
 * share out what they own among their settlements. The lists are filled in one walk before the
 * first claim, so growth starts from what a state held when the run began. Claims and governors
 * are written straight into the world's regions, hence the exclusive lock on the region list. The
 * number of days plays no part.
 */
#include "history/simulators/StateInfluenceGrowthSimulator.h"

#include <map>
#include <set>
#include <utility>

#include "Kelvane/map/GridShapes.h"
#include "Kelvane/util/ModuleRandom.h"
#include "core/maps/RegionMap.h"
#include "data/history/FactionRegistry.h"
#include "data/world/RegionListLock.h"
#include "history/SpecialLocationsNear.h"

namespace {

constexpr std::size_t regionsPerSettlement = 15;
constexpr int noGovernor = -1;

Kelvane::ModuleRandom territoryOrder;

bool isOcean(int biome)
{
    return biome >= 1 && biome <= 3;
}

} // namespace

void StateInfluenceGrowthSimulator::run(int)
{
    FactionRegistry& factions = FactionRegistry::instance();
    WorldLockSet locks{{factions.lock, LockMode::Exclusive}, {regionListLock(), LockMode::Exclusive}};
    WorldRegions& world = RegionMap::instance().worldRegions;
    // Each state's regions in index order, from one walk of the world for all of them: a state claims
    // only free land, so what the others own stays as it was read.
    std::erase_if(ownedByState, [&](const auto& kept) { return factions.states.count(kept.first) == 0; });
    for (auto& [id, regions] : ownedByState)
        regions.clear();
    // Gives a state seen for the first time an empty list; the walk below fills only lists that
    // exist.
    for (const auto& [id, state] : factions.states)
        ownedByState[id];
    for (int index = 0; index < world.regionCount(); ++index)
        if (const auto owner = ownedByState.find(world.regions[static_cast<std::size_t>(index)].value1);
            owner != ownedByState.end())
            owner->second.push_back(index);
    for (auto& [id, regions] : ownedByState)
        growTerritory(id, factions.getStateSettlementIds(id), world, regions);
}

void StateInfluenceGrowthSimulator::growTerritory(int state, const std::vector<int>& settlements,
                                                  WorldRegions& world, std::vector<int>& owned)
{
    const int size = world.size;
    const std::size_t count = settlements.size();
    // With 2 settlements a state stops claiming at 30 regions. Without settlements it claims
    // nothing and its governors are not reassigned.
    if (count == 0 || size <= 0 || owned.size() >= regionsPerSettlement * count)
        return;
    territoryOrder.shuffle(owned);
    std::size_t remaining = count;
    for (const int claimed : owned) {
        // Regions lie row by row: in a world of size 100, index 205 is x 5, y 2.
        const int x = claimed % size;
        const int y = claimed / size;
        for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{-1, 0}, std::pair{0, -1}}) {
            const int index = wrappedRegionIndex(world, x + dx, y + dy);
            if (index < 0)
                continue;
            WorldRegion& neighbour = world.getRegion(index);
            if (isOcean(neighbour.biome) || neighbour.value1 != 0)
                continue;
            neighbour.value1 = state;
            // One claim per settlement and run. New regions are not added to `owned`, so growth
            // never chains from land claimed in the same run.
            if (remaining == 1) {
                assignTerritory(state, settlements, world);
                return;
            }
            --remaining;
        }
    }
    assignTerritory(state, settlements, world);
}

void StateInfluenceGrowthSimulator::assignTerritory(int state, const std::vector<int>& settlements,
                                                    WorldRegions& world)
{
    const int size = world.size;
    // Cleared first so that a region can change its governor: the rings below pass over a cell
    // that already has one.
    for (WorldRegion& region : world.regions)
        if (region.value1 == state)
            region.value2 = noGovernor;
    const FactionRegistry& factions = FactionRegistry::instance();
    std::vector<std::pair<int, Kelvane::GridPosition>> centres;
    // The set drops repeated ids and sorts the rest, which gives the lower id the first try at a
    // contested cell.
    for (const int id : std::set<int>(settlements.begin(), settlements.end())) {
        const auto settlement = factions.settlements.find(id);
        if (settlement == factions.settlements.end() || !world.containsRegion(settlement->second.region))
            continue;
        const int region = settlement->second.region;
        centres.emplace_back(id, Kelvane::GridPosition{region % size, region / size, 0});
    }
    for (int radius = 1;; ++radius) {
        std::vector<Kelvane::PositionList> rings;
        for (const auto& [id, centre] : centres)
            rings.push_back(Kelvane::circlePositions(centre, radius));
        bool governed = false;
        const std::size_t length = rings.empty() ? 0 : rings.front().size();
        // Cells outside, centres inside: every settlement tries its cell i before any tries i + 1.
        // This relies on all rings of one radius having equal length.
        for (std::size_t i = 0; i < length; ++i) {
            for (std::size_t s = 0; s < centres.size(); ++s) {
                const int index = wrappedRegionIndex(world, rings[s][i].x, rings[s][i].y);
                if (index < 0 || world.getRegion(index).value2 != noGovernor)
                    continue;
                world.getRegion(index).value2 = centres[s].first;
                governed = true;
            }
        }
        // Ends the search: each further radius needs a newly governed region, and those run out.
        // Without centres the first pass ends it.
        if (!governed)
            return;
    }
}
