// Every cavern, dungeon, clearing and simple spawn of the core mod, made on a region of each of its
// biomes: nothing goes to "errors.log", the location comes out, and what it spawned stands on the map.
// The same for the locations laid out like settlements, the seaports among them.

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/log/LogCapture.h"
#include "Kelvane/render/RenderTestSupport.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "SourceTree.h"
#include "components/Position2D.h"
#include "core/WorldReset.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/locations/LocationDatabase.h"
#include "data/manager/Manager.h"
#include "data/mods/ModLoader.h"
#include "data/world/WorldDatabase.h"
#include "worldgen/LocalMapGenerator.h"

namespace {

// The middle of a 3 x 3 world (1 + 3 * 1), so the region has neighbours on all sides.
constexpr int kCoreRegion = 4;

// On the recording backend that keeps decoded pictures: the mod's loads would otherwise decode every
// picture ahead on the pool, and the maps made here draw none.
class CoreLocations : public RecordingGpuTest
{
  protected:
    // The links have to stand before loadMods reads the mod through them, and the world is reset
    // first so that nothing from an earlier test mixes with the loaded data.
    CoreLocations()
    {
        // Only the parent folder is made, because the link itself takes the name core_2 and could
        // not be created over an existing folder.
        std::filesystem::create_directories(temp.root() / "data" / "mods");
        std::filesystem::create_directory_symlink(sourceRoot() / "data" / "mods" / "core_2",
                                                  temp.root() / "data" / "mods" / "core_2");
        std::filesystem::create_directory_symlink(sourceRoot() / "data" / "Assets", temp.root() / "Assets");
        // An empty loader takes the place of the real one, so loading the mod makes no cursors.
        AssetRegistry::instance().setCursorLoader(
            [](AssetRegistry::CursorTable&, std::int32_t, const std::string&, int, int) {});
        GlobalSettings::instance().mods = {"core_2"};
        resetWorldState();
        ModLoader::instance().loadMods({"core_2"});
    }

    // This body runs before temp and the base class are destroyed, so the world is cleared while
    // the linked folders and the recording backend still exist.
    ~CoreLocations() override
    {
        RegionMap::instance().clearLevelMaps();
        resetWorldState();
    }

    // Every entity of the region stands in a layer of its tile.
    static void expectAllStanding(Manager& manager, const std::string& what)
    {
        RegionMap& map = RegionMap::instance();
        for (int entity : manager.getEntities(Kelvane::componentTypeId<Position2D>)) {
            const Kelvane::GridPosition at = manager.getComponent<Position2D>(entity).grid();
            // An entity without a position has no tile to look up, so it is left out.
            if (at == Kelvane::noPosition)
                continue;
            const LayerStack& stack = map.tileAt(at);
            // A match in any layer will do, since other things may lie on top of the entity.
            EXPECT_TRUE(std::any_of(stack.begin(), stack.end(),
                                    [&](const TileLayer& layer) { return layer.entityId == entity; }))
                << what << ": entity " << entity;
        }
    }

