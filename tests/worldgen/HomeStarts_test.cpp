// A new character's first steps, over the core mod's own generators: every culture that founds
// settlements, on every biome it founds them on, under several world seeds. The home's centre building
// stands, the character stands on a tile it can walk from, out to the region's edge, and nothing went
// wrong on the way. And a first visit is made from the world's seed and the region alone.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/log/LogCapture.h"
#include "Kelvane/render/GpuBackend.h"
#include "Kelvane/render/RecordingGpuBackend.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/Random.h"
#include "SourceTree.h"
#include "components/Actor.h"
#include "components/Health.h"
#include "components/Name.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Sight.h"
#include "core/WorldReset.h"
#include "core/maps/RegionMap.h"
#include "core/save/SaveGameIO.h"
#include "core/save/SaveOccasions.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTestSupport.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/SettlementStart.h"
#include "data/locations/LocationDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/mods/ModLoader.h"
#include "data/world/RegionListLock.h"
#include "worldgen/FirstFamilies.h"

namespace {

constexpr int kHomeRegion = 4;
constexpr int kOceanBiome = 2;

// What differs between the seeds besides the engine: rivers, roads and a coast, as a world gives them.
struct StartLandscape
{
    std::uint64_t seed;
    const char* rivers;
    const char* roads;
    bool seaToTheWest;
};

const StartLandscape kStartLandscapes[] = {
    {11, "", "we", false}, {2024, "ns", "wens", false}, {77, "wn", "", true},
    {9001, "es", "ns", false}, {31337, "we", "wn", true},
};

// The core mod loaded, and a save folder of its own for the world "Home".
class HomeWorld : public ::testing::Test
{
  protected:
    HomeWorld()
    {
        std::filesystem::create_directories(temp.root() / "data" / "mods");
        std::filesystem::create_directory_symlink(sourceRoot() / "data" / "mods" / "core_2",
                                                  temp.root() / "data" / "mods" / "core_2");
        std::filesystem::create_directory_symlink(sourceRoot() / "data" / "Assets", temp.root() / "Assets");
        AssetRegistry::instance().setCursorLoader(
            [](AssetRegistry::CursorTable&, std::int32_t, const std::string&, int, int) {});
        GlobalSettings::instance().mods = {"core_2"};
        SaveGameIO::instance().savesFolder = (temp.root() / "saves").string();
    }

    ~HomeWorld() override
    {
        playerEntityId = 0;
        EntityDatabase::instance().setServices(defaultEntityServices());
        RegionMap::instance().clearLevelMaps();
        resetWorldState();
    }

    // A 3 x 3 world of the biome, the home settlement of the culture in the middle with the buildings
    // its first level starts with, and a player who has just been made there.
    int settleHome(const std::string& culture, int biome, const StartLandscape& landscape)
    {
        resetWorldState();
        restoreBuildingContent();
        std::filesystem::create_directories(temp.root() / "saves" / "Home" / "regions");
        RegionMap& map = RegionMap::instance();
        std::vector<WorldRegion> regions(9);
        for (WorldRegion& region : regions)
            region.biome = biome;
        if (landscape.seaToTheWest)
            regions[kHomeRegion - 1].biome = kOceanBiome;
        regions[kHomeRegion].riverEdges = landscape.rivers;
        regions[kHomeRegion].roadEdges = landscape.roads;
        map.installWorld(3, regions);
        map.worldFolderName = "Home";
        map.worldSeed = landscape.seed;
        int settlementId = 0;
        {
            FactionRegistry& factions = FactionRegistry::instance();
            WorldWriteLock factionGuard(factions.lock);
            WorldWriteLock regionGuard(regionListLock());
            WorldWriteLock buildingGuard(BuildingRegistry::instance().lock);
            const SettlementDefinition& definition = LocationDatabase::instance().findSettlement(culture, 1);
            Faction& settlement = factions.createSettlement("Hearthstead", kHomeRegion, 100000, culture);
            settlement.level = 1;
            settlementId = settlement.id;
            map.worldRegions.getRegion(kHomeRegion).settlementId = settlementId;
            rollNaturalResources(definition, map.worldRegions.regions, kHomeRegion);
            placeStartingBuildings(definition, settlement, map.worldRegions.regions);
        }
        Manager& manager = Manager::instance();
        const int player = manager.createEntity();
        manager.addComponent(player, Name("hero", "Hero", "", "", ""));
        Position2D position(Kelvane::noPosition, -1);
        position.lastValue = -1;
        manager.addComponent(player, position);
        manager.addComponent(player, Player{});
        manager.addComponent(player, Actor{});
        manager.addComponent(player, Sight{});
        manager.addComponent(player, Health{});
        playerEntityId = player;
        EntityServices services = defaultEntityServices();
        services.playerEntity = [] { return playerEntityId.load(); };
        EntityDatabase::instance().setServices(services);
        return settlementId;
    }

