/*
 * Picks the special locations for a region's map and finds which of its sides face water.
 * locationTable matches locations against the given features, drawing features from the resource
 * tables when there are none, and addRandomLocations can add more to the same table by chance.
 * Both add only names, with rectangles left at their default for later generation.
 * waterEdgeLetters is separate and reads just the world grid.
 */
#include "worldgen/LocationTable.h"

#include <array>

#include "Kelvane/log/Logger.h"
#include "Kelvane/util/Random.h"
#include "core/maps/WorldRegions.h"
#include "data/json/JsonRead.h"
#include "data/locations/LocationDatabase.h"
#include "data/world/SpawnTable.h"
#include "data/world/WorldDatabase.h"
#include "data/world/WrappedGrid.h"

namespace {

constexpr double kRandomLocationChance = 0.2;

// Each drawn id is added once, whatever its amount. An id that can't be read is logged and
// skipped, so the others still count.
void appendDrawnFeatures(std::mt19937_64& engine, const nlohmann::json& table, std::vector<std::string>& features)
{
    SpawnCounts drawn;
    rollSpawnTable(drawn, table, [&engine] { return Kelvane::randomDouble(engine); });
    for (const auto& [id, amount] : drawn) {
        try {
            features.push_back(jsonId(id, "id"));
        } catch (const DataReadError& error) {
            Kelvane::getLogger("errors.log")
                ->error("Unable to read a natural resource of \"natural_resources.json\". Cause: {}", error.what());
        }
    }
}

bool isWaterRegionBiome(int biome)
{
    return biome >= 1 && biome <= 3;
}

} // namespace

ScenarioTable locationTable(std::mt19937_64& engine, int biome, bool settingsNameRiver,
                            std::vector<std::string> features)
{
    if (features.empty()) {
        const WorldDatabase& worlds = WorldDatabase::instance();
        appendDrawnFeatures(engine, worlds.getBiomeResources(biome), features);
        // A map with a river has the river's resources too, as the world map's regions with rivers do.
        if (settingsNameRiver) {
            // A missing river table is only logged; the features drawn from the biome stay in use.
            try {
                const nlohmann::json& river = worlds.getRiverResources();
                if (!isEmptyValue(river))
                    appendDrawnFeatures(engine, river, features);
            } catch (const std::out_of_range& missing) {
                Kelvane::getLogger("errors.log")->error("{}", missing.what());
            }
        }
    }
    ScenarioTable table;
    for (const std::string& name : LocationDatabase::instance().specialLocationsForBiome(biome, features))
        table.try_emplace(name);
    return table;
}

void addRandomLocations(std::mt19937_64& engine, int biome, ScenarioTable& table)
{
    for (const auto& [name, location] : LocationDatabase::instance().specialLocations) {
        // The draw comes after this test, so locations that don't qualify use no random number.
        if (!location.biomes.contains(biome) || location.difficulty != -1)
            continue;
        if (Kelvane::randomDouble(engine) <= kRandomLocationChance)
            table.try_emplace(name);
    }
}

std::string waterEdgeLetters(const WorldRegions& world, int regionIndex)
{
    struct SideLetter
    {
        glm::ivec2 offset;
        char letter;
    };
    // North is y + 1 here. The array's order is the order of the letters in the result.
    static constexpr std::array<SideLetter, 4> sides{{{{-1, 0}, 'w'}, {{0, -1}, 's'}, {{0, 1}, 'n'}, {{1, 0}, 'e'}}};
    std::string letters;
    const int side = world.size;
    // A world without size would divide by zero below.
    if (side <= 0)
        return letters;
    const WrappedGrid grid(side, world.settings.horizontalWrap, world.settings.verticalWrap);
    // Regions are numbered row by row: in a world of side 10, region 23 lies at x 3, y 2.
    const glm::ivec2 at{regionIndex % side, regionIndex / side};
    for (const SideLetter& entry : sides) {
        const int neighbour = grid.index(at + entry.offset);
        // A neighbour index outside the region list adds no letter, so it doesn't count as water.
        if (neighbour < 0 || neighbour >= static_cast<int>(world.regions.size()))
            continue;
        if (isWaterRegionBiome(world.getRegion(neighbour).biome))
            letters += entry.letter;
    }
    return letters;
}
