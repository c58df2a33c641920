/*
 * Fills a world's regions in two passes that share nothing but the regions themselves. The feature
 * pass rolls the table of each region's biome, and the river table where the region has river
 * edges, into one set of counts and turns those into the region's feature list. The seaport pass
 * flood-fills the grid into connected areas of land or water, collecting for each land area the
 * regions that border water and whose biome has a seaport. It then draws from each collected list
 * and marks the drawn regions that have no settlement.
 */
#include "worldgen/RegionFeatures.h"

#include <deque>
#include <set>
#include <stdexcept>
#include <string>

#include <glm/ext/vector_int2.hpp>

#include "Kelvane/log/Logger.h"
#include "Kelvane/util/Random.h"
#include "core/maps/RegionMap.h"
#include "data/json/JsonRead.h"
#include "data/locations/LocationDatabase.h"
#include "data/world/Biome.h"
#include "data/world/WorldDatabase.h"
#include "worldgen/GridOffsets.h"
#include "worldgen/WrappedGrid.h"

namespace {

bool isWaterBiome(int biome)
{
    return biome >= 1 && biome <= 3;
}

// Ids a table writes as 12 and as "12" are one feature.
void addFeatures(NamedCountList& features, const SpawnCounts& drawn)
{
    // A repeated name adds to the entry it already has: amounts of 3 for 12 and 2 for "12" end as
    // one entry with a limit of 5. An id that cannot be read is logged and skipped, and the rest
    // still go in.
    for (const auto& [id, amount] : drawn) {
        std::string name;
        try {
            name = jsonId(id, "id");
        } catch (const DataReadError& error) {
            Kelvane::getLogger("errors.log")
                ->error("Unable to read a natural resource of \"natural_resources.json\". Cause: {}",
                        error.what());
            continue;
        }
        bool added = false;
        for (NamedCount& held : features.entries) {
            if (held.name == name) {
                held.limit += amount;
                added = true;
                break;
            }
        }
        if (!added)
            features.entries.push_back({name, amount, 0, false, 0});
    }
}

} // namespace

void rollRegionFeatures(WorldRegions& world, const WorldDatabase& database)
{
    for (WorldRegion& region : world.regions) {
        const nlohmann::json& table = database.getBiomeResources(region.biome);
        if (isEmptyValue(table)) {
            Kelvane::getLogger("")->debug("Can't find natural resources for biome {}",
                                          biomeTypeName(region.biome));
            continue;
        }
        SpawnCounts drawn;
        database.rollSpawnTable(drawn, table);
        if (!region.riverEdges.empty()) {
            const nlohmann::json& river = database.getRiverResources();
            if (!isEmptyValue(river))
                database.rollSpawnTable(drawn, river);
        }
        NamedCountList features;
        addFeatures(features, drawn);
        region.features = std::move(features);
    }
}

void rollRegionFeatures()
{
    rollRegionFeatures(RegionMap::instance().worldRegions, WorldDatabase::instance());
}

int seaportDraws(std::size_t entries)
{
    int draws = 1;
    // Strictly above: 100 entries give one draw, 101 give two, 801 give five.
    for (std::size_t threshold : {100u, 200u, 400u, 800u})
        draws += entries > threshold ? 1 : 0;
    return draws;
}

void placeSeaports(WorldRegions& world, const WorldSettings& settings, const std::vector<int>& locationImages)
{
    const WrappedGrid grid(world.size, world.settings.horizontalWrap, world.settings.verticalWrap);
    const std::size_t cells = world.regions.size();
    // 0 marks a region no fill has reached. Areas count from 1, so area n has its list at coasts[n
    // - 1].
    std::vector<int> label(cells, 0);
    // Coast lists by area, in area order; a region is listed once per water side.
    std::vector<std::vector<int>> coasts;
    std::deque<int> queue;
    for (std::size_t start = 0; start < cells; ++start) {
        if (label[start] != 0)
            continue;
        coasts.emplace_back();
        const int area = static_cast<int>(coasts.size());
        const bool water = isWaterBiome(world.regions[start].biome);
        queue.assign(1, static_cast<int>(start));
        while (!queue.empty()) {
            const int index = queue.front();
            queue.pop_front();
            // Only the region a fill starts from is still unlabelled here. Neighbours get their
            // label when queued, so none is queued twice.
            if (label[static_cast<std::size_t>(index)] == 0)
                label[static_cast<std::size_t>(index)] = area;
            const glm::ivec2 at = grid.position(index);
            const bool hasSeaport = settings.seaports.count(world.getRegion(index).biome) != 0;
            // The four sides come first in the fill order.
            for (std::size_t k = 0; k < 4; ++k) {
                const int neighbour = grid.index(at + fillNeighbours[k]);
                if (neighbour < 0)
                    continue;
                const bool neighbourWater = isWaterBiome(world.getRegion(neighbour).biome);
                if (label[static_cast<std::size_t>(neighbour)] == 0 && neighbourWater == water) {
                    label[static_cast<std::size_t>(neighbour)] = area;
                    queue.push_back(neighbour);
                }
                // A region with water on three sides goes in three times, which makes it three
                // times as likely to be drawn as one with a single water side. Water areas leave
                // their list empty.
                if (!water && neighbourWater && hasSeaport)
                    coasts.back().push_back(index);
            }
        }
    }

    // Draws that hit the same region fall together, so an area may end with fewer seaports than
    // draws.
    std::set<int> seaports;
    for (const std::vector<int>& coast : coasts) {
        // On an empty list the size() - 1 below would wrap round to a huge bound.
        if (coast.empty())
            continue;
        const int draws = seaportDraws(coast.size());
        for (int draw = 0; draw < draws; ++draw)
            seaports.insert(coast[static_cast<std::size_t>(Kelvane::randomUpTo(coast.size() - 1))]);
    }
    for (int index : seaports) {
        WorldRegion& region = world.getRegion(index);
        // A drawn region that is already settled is passed over, and no other is drawn in its
        // place.
        if (region.settlementId != 0)
            continue;
        if (locationImages.size() < 2)
            throw std::runtime_error(
                "Unable to place a seaport: \"locations.json\" \"unknown_special_images\" "
                "holds fewer than two images");
        // at() finds its key, since only regions whose biome is in seaports were listed.
        region.specialLocation = settings.seaports.at(region.biome);
        region.siteTile = locationImages[1];
    }
}

void placeSeaports()
{
    placeSeaports(RegionMap::instance().worldRegions, WorldDatabase::instance().settings,
                  LocationDatabase::instance().unknownSpecialImages);
}
