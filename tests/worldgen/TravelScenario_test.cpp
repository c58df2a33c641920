// A short journey in one world, headless: into a region, off its west edge, back in, down a level,
// out of the game and the world loaded again.

#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Kelvane/io/TempWorkFolder.h"
#include "SourceTree.h"
#include "components/ComponentType.h"
#include "components/Name.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Sight.h"
#include "core/GameScreen.h"
#include "core/RegionTravel.h"
#include "core/WorldClock.h"
#include "core/WorldReset.h"
#include "core/maps/RegionMap.h"
#include "core/save/SaveGameIO.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTestSupport.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/mods/ModTraces.h"
#include "data/texts/MessageDatabase.h"
#include "data/texts/MessageLog.h"
#include "data/world/WorldDatabase.h"

namespace {

constexpr int kScenarioBiome = 81;
// In a world 30 regions wide, 57 lies directly east of world tile 56, where the player starts.
// That is why the player arrives at the west edge and goes back to 56 when leaving by it.
constexpr int kScenarioRegion = 57;

// The world, map, clock and databases used here are singletons, so the fixture resets them before
// and after each test. Saves go to a temporary folder. A test calls makeWorld first, since the
// constructor prepares only definitions and folders.
class TravelScenario : public ::testing::Test
{
  protected:
    TravelScenario()
    {
        resetWorldState();
        io.savesFolder = (temp.root() / "saves").string();
        // The folder name has to match the worldFolderName that makeWorld sets.
        std::filesystem::create_directories(temp.root() / "saves" / "Vale" / "regions");
        MessageDatabase& messages = MessageDatabase::instance();
        // Members are built before this body runs, so savedTexts already exists when the text
        // tables are replaced here.
        messages.document = readJsonFixture(coreMessages);
        messages.readSections(true);
        using nlohmann::json;
        EntityDatabase::instance().loadDefinitions(
            {{"floor", json{{"id", "floor"}, {"name", "Floor"}, {"description", ""}, {"components", json::array({"name"})}}},
             {"wall", json{{"id", "wall"},
                           {"name", "Wall"},
                           {"description", ""},
                           {"components", json::array({"name", "collidable"})}}}});
        ProceduralMapSettings plain;
        // These are the only settings for the biome, so a region made here has to use them. The
        // journey reads the id 3 back from the region after it was loaded.
        plain.id = 3;
        plain.biome = kScenarioBiome;
        plain.background = "floor";
        WorldDatabase::instance().mapSettings[kScenarioBiome] = {plain};
    }

    ~TravelScenario() override
    {
        WorldDatabase::instance().mapSettings.erase(kScenarioBiome);
        EntityDatabase::instance().loadDefinitions({});
        EntityDatabase::instance().setServices(defaultEntityServices());
        MessageLog::instance().lines.clear();
        resetWorldState();
    }

    // The stand-in for a new world: 30 regions a side, all of one biome, the player on world tile 56.
    void makeWorld()
    {
        map.worldFolderName = "Vale";
        map.worldRegions.name = "Vale";
        map.worldRegions.size = 30;
        // One entry for each region: 30 * 30 = 900.
        map.worldRegions.regions.assign(900, WorldRegion{});
        for (WorldRegion& region : map.worldRegions.regions)
            region.biome = kScenarioBiome;
        clock.year = 2;
        clock.day = 10;
        clock.minute = 300.0f;
        Manager& manager = Manager::instance();
        player = manager.createEntity();
        manager.addComponent(player, Name("hero", "Hero", "", "", ""));
        // On the world map the player has no grid position and the region is -1; lastValue holds
        // the world tile instead.
        Position2D position(Kelvane::noPosition, -1);
        position.lastValue = 56;
        manager.addComponent(player, position);
        manager.addComponent(player, Player{});
        manager.addComponent(player, Sight{});
        playerEntityId = player;
        EntityServices services = defaultEntityServices();
        // The id is read at each call and not copied, so the service follows the player when the
        // id drops to 0 on exit and is set again by loading.
        services.playerEntity = [] { return playerEntityId.load(); };
        EntityDatabase::instance().setServices(services);
    }

    Kelvane::GridPosition playerAt() const
    {
        return Manager::instance().getComponent<Position2D>(playerEntityId).grid();
    }

