/*
 * Connects the engine's shared services at start-up: toasts, link handling, and the callbacks
 * through which entity spawning reaches the region map and the player id. Each test runs a start
 * function, then uses the connected service and looks at the effect on the singleton behind it.
 * Because those singletons outlive a test, the changed settings, maps and services are put back at
 * the end.
 */
#include <gtest/gtest.h>

#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/widgets/LinkEventRegistry.h"
#include "Kelvane/widgets/ToastList.h"
#include "core/StartUpServices.h"
#include "core/WorldMapListener.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/mods/ModLoader.h"

namespace {

TEST(StartUpServices, FinishingSetsUpTheToastsAndTheLinkListeners)
{
    GlobalSettings& settings = GlobalSettings::instance();
    const glm::ivec2 savedResolution = settings.resolution;
    settings.resolution = {1366, 768};
    const Kelvane::Texture box{4242, 64, 32, {}};
    // The toast background is recognised by this texture id, so the image must be registered
    // before the services are finished.
    AssetRegistry::instance().uiImages[133] = box;

    finishStartUpServices();
    // A second run must leave the same set-up and a working listener.
    finishStartUpServices();

    const Kelvane::ToastList& toasts = Kelvane::ToastList::instance();
    EXPECT_FLOAT_EQ(toasts.lifetime, 15000.0f);
    // The anchor's x is the full screen width, 1366, taken from the resolution set above.
    EXPECT_EQ(toasts.anchor, glm::vec2(1366.0f, 451.0f));
    EXPECT_EQ(toasts.background.id, box.id);

    ASSERT_NE(worldMapListener(), nullptr);
    EXPECT_EQ(&worldMapListener()->manager, &Manager::instance());
    // The listener asks this function for the world's side, so it is set before the link is sent;
    // tile (5, 6) fits in a side of 8.
    worldMapListener()->setWorldSide([] { return 8; });
    LinkEventRegistry::instance().dispatch("worldMap@5,6");
    EXPECT_EQ(worldMapListener()->requestedFocus, glm::ivec2(5, 6));

    settings.resolution = savedResolution;
    AssetRegistry::instance().uiImages.erase(133);
}

TEST(StartUpServices, SpawningRecordsAndLaysThroughTheRegionMap)
{
    startRegionMap();
    RegionMap& map = RegionMap::instance();
    const EntityServices& services = EntityDatabase::instance().services();
    map.regionIndex = 41;
    map.setLevelMap(LocalMap({4, 4}), {0, 0, 0});
    TileLayer layer;
    layer.name = "campfire";

    services.addUniqueEntity("spawn_test_dragon");
    services.pushLayer(layer, {2, 3, 0});
    // Depth 5 has no level, so this push must pass without harm.
    services.pushLayer(layer, {2, 3, 5});
    EXPECT_TRUE(map.worldChanges.hasUniqueEntity("spawn_test_dragon"));
    EXPECT_EQ(services.currentRegion(), 41);
    EXPECT_EQ(map.topLayerAt({2, 3, 0}).name, "campfire");

    // What the ingredient choice reads of a region: its natural resources and its special location.
    const WorldRegions savedWorld = map.worldRegions;
    map.worldRegions.size = 1;
    map.worldRegions.regions.assign(1, WorldRegion{});
    // The counts 2 and 1 are dropped in the answer; the names stay in this order.
    map.worldRegions.regions[0].features.entries = {NamedCount{"flint", 2}, NamedCount{"reed", 1}};
    map.worldRegions.regions[0].specialLocation = "barrow";
    const std::optional<RegionResources> found = services.regionResources(0);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->naturalResources, (std::vector<std::string>{"flint", "reed"}));
    EXPECT_EQ(found->specialLocation, "barrow");
    // With one region, 1 is just past the end and -1 just before the start; both give an empty
    // optional, not a default region.
    EXPECT_FALSE(services.regionResources(1).has_value());
    EXPECT_FALSE(services.regionResources(-1).has_value());
    map.worldRegions = savedWorld;

    // A full mod load clears the world changes (its core pictures left out here: no window).
    ModLoader& loader = ModLoader::instance();
    loader.setCoreAssetLoader([] {});
    loader.clearAll({});
    loader.setCoreAssetLoader({});
    EXPECT_FALSE(map.worldChanges.hasUniqueEntity("spawn_test_dragon"));

    map.clearLevelMaps();
    map.regionIndex = -1;
    // Drops the callbacks into the region map, so later tests spawn with the defaults.
    EntityDatabase::instance().setServices(defaultEntityServices());
}

TEST(StartUpServices, SpawningKnowsThePlayerThePlayerCreationMade)
{
    startPlayerEntity();
    const EntityServices& services = EntityDatabase::instance().services();
    EXPECT_EQ(services.playerEntity(), 0);
    playerEntityId = 17;
    // The service reads the id when it is called, not when it was set up: the answer follows from
    // 0 to 17 without another start.
    EXPECT_EQ(services.playerEntity(), 17);

    playerEntityId = 0;
    EntityDatabase::instance().setServices(defaultEntityServices());
}

} // namespace
