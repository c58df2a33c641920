// A new character's first steps, over the core mod's own generators: every culture that founds
// settlements, on every biome it founds them on, under several world seeds. The home's centre building
// stands, the character stands on a tile it can walk from, out to the region's edge, and nothing went
// wrong on the way. And a first visit is made from the world's seed and the region alone.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "Kelvane/util/Random.h"
#include "core/save/SaveOccasions.h"
#include "worldgen/FirstFamilies.h"
#include "worldgen/RegionActors.h"
#include "worldgen/HomeWorldTestSupport.h"

namespace {

class HomeStarts : public HomeWorld, public ::testing::WithParamInterface<StartLandscape>
{
};

// One world seed, with its rivers, roads and coast, per case.
TEST_P(HomeStarts, EveryFoundingCultureStartsInItsCentreBuildingWithAWayOut)
{
    const StartLandscape& landscape = GetParam();
    loadCoreMod();
    const std::vector<std::string> cultures =
        LocationDatabase::instance().startingCultures(FactionRegistry::instance().playerFactionName);
    ASSERT_FALSE(cultures.empty());
    for (const std::string& culture : cultures) {
        const std::vector<int> biomes = LocationDatabase::instance().findSettlement(culture, 1).biomes;
        ASSERT_FALSE(biomes.empty()) << "culture " << culture;
        for (const int biome : biomes) {
            const std::string what = "culture " + culture + " in biome " + std::to_string(biome) + " seed " +
                                     std::to_string(landscape.seed);
            const int settlementId = settleHome(culture, biome, landscape);
            LogCapture errors("errors.log");
            LogCapture general("");
            Manager& manager = Manager::instance();
            manager.enterRegion(kHomeRegion);

            RegionMap& map = RegionMap::instance();
            ASSERT_EQ(map.regionIndex, kHomeRegion) << what;
            BuildingInstance centre;
            {
                FactionRegistry& factions = FactionRegistry::instance();
                BuildingRegistry& buildings = BuildingRegistry::instance();
                WorldReadLock factionGuard(factions.lock);
                WorldReadLock buildingGuard(buildings.lock);
                const unsigned id = std::as_const(factions).getSettlement(settlementId).centreBuilding;
                const auto found = buildings.instances.find(id);
                if (found != buildings.instances.end())
                    centre = found->second;
            }
            EXPECT_NE(centre.position, Kelvane::noPosition) << what << ": the centre building is not placed";
            const Kelvane::GridPosition start = manager.getComponent<Position2D>(playerEntityId).grid();
            ASSERT_NE(start, Kelvane::noPosition) << what;
            EXPECT_FALSE(map.isBlocked(manager, start, false, true)) << what << ": the start tile is blocked";
            EXPECT_TRUE(walksToTheEdge(manager, start))
                << what << ": no walk from (" << start.x << ", " << start.y << ", " << start.z
                << ") reaches the region's edge";
            EXPECT_EQ(errorLines(errors.text() + general.text()), "") << what;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(WorldSeeds, HomeStarts, ::testing::ValuesIn(kStartLandscapes),
                         [](const ::testing::TestParamInfo<StartLandscape>& info) {
                             return "Seed" + std::to_string(info.param.seed);
                         });

class FirstVisits : public HomeWorld
{
  protected:
    // The file as the run left it in its own save folder.
    std::string savedText(int run, const std::string& file) const
    {
        std::ifstream in(temp.root() / ("run" + std::to_string(run)) / "Home" / file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// Entering a world seeds the shared engine from the clock, and history tasks draw from it: neither may
// show in what a region's first visit makes.
TEST_F(FirstVisits, TwoFirstVisitsOfARegionInTwoProcessesWriteTheSameRegionAndActors)
{
    loadCoreMod();
    settleHome("0", 8, kStartLandscapes[1]);
    createFirstFamilies(RegionMap::instance().worldRegions, Manager::instance());
    for (int run : {1, 2}) {
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            Kelvane::seedRandom(static_cast<std::uint64_t>(run) * 7919);
            // The second process has placed somebody before, as a process that loaded a region has.
            if (run == 2) {
                Position2D nowhere(Kelvane::noPosition, -1);
                placeAtFirstFreeTile(Manager::instance(), RegionMap::instance(), playerEntityId, nowhere,
                                     {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}});
            }
            SaveGameIO::instance().savesFolder = (temp.root() / ("run" + std::to_string(run))).string();
            std::filesystem::create_directories(temp.root() / ("run" + std::to_string(run)) / "Home" / "regions");
            Manager& manager = Manager::instance();
            manager.enterRegion(kHomeRegion);
            const bool saved = saveOccasion(manager, SaveOccasion::WholeWorld);
            std::_Exit(saved && RegionMap::instance().regionIndex == kHomeRegion ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "run " << run;
    }
    for (const char* file : {"regions/region_4.sav", "actors.sav"}) {
        const std::string first = savedText(1, file);
        EXPECT_FALSE(first.empty()) << file;
        EXPECT_TRUE(first == savedText(2, file)) << file << " differs between the two runs";
    }
}

} // namespace
