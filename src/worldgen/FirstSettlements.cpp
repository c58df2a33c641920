/*
 * Founds the first settlements by letting the starting cultures take turns at the regions with the
 * highest food value, then equips each settlement and gives it a state. All sites are chosen first
 * into a plain list, which then replaces the settlements in the registry; resources, buildings and
 * nearby special locations are worked out on the registry's own entries. The faction lock is held
 * from start to end, the region list and building locks, in that order, only while settlements are
 * equipped.
 */
#include "worldgen/FirstSettlements.h"

#include "data/world/RegionListLock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Kelvane/util/Random.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryNameParts.h"
#include "data/history/SettlementStart.h"
#include "data/locations/LocationDatabase.h"
#include "history/SpecialLocationsNear.h"

namespace {

// A region a culture could settle, as an index into the world's regions, with its food value as
// the score.
struct SettlementCandidate
{
    int region = 0;
    int score = 0;
};

// Matters only for a settlement definition that lists no biomes: such a culture may settle
// anywhere except in biomes 1 to 3.
bool isOceanBiome(int biome)
{
    return biome >= 1 && biome <= 3;
}

// Ascending by score, so the best is last; equal scores keep region order.
std::vector<SettlementCandidate> settlementCandidates(const WorldRegions& world, const SettlementDefinition& definition)
{
    std::vector<SettlementCandidate> found;
    for (int index = 0; index < static_cast<int>(world.regions.size()); ++index) {
        const WorldRegion& region = world.getRegion(index);
        if (region.settlementId > 0 || !region.specialLocation.empty())
            continue;
        const bool biomeFits =
            definition.biomes.empty()
                ? !isOceanBiome(region.biome)
                : std::find(definition.biomes.begin(), definition.biomes.end(), region.biome) != definition.biomes.end();
        if (!biomeFits)
            continue;
        const int score = region.foodValue();
        if (score >= 1)
            found.push_back({index, score});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const SettlementCandidate& a, const SettlementCandidate& b) { return a.score < b.score; });
    return found;
}

// The fraction is cut off, so a small world or a low rate can give 0: amount 3, power 1 and rate
// 0.25 make 0.75, hence no settlement, and takeTurns drops the culture at its first turn.
int settlementQuota(const std::string& culture, int settlementAmount, int worldPower)
{
    const float rate = CharacterDatabase::instance().getRaceById(culture).settlement.startSpawnRate;
    return static_cast<int>(static_cast<float>(settlementAmount * worldPower) * rate);
}

// Region indices run row by row, so the remainder is x and the quotient y. On a side of 20, region
// 45 is (5, 2) and region 83 is (3, 4), which are 4 apart; with a distance of 4 that is just far
// enough.
bool tooCloseToSettled(const std::vector<int>& settled, int region, std::int32_t side, int distance)
{
    const int x = region % side;
    const int y = region / side;
    return std::any_of(settled.begin(), settled.end(), [&](int other) {
        return std::abs(other % side - x) + std::abs(other / side - y) < distance;
    });
}

// Enough of the first food of the region to last; a nutrition of 0 or less is no food.
void stockFirstFood(Faction& settlement, const WorldRegion& region)
{
    const std::map<std::string, int>& foods = EntityDatabase::instance().getFoodTable();
    for (const NamedCount& feature : region.features.entries) {
        const auto food = foods.find(feature.name);
        if (food == foods.end() || food->second <= 0)
            continue;
        // Floating-point division keeps the fraction for ceil: a nutrition of 700 gives 85.7 and
        // so 86 units.
        settlement.resources[feature.name] += std::ceil(60000.0 / food->second);
        return;
    }
}

Faction foundSettlement(int id, const std::string& culture, int region, const WorldRegion& place)
{
    Faction settlement;
    settlement.id = id;
    settlement.name = HistoryNameParts::instance().settlementName(culture);
    settlement.kind = static_cast<int>(FactionKind::Settlement);
    settlement.wealth = 500 + Kelvane::randomInt(0, 500);
    settlement.race = culture;
    settlement.region = region;
    stockFirstFood(settlement, place);
    return settlement;
}

