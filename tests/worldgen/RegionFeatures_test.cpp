/*
 * Runs two world generation passes over tiny hand-built worlds: one fills a region's feature list
 * from chance tables, the other marks coastal regions as seaports. The helpers build a
 * WorldRegions value, the pass changes it in place, and the test reads the regions back by index.
 * Both passes draw from the generator behind Kelvane::seedRandom, so a test that compares draws
 * seeds it right before the pass. Where the chances are 1.0, no seed is needed.
 */
#include "worldgen/RegionFeatures.h"

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/logger.h>

#include "Kelvane/log/LogCapture.h"
#include "Kelvane/util/Random.h"
#include "data/world/WorldDatabase.h"
#include "worldgen/WorldgenTestSupport.h"

using nlohmann::json;

namespace {

// These biome numbers are looked up under the table keys "forest" and "desert"; the tables and log
// messages below rely on that pairing.
constexpr int featureForest = 9;
constexpr int featureDesert = 4;

// One group that always yields its first entry once.
json sureTable(const json& id)
{
    // json::array is spelled out because the library turns a brace list of pairs that start with a
    // string into an object. The outer and "entities" lists must stay arrays even with a single
    // element.
    return json::array({{{"chance", 1.0}, {"entities", json::array({{{"id", id}, {"chance", 1.0}}})}}});
}

WorldRegions featureWorld(std::vector<WorldRegion> regions)
{
    WorldRegions world;
    world.size = 1;
    // Finds the smallest square that holds the regions: nine give size 3, but two give size 2, so
    // the region list can be shorter than size * size.
    while (world.size * world.size < static_cast<int>(regions.size()))
        ++world.size;
    world.regions = std::move(regions);
    return world;
}

// In these tests any letter in riverEdges makes the region draw from the river table as well; the
// default leaves it dry.
WorldRegion regionOfBiome(int biome, const std::string& riverEdges = "")
{
    WorldRegion region;
    region.biome = biome;
    region.riverEdges = riverEdges;
    return region;
}

TEST(RollRegionFeatures, RiverRegionsDrawBothTablesAndSumTheSameId)
{
    WorldDatabase database;
    database.setNaturalResources(
        {{"forest", sureTable("wood")}, {"river", json::array({sureTable("wood")[0], sureTable(12)[0]})}});
    WorldRegions world = featureWorld({regionOfBiome(featureForest, "ew"), regionOfBiome(featureForest)});

    rollRegionFeatures(world, database);

    const std::vector<NamedCount>& river = world.getRegion(0).features.entries;
    ASSERT_EQ(river.size(), 2u);
    // The forest table and the river table each yield wood once, and the two draws merge into one
    // entry of 1 + 1 = 2. The numeric id 12 comes back as the text "12".
    EXPECT_TRUE((river[0] == NamedCount{"wood", 2, 0, false, 0}));
    EXPECT_TRUE((river[1] == NamedCount{"12", 1, 0, false, 0}));
    const std::vector<NamedCount>& dry = world.getRegion(1).features.entries;
    ASSERT_EQ(dry.size(), 1u);
    EXPECT_TRUE((dry[0] == NamedCount{"wood", 1, 0, false, 0}));
}

TEST(RollRegionFeatures, ABiomeWithoutATableIsLoggedAndKeepsItsFeatures)
{
    WorldDatabase database;
    // An empty object under "forest" and a missing "desert" key both count as having no table, so
    // both must be logged.
    database.setNaturalResources({{"forest", json::object()}, {"river", sureTable("fish")}});
    WorldRegion kept = regionOfBiome(featureDesert);
    // A feature set beforehand shows that the region is skipped; an empty list could not tell
    // skipping from clearing.
    kept.features.entries = {{"old", 1, 0, false, 0}};
    WorldRegions world = featureWorld({regionOfBiome(featureForest, "n"), kept});

    const auto log = Kelvane::getLogger("");
    // The logger outlives this test, so its level is remembered here and put back once the pass
    // has run.
    const auto level = log->level();
    log->set_level(spdlog::level::debug);
    std::string logged;
    {
        LogCapture capture("");
        rollRegionFeatures(world, database);
        // The text is copied out because the capture ends with this block, while the checks come
        // after it.
        logged = capture.text();
    }
    log->set_level(level);

    EXPECT_TRUE(world.getRegion(0).features.entries.empty()) << "no river draws without a biome table";
    ASSERT_EQ(world.getRegion(1).features.entries.size(), 1u);
    EXPECT_NE(logged.find("Can't find natural resources for biome forest"), std::string::npos) << logged;
    EXPECT_NE(logged.find("Can't find natural resources for biome desert"), std::string::npos) << logged;
}

TEST(RollRegionFeatures, ARiverWithoutTheRiverTableStopsNamingFileAndKey)
{
    WorldDatabase database;
    database.setNaturalResources({{"forest", sureTable("wood")}});
    WorldRegions dry = featureWorld({regionOfBiome(featureForest)});
    // The river table is looked up only for a region that has river edges, so a dry world gets by
    // without one.
    EXPECT_NO_THROW(rollRegionFeatures(dry, database));

    WorldRegions wet = featureWorld({regionOfBiome(featureForest, "s")});
    try {
        rollRegionFeatures(wet, database);
        // Reached only if nothing was thrown. The try block is used instead of a throw assertion
        // so that the message can be searched for both names.
        ADD_FAILURE() << "rolled without a river table";
    } catch (const std::out_of_range& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("natural_resources.json"), std::string::npos) << message;
        EXPECT_NE(message.find("\"river\""), std::string::npos) << message;
    }
}