    // Declared ahead of temp so that the path is made absolute before the temporary folder is set
    // up; a later change of the working folder cannot then break it.
    const std::filesystem::path coreMessages =
        std::filesystem::absolute(sourceRoot() / "data" / "mods" / "core_2" / "messages.json");
    // Every text table goes back as it was once the fixture is gone.
    SavedModTexts savedTexts;
    TempWorkFolder temp;
    SaveGameIO& io = SaveGameIO::instance();
    RegionMap& map = RegionMap::instance();
    WorldClock& clock = WorldClock::instance();
    int player = 0;
};

TEST_F(TravelScenario, AJourneyComesBackWhereItWasLeft)
{
    makeWorld();
    Manager& manager = Manager::instance();

    manager.enterRegion(kScenarioRegion);
    ASSERT_EQ(map.regionIndex, kScenarioRegion);
    // The player stands one tile in from the west edge, halfway up its 192 tiles, and looks east,
    // away from the edge just crossed.
    EXPECT_EQ(playerAt(), (Kelvane::GridPosition{1, 96, 0}));
    const Sight& sight = manager.getComponent<Sight>(player);
    EXPECT_EQ(glm::ivec2(sight.value1, sight.value2), glm::ivec2(1, 0));
    // A cellar to go down to later, kept with the region.
    LocalMap cellar;
    for (int x = 0; x < cellar.width(); ++x)
        for (int y = 0; y < cellar.height(); ++y)
            cellar.pushLayer(EntityDatabase::instance().makeTileEntry("floor"), {x, y, -1});
    // The cellar must be in the map before the player leaves, because it is expected back when the
    // region is loaded.
    map.setLevelMap(cellar, {0, 0, -1});

    ASSERT_TRUE(manager.leaveRegionToWorldMap(0, 96));
    EXPECT_EQ(manager.getComponent<Position2D>(player).lastValue, 56);
    // The clock began at 300, so the first entry and the way out have cost 50 minutes together.
    EXPECT_FLOAT_EQ(clock.minute, 350.0f);
    EXPECT_EQ(map.regionIndex, -1);

    manager.enterRegion(kScenarioRegion);
    ASSERT_EQ(map.regionIndex, kScenarioRegion);
    EXPECT_FALSE(io.worldDamaged);
    EXPECT_EQ(map.savedRegionIndices, std::vector<int>{kScenarioRegion}) << "loaded, not made again";
    EXPECT_EQ(map.worldRegions.getRegion(kScenarioRegion).proceduralSettingsId, 3);
    ASSERT_NE(map.levelAt(-1), nullptr) << "the cellar came back with the region";
    EXPECT_EQ(playerAt(), (Kelvane::GridPosition{1, 96, 0}));

    ASSERT_TRUE(ChangeMap(manager, {40, 50, -1}));
    EXPECT_EQ(map.currentLevel, (Kelvane::GridPosition{0, 0, -1}));
    // 350 + 25 gives the 375 expected after loading, so neither the second entry nor the way down
    // may add any time.
    clock.advance(25.0f);

    GameScreen screen;
    screen.onExit();
    // With the player id at 0 after the exit, the id checked further down can only have come from
    // the save.
    EXPECT_EQ(playerEntityId, 0);

    map.worldFolderName = "Vale";
    // The world is loaded first, then entities, player and region. Assertions end the test at the
    // first step that fails, so the checks below never look at a half-loaded game.
    ASSERT_TRUE(io.loadWorld());
    ASSERT_TRUE(io.loadEntities());
    ASSERT_TRUE(io.loadPlayer(Manager::instance()));
    ASSERT_TRUE(io.loadRegionMap(Manager::instance(), map));
    EXPECT_FALSE(io.worldDamaged);
    // Only a nonzero id is asked for, not the old one, so the checks that follow go through
    // playerEntityId and not through the player member.
    ASSERT_NE(playerEntityId, 0);
    EXPECT_EQ(map.regionIndex, kScenarioRegion);
    EXPECT_EQ(map.currentLevel, (Kelvane::GridPosition{0, 0, -1}));
    EXPECT_EQ(playerAt(), (Kelvane::GridPosition{40, 50, -1}));
    EXPECT_EQ(Manager::instance().getComponent<Position2D>(playerEntityId).region, kScenarioRegion);
    EXPECT_FLOAT_EQ(clock.minute, 375.0f);
    EXPECT_EQ(clock.day, 10);
    EXPECT_EQ(clock.year, 2);
}

TEST_F(TravelScenario, WithEveryEdgeEntryWalledThePlayerStandsNearestTheMiddleOfTheArrivalEdge)
{
    makeWorld();
    Manager& manager = Manager::instance();
    manager.enterRegion(kScenarioRegion);
    ASSERT_EQ(map.regionIndex, kScenarioRegion);
    // Walls one tile in from every edge: no edge entry in any of the nine directions.
    const TileLayer wall = EntityDatabase::instance().makeTileEntry("wall");
    ASSERT_TRUE(wall.blocksMovement);
    // With a side of 192 the last index is 191, so 1 and 190 are the lines one tile in. Each line
    // runs the full length, so crossings such as (1, 1) get two walls, and the outermost tiles
    // stay free except where the lines cut through them.
    for (int i = 0; i < LocalMap::kLevelSide; ++i)
        for (const Kelvane::GridPosition at : {Kelvane::GridPosition{1, i, 0}, Kelvane::GridPosition{190, i, 0},
                                               Kelvane::GridPosition{i, 1, 0}, Kelvane::GridPosition{i, 190, 0}})
            map.pushLayer(wall, at);
    // Leaving and entering again makes the game choose a new place for the player, this time with
    // the walls standing.
    ASSERT_TRUE(manager.leaveRegionToWorldMap(0, 96));

    manager.enterRegion(kScenarioRegion);
    ASSERT_EQ(map.regionIndex, kScenarioRegion);
    // The usual place at (1, 96) is walled, so the player ends up on the edge itself, in the same
    // row.
    EXPECT_EQ(playerAt(), (Kelvane::GridPosition{0, 96, 0}));
    // The position component and the tile must agree: the player's entity has to lie on top of the
    // tile the component names.
    EXPECT_EQ(map.topLayerAt({0, 96, 0}).entityId, player);
}

} // namespace