    // The mod's buildings and their maps, which a world's reset empties with the world's own buildings:
    // kept after one load, so that each start does not read the whole mod again.
    void keepBuildingContent()
    {
        BuildingRegistry& registry = BuildingRegistry::instance();
        WorldReadLock guard(registry.lock);
        loadedDefinitions = registry.definitions;
        loadedMaps = registry.buildingMaps;
        loadedGroups = registry.groups;
        loadedLists = {registry.foodList, registry.wealthList, registry.militaryList};
    }

    void restoreBuildingContent()
    {
        BuildingRegistry& registry = BuildingRegistry::instance();
        WorldWriteLock guard(registry.lock);
        registry.definitions = loadedDefinitions;
        registry.buildingMaps = loadedMaps;
        registry.groups = loadedGroups;
        registry.foodList = loadedLists[0];
        registry.wealthList = loadedLists[1];
        registry.militaryList = loadedLists[2];
    }

    // Whether a walker on the tile can reach any tile of the surface's border, on foot alone.
    static bool walksToTheEdge(Manager& manager, const Kelvane::GridPosition& start)
    {
        const RegionMap& map = RegionMap::instance();
        const LocalMap* surface = map.levelAt(0);
        if (surface == nullptr || start.z != 0)
            return false;
        const int w = surface->width();
        const int h = surface->height();
        std::vector<char> seen(static_cast<std::size_t>(w * h), 0);
        std::deque<Kelvane::GridPosition> open{start};
        seen[static_cast<std::size_t>(start.x * h + start.y)] = 1;
        while (!open.empty()) {
            const Kelvane::GridPosition at = open.front();
            open.pop_front();
            if (at.x == 0 || at.y == 0 || at.x == w - 1 || at.y == h - 1)
                return true;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) {
                    const Kelvane::GridPosition next{at.x + dx, at.y + dy, 0};
                    if (next.x < 0 || next.y < 0 || next.x >= w || next.y >= h ||
                        seen[static_cast<std::size_t>(next.x * h + next.y)] != 0)
                        continue;
                    seen[static_cast<std::size_t>(next.x * h + next.y)] = 1;
                    if (map.isPassable(manager, next, false, true))
                        open.push_back(next);
                }
        }
        return false;
    }

    static std::string errorLines(const std::string& text)
    {
        std::string lines;
        std::size_t begin = 0;
        while (begin < text.size()) {
            std::size_t end = text.find('\n', begin);
            if (end == std::string::npos)
                end = text.size();
            const std::string line = text.substr(begin, end - begin);
            if (line.starts_with("[error]") || line.starts_with("[critical]"))
                lines += line + "\n";
            begin = end + 1;
        }
        return lines;
    }

    std::map<std::string, BuildingDefinition> loadedDefinitions;
    std::map<std::string, BuildingMap> loadedMaps;
    std::map<std::string, BuildingGroup> loadedGroups;
    std::vector<std::vector<std::string>> loadedLists;
    Kelvane::RecordingGpuBackend gpu;
    Kelvane::ScopedGpuBackend scope{gpu};
    TempWorkFolder temp;
};

class HomeStarts : public HomeWorld, public ::testing::WithParamInterface<StartLandscape>
{
};

// One world seed, with its rivers, roads and coast, per case.
TEST_P(HomeStarts, EveryFoundingCultureStartsInItsCentreBuildingWithAWayOut)
{
    const StartLandscape& landscape = GetParam();
    resetWorldState();
    ModLoader::instance().loadMods({"core_2"});
    keepBuildingContent();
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
    ModLoader::instance().loadMods({"core_2"});
    keepBuildingContent();
    settleHome("0", 8, kStartLandscapes[1]);
    createFirstFamilies(RegionMap::instance().worldRegions, Manager::instance());
    for (int run : {1, 2}) {
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            Kelvane::seedRandom(static_cast<std::uint64_t>(run) * 7919);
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
