#pragma once
// A small world over the core mod's own content and generators: 3 x 3 regions, a home settlement of a
// culture in the middle with the buildings its first level starts with, a player just made there, and a
// save folder "Home" of its own.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/render/GpuBackend.h"
#include "Kelvane/render/RenderTestSupport.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "SourceTree.h"
#include "components/Actor.h"
#include "components/Health.h"
#include "components/Name.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Sight.h"
#include "core/WorldClock.h"
#include "core/WorldReset.h"
#include "core/maps/RegionMap.h"
#include "core/save/SaveGameIO.h"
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

inline constexpr int kHomeRegion = 4;
inline constexpr int kOceanBiome = 2;

// What differs between the seeds besides the engine: rivers, roads and a coast, as a world gives them.
struct StartLandscape
{
    std::uint64_t seed;
    const char* rivers;
    const char* roads;
    bool seaToTheWest;
};

inline const StartLandscape kStartLandscapes[] = {
    {11, "", "we", false}, {2024, "ns", "wens", false}, {77, "wn", "", true},
    {9001, "es", "ns", false}, {31337, "we", "wn", true},
};

// Whether a walker on the tile can reach any tile of the surface's border, on foot alone.
inline bool walksToTheEdge(Manager& manager, const Kelvane::GridPosition& start)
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

// The error and critical lines of a captured log.
inline std::string errorLines(const std::string& text)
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

// The core mod loaded, and a save folder of its own for the world "Home". On the recording backend that
// keeps decoded pictures: the mod's load would otherwise decode every picture ahead on the pool, and
// nothing here draws.
class HomeWorld : public RecordingGpuTest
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

    // A 3 x 3 world of the biome with the landscape's rivers, roads and coast around the middle region.
    static std::vector<WorldRegion> homeRegions(int biome, const StartLandscape& landscape)
    {
        std::vector<WorldRegion> regions(9);
        for (WorldRegion& region : regions)
            region.biome = biome;
        if (landscape.seaToTheWest)
            regions[kHomeRegion - 1].biome = kOceanBiome;
        regions[kHomeRegion].riverEdges = landscape.rivers;
        regions[kHomeRegion].roadEdges = landscape.roads;
        return regions;
    }

    int settleHome(const std::string& culture, int biome, const StartLandscape& landscape)
    {
        return settleHome(culture, homeRegions(biome, landscape), landscape.seed);
    }

    // The regions, square, the home settlement of the culture in the middle one with the buildings its
    // first level starts with, and a player who has just been made there.
    int settleHome(const std::string& culture, const std::vector<WorldRegion>& regions, std::uint64_t seed)
    {
        resetWorldState();
        restoreBuildingContent();
        std::filesystem::create_directories(temp.root() / "saves" / "Home" / "regions");
        RegionMap& map = RegionMap::instance();
        int side = 1;
        while (side * side < static_cast<int>(regions.size()))
            ++side;
        map.installWorld(side, regions);
        map.worldFolderName = "Home";
        map.worldSeed = seed;
        // A new world's clock starts in year 25, so that the first families have grown-ups.
        WorldClock::instance().year = 25;
        const int home = static_cast<int>(regions.size()) / 2;
        int settlementId = 0;
        {
            FactionRegistry& factions = FactionRegistry::instance();
            WorldWriteLock factionGuard(factions.lock);
            WorldWriteLock regionGuard(regionListLock());
            WorldWriteLock buildingGuard(BuildingRegistry::instance().lock);
            const SettlementDefinition& definition = LocationDatabase::instance().findSettlement(culture, 1);
            Faction& settlement = factions.createSettlement("Hearthstead", home, 100000, culture);
            settlement.level = 1;
            settlementId = settlement.id;
            map.worldRegions.getRegion(home).settlementId = settlementId;
            rollNaturalResources(definition, map.worldRegions.regions, home);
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

    // The core mod read once; each world after that starts from its content again.
    void loadCoreMod()
    {
        resetWorldState();
        ModLoader::instance().loadMods({"core_2"});
        keepBuildingContent();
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

    std::map<std::string, BuildingDefinition> loadedDefinitions;
    std::map<std::string, BuildingMap> loadedMaps;
    std::map<std::string, BuildingGroup> loadedGroups;
    std::vector<std::vector<std::string>> loadedLists;
    TempWorkFolder temp;
};