    TempWorkFolder temp;
};

TEST_F(CoreLocations, EveryUndergroundAndOpenLocationComesOutCleanlyOnEachOfItsBiomes)
{
    // With no definitions loaded the rest of the test would say nothing about the mod, so it stops
    // here.
    ASSERT_FALSE(EntityDatabase::instance().definitions().empty());
    int made = 0;
    for (const auto& [id, location] : LocationDatabase::instance().specialLocations) {
        const auto kind = static_cast<LocationKind>(location.algorithm.algorithm);
        // The algorithm is stored as a number, hence the cast above. Locations of the Settlement
        // kind are left to the next test.
        if (kind != LocationKind::Cavern && kind != LocationKind::Dungeon && kind != LocationKind::Clearing &&
            kind != LocationKind::SimpleSpawn)
            continue;
        for (int biome : location.biomes) {
            const std::vector<ProceduralMapSettings>& choices = WorldDatabase::instance().getBiomeMapSettings(biome);
            // Generation needs map settings, so a biome without any is passed over and doesn't
            // count as made.
            if (choices.empty())
                continue;
            // All nine regions share the biome and only the middle one gets the location, so the
            // neighbours bring in no other terrain.
            std::vector<WorldRegion> regions(9);
            for (WorldRegion& region : regions)
                region.biome = biome;
            regions[kCoreRegion].specialLocation = id;
            RegionMap& map = RegionMap::instance();
            map.installWorld(3, regions);
            // A new manager for each pass keeps the entities of one location out of the check of
            // the next.
            Manager manager;
            manager.registerComponents();
            const std::string what = id + " in biome " + std::to_string(biome);
            // Opened anew for each pass, so an error is reported under the location and biome that
            // caused it.
            LogCapture errors("errors.log");
            LocalMapGenerator generator(1, kCoreRegion);
            generator.generateRegion(manager, kCoreRegion, map.worldRegions.getRegion(kCoreRegion), choices.front());
            EXPECT_EQ(errors.text(), "") << what;
            // The region is fetched again after generation; a width above 0 shows that a rectangle
            // was recorded for the location.
            EXPECT_GT(map.worldRegions.getRegion(kCoreRegion).specialLocationRect.width, 0) << what;
            expectAllStanding(manager, what);
            // The levels go only after expectAllStanding has read them, and before the next pass
            // installs its world.
            map.clearLevelMaps();
            ++made;
        }
    }
    // Both loops can skip everything, so this keeps the test from passing without having generated
    // a single map.
    EXPECT_GT(made, 0);
}

TEST_F(CoreLocations, EverySettlementLikeLocationStandsWithItsCentreOnEachOfItsBiomes)
{
    int made = 0;
    for (const auto& [id, location] : LocationDatabase::instance().specialLocations) {
        if (static_cast<LocationKind>(location.algorithm.algorithm) != LocationKind::Settlement)
            continue;
        for (int biome : location.biomes) {
            const std::vector<ProceduralMapSettings>& choices = WorldDatabase::instance().getBiomeMapSettings(biome);
            if (choices.empty())
                continue;
            std::vector<WorldRegion> regions(9);
            for (WorldRegion& region : regions)
                region.biome = biome;
            regions[kCoreRegion].specialLocation = id;
            RegionMap& map = RegionMap::instance();
            map.installWorld(3, regions);
            Manager manager;
            manager.registerComponents();
            const std::string what = id + " in biome " + std::to_string(biome);
            LogCapture errors("errors.log");
            LocalMapGenerator generator(1, kCoreRegion);
            generator.generateRegion(manager, kCoreRegion, map.worldRegions.getRegion(kCoreRegion), choices.front());
            EXPECT_EQ(errors.text(), "") << what;
            const LocationRect rect = map.worldRegions.getRegion(kCoreRegion).specialLocationRect;
            EXPECT_GT(rect.width, 0) << what;
            // The centre map's first ground name lies inside the location's rectangle.
            std::string floor;
            // A location without a centre map leaves floor empty, which makes floored start out
            // true below, so the tile search is skipped and the check passes. The location must
            // have at least one scenario.
            if (!location.scenarios.front().centerMaps.empty()) {
                BuildingRegistry& registry = BuildingRegistry::instance();
                // The read lock covers the walk through the building map and ends with this block;
                // the name is copied out, so the tile search needs no lock.
                WorldReadLock guard(registry.lock);
                for (const auto& column : registry.getBuildingMap(location.scenarios.front().centerMaps.front()).levels.at(0))
                    for (const auto& cell : column)
                        if (floor.empty() && !cell.empty())
                            floor = cell.front();
            }
            bool floored = floor.empty();
            // Both ends of the rectangle are inclusive. Only the surface, z = 0, is searched, and
            // both loops end once a tile with the name is found.
            for (int x = rect.x0; x <= rect.x1 && !floored; ++x)
                for (int y = rect.y0; y <= rect.y1 && !floored; ++y)
                    for (const TileLayer& layer : map.tileAt({x, y, 0}))
                        floored = floored || layer.name == floor;
            EXPECT_TRUE(floored) << what;
            expectAllStanding(manager, what);
            map.clearLevelMaps();
            ++made;
        }
    }
    EXPECT_GT(made, 0);
}

} // namespace