// Candidate lists are built once, before anything is founded, so several cultures may list the
// same region. The distance check settles that, since a settled region is 0 away from itself.
std::vector<Faction> takeTurns(WorldRegions& world, int settlementAmount, int worldPower)
{
    std::vector<std::string> cultures =
        LocationDatabase::instance().startingCultures(FactionRegistry::instance().playerFactionName);
    std::map<std::string, int> quota;
    std::map<std::string, std::vector<SettlementCandidate>> candidates;
    for (const std::string& culture : cultures) {
        quota[culture] = settlementQuota(culture, settlementAmount, worldPower);
        candidates[culture] = settlementCandidates(world, LocationDatabase::instance().findSettlement(culture, 1));
    }

    const int distance = firstSettlementDistance(world.size);
    std::vector<int> settled;
    std::vector<Faction> founded;
    // `turn` moves on when a settlement is founded or a culture is dropped, not when a candidate
    // is rejected. Each rejection shortens a list, so the loop still ends.
    for (int turn = 0; turn < 10000 && !cultures.empty();) {
        const std::size_t position = static_cast<std::size_t>(turn) % cultures.size();
        const std::string culture = cultures[position];
        std::vector<SettlementCandidate>& choices = candidates[culture];
        if (quota[culture] <= 0 || choices.empty()) {
            // The last culture fills the gap, which shifts the order: when A is dropped from A, B,
            // C at turn 0, turn 1 goes to B and turn 2 to C.
            cultures[position] = cultures.back();
            cultures.pop_back();
            ++turn;
            continue;
        }
        const int region = choices.back().region;
        choices.pop_back();
        // A candidate too close is gone for good; the same culture tries its next best this turn.
        if (tooCloseToSettled(settled, region, world.size, distance))
            continue;
        // Ids count up from 1 in the order of founding.
        founded.push_back(foundSettlement(static_cast<int>(founded.size()) + 1, culture, region, world.getRegion(region)));
        world.getRegion(region).settlementId = founded.back().id;
        settled.push_back(region);
        --quota[culture];
        ++turn;
    }
    return founded;
}

// Earlier settlements and statistics are thrown away, but lastSettlementId only rises: a higher
// value from before is kept.
void registerFounded(FactionRegistry& factions, const std::vector<Faction>& founded)
{
    factions.settlements.clear();
    factions.settlementStatistics.clear();
    for (const Faction& settlement : founded) {
        factions.settlements[settlement.id] = settlement;
        factions.settlementStatistics[settlement.id] = FactionStatistics{};
        factions.lastSettlementId = std::max(factions.lastSettlementId, settlement.id);
    }
}

} // namespace

// The limits are inclusive: side 17 gives 3, side 18 gives 4, and any side above 128 gives 12. The
// result must stay above 0, or takeTurns could settle one region twice.
int firstSettlementDistance(std::int32_t side)
{
    if (side <= 17)
        return 3;
    if (side <= 26)
        return 4;
    if (side <= 37)
        return 5;
    if (side <= 65)
        return 6;
    if (side <= 128)
        return 7;
    return 12;
}

void placeFirstSettlements(WorldRegions& world, int settlementAmount, int worldPower)
{
    FactionRegistry& factions = FactionRegistry::instance();
    WorldWriteLock factionGuard(factions.lock);
    const std::vector<Faction> founded = takeTurns(world, settlementAmount, worldPower);
    registerFounded(factions, founded);

    {
        BuildingRegistry& buildings = BuildingRegistry::instance();
        WorldWriteLock regionGuard(regionListLock());
        WorldWriteLock buildingGuard(buildings.lock);
        // Taken by reference, so that what is changed here lands in the registry and not in
        // `founded`.
        for (auto& [id, settlement] : factions.settlements) {
            const SettlementDefinition& definition =
                LocationDatabase::instance().findSettlement(settlement.race, settlement.level);
            rollNaturalResources(definition, world.regions, settlement.region);
            placeStartingBuildings(definition, settlement, world.regions);
            seedSpecialLocationsNear(id, world);
        }
    }

    // These copies date from before the settlements were equipped, so only id, race and region are
    // read from them.
    for (const Faction& settlement : founded) {
        const int state = factions.createState(HistoryNameParts::instance().stateName(settlement.race)).id;
        factions.moveSettlementToState(settlement.id, state);
        WorldRegion& region = world.getRegion(settlement.region);
        region.value1 = state;
        region.value2 = settlement.id;
    }
}