TEST(RollRegionFeatures, TheSameSeedGivesTheSameFeaturesAgain)
{
    WorldDatabase database;
    json uncertain = json::array();
    // Eight groups in nine regions make 72 group draws at even odds, so two runs with different
    // draws would hardly match by luck.
    for (int group = 0; group < 8; ++group)
        uncertain.push_back({{"chance", 0.5},
                             {"entities", json::array({{{"id", "ore"}, {"chance", 0.5}, {"rolls", 4}},
                                                       {{"id", "herb"}, {"chance", 0.5}}})}});
    database.setNaturalResources({{"forest", uncertain}});
    const auto roll = [&] {
        // Each run starts from a new world, since the pass writes into the one it gets, and seeds
        // the generator immediately before the pass.
        WorldRegions world = featureWorld(std::vector<WorldRegion>(9, regionOfBiome(featureForest)));
        Kelvane::seedRandom(99);
        rollRegionFeatures(world, database);
        return world.regions;
    };
    const std::vector<WorldRegion> first = roll();
    EXPECT_TRUE(first == roll());
}

struct SeaportCase
{
    const char* what;
    // Rows from y = 0 up: w water, g grasslands (with a seaport), d desert (without one), s a grassland
    // settlement.
    std::vector<std::string> rows;
    // The regions that become seaports.
    std::vector<int> seaports;
};

// Lays the rows out one after another, so a region's index is x + size * y. The rows must form a
// square, because size is taken from their number alone.
WorldRegions coastWorld(const SeaportCase& c)
{
    WorldRegions world;
    world.size = static_cast<int>(c.rows.size());
    world.settings = wrapSettings(false, false);
    for (const std::string& row : c.rows)
        for (char letter : row) {
            WorldRegion region;
            // Both g and s become biome 8; s differs only in its non-zero settlement id, which is
            // what keeps a seaport away.
            region.biome = letter == 'w' ? 2 : letter == 'd' ? featureDesert : 8;
            region.settlementId = letter == 's' ? 4 : 0;
            world.regions.push_back(region);
        }
    return world;
}

WorldSettings seaportSettings()
{
    WorldSettings settings;
    // Water, biome 2, has an entry of its own, so the cases also show that a water region is never
    // chosen and that the name follows the land's biome. Desert has no entry.
    settings.seaports = {{8, "harbour"}, {2, "sea_harbour"}};
    return settings;
}

TEST(PlaceSeaports, CoastsOfLandmassesGetSeaports)
{
    // Indices count along the rows: in the world of side 5, region 6 is (1, 1) and region 8 is (3,
    // 1). Each island there must get its own seaport.
    const std::vector<SeaportCase> cases{
        {"an island", {"www", "wgw", "www"}, {4}},
        {"coasts without a seaport biome", {"www", "wdw", "www"}, {}},
        {"only water", {"ww", "ww"}, {}},
        {"a settled island", {"www", "wsw", "www"}, {}},
        {"two islands", {"wwwww", "wgwgw", "wwwww", "wwwww", "wwwww"}, {6, 8}},
    };
    for (const SeaportCase& c : cases) {
        WorldRegions world = coastWorld(c);
        // The two images differ so that the check for 71 proves the second one is used.
        placeSeaports(world, seaportSettings(), {70, 71});
        std::vector<int> placed;
        for (int i = 0; i < static_cast<int>(world.regions.size()); ++i) {
            const WorldRegion& region = world.getRegion(i);
            if (region.specialLocation.empty())
                continue;
            placed.push_back(i);
            EXPECT_EQ(region.specialLocation, "harbour") << c.what;
            EXPECT_EQ(region.siteTile, 71) << c.what;
        }
        EXPECT_EQ(placed, c.seaports) << c.what;
    }
}

TEST(PlaceSeaports, AnIslandIsListedOncePerWaterSide)
{
    // Four entries give one draw over four; a list of one would give its only entry without a draw.
    WorldRegions world = coastWorld({"", {"www", "wgw", "www"}, {}});
    Kelvane::seedRandom(3);
    placeSeaports(world, seaportSettings(), {70, 71});
    // The next number reveals how far the pass moved the generator. It equals the one after a
    // single randomUpTo(3) from the same seed only if the pass drew exactly that.
    const double next = Kelvane::randomDouble();
    Kelvane::seedRandom(3);
    Kelvane::randomUpTo(3);
    EXPECT_EQ(Kelvane::randomDouble(), next);
}

TEST(PlaceSeaports, LongCoastsGetMoreDraws)
{
    // Both sides of each limit are pinned: 100, 200, 400 and 800 entries are the last to get 1, 2,
    // 3 and 4 draws. Beyond 800 the count stays at 5, even for 5000.
    const std::map<std::size_t, int> draws{{1, 1},   {4, 1},   {100, 1}, {101, 2}, {200, 2}, {201, 3},
                                           {400, 3}, {401, 4}, {800, 4}, {801, 5}, {5000, 5}};
    for (const auto& [entries, expected] : draws)
        EXPECT_EQ(seaportDraws(entries), expected) << entries;
}

TEST(PlaceSeaports, ASeaportWithoutItsImageStopsNamingFileAndKey)
{
    WorldRegions inland = coastWorld({"", {"dd", "dd"}, {}});
    // Without water there is no coast to place on, so the empty image list is never a problem.
    EXPECT_NO_THROW(placeSeaports(inland, seaportSettings(), {}));

    WorldRegions island = coastWorld({"", {"www", "wgw", "www"}, {}});
    try {
        // A single image leaves the second position, the one a seaport uses, unfilled.
        placeSeaports(island, seaportSettings(), {70});
        ADD_FAILURE() << "placed without a second image";
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("locations.json"), std::string::npos) << message;
        EXPECT_NE(message.find("unknown_special_images"), std::string::npos) << message;
    }
}

} // namespace
