// Walking off a region's edges and corners into its neighbours over the core mod's generators: onto
// land, a coast, another settlement's region and the open sea, and back; every arrival stands on a
// walkable tile of a drawn level, and saving and loading return there. A crossing that cannot be made
// leaves the player where it stood and saves nothing of it.

#include <deque>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "components/ActionNames.h"
#include "components/Player.h"
#include "core/GameScreen.h"
#include "core/RegionTravel.h"
#include "data/world/WorldDatabase.h"
#include "worldgen/HomeWorldTestSupport.h"
#include "worldgen/RegionCrossing.h"

namespace {

constexpr int kGrassBiome = 8;
constexpr int kForestBiome = 9;
// A biome whose only map is solid rock, without rivers, roads or a coast: nobody can stand in it.
constexpr int kSolidBiome = 97;

class RegionCrossing : public HomeWorld
{
  protected:
    ~RegionCrossing() override { WorldDatabase::instance().mapSettings.erase(kSolidBiome); }

    // Row 0 (y - 1 from the middle): another people's village, solid rock, the sea. Row 1: grass, the home
    // village, a coast. Row 2: the open sea.
    void makeWorld()
    {
        loadCoreMod();
        ProceduralMapSettings rock = WorldDatabase::instance().getBiomeMapSettings(kGrassBiome).front();
        rock.id = 970;
        rock.biome = kSolidBiome;
        rock.background = "core_2_Rock_Wall";
        rock.entities.clear();
        rock.river.clear();
        rock.road.clear();
        rock.seaEntity.clear();
        rock.hill_amount = {0, 0};
        WorldDatabase::instance().mapSettings[kSolidBiome] = {rock};
        std::vector<WorldRegion> regions(9);
        const int biomes[9] = {kForestBiome, kSolidBiome, kOceanBiome, kGrassBiome, kGrassBiome,
                               kGrassBiome,  kOceanBiome, kOceanBiome, kOceanBiome};
        for (int i = 0; i < 9; ++i)
            regions[static_cast<std::size_t>(i)].biome = biomes[i];
        settleHome("0", regions, 4242);
        // Another people's village west of the rock.
        FactionRegistry& factions = FactionRegistry::instance();
        WorldWriteLock factionGuard(factions.lock);
        WorldWriteLock regionGuard(regionListLock());
        WorldWriteLock buildingGuard(BuildingRegistry::instance().lock);
        Faction& other = factions.createSettlement("Leafhold", 0, 100000, "2");
        other.level = 1;
        RegionMap::instance().worldRegions.getRegion(0).settlementId = other.id;
        placeStartingBuildings(LocationDatabase::instance().findSettlement("2", 1), other,
                               RegionMap::instance().worldRegions.regions);
    }

    Manager& manager = Manager::instance();
    RegionMap& map = RegionMap::instance();

    Kelvane::GridPosition playerAt() const { return manager.getComponent<Position2D>(playerEntityId).grid(); }

    // The player on a walkable tile of a loaded level, in its layer there.
    void expectStandingIn(int region, const std::string& what) const
    {
        EXPECT_EQ(map.regionIndex, region) << what;
        const Kelvane::GridPosition at = playerAt();
        ASSERT_NE(map.levelAt(at.z), nullptr) << what << ": no level drawn under the player";
        EXPECT_FALSE(map.isBlocked(manager, at, false, true)) << what << ": on a tile nobody can stand on";
        const LayerStack& stack = map.tileAt(at);
        EXPECT_TRUE(std::any_of(stack.begin(), stack.end(),
                                [](const TileLayer& layer) { return layer.entityId == playerEntityId; }))
            << what << ": the player has no layer on its tile";
    }

    // Steps the player onto the edge tile of the current region nearest `wanted` that can be entered,
    // as a walk ending there would, and lets it cross.
    bool walkOff(Kelvane::GridPosition wanted)
    {
        const int last = LocalMap::kLevelSide - 1;
        const Kelvane::GridPosition edge = placePlayer(wanted, wanted.x == 0 || wanted.x == last);
        return walkOffRegionEdge(manager, edge.x, edge.y);
    }

    // Moves the player, layer and all, onto the tile nearest `wanted` along its column (else its row)
    // that can be entered.
    Kelvane::GridPosition placePlayer(Kelvane::GridPosition wanted, bool column)
    {
        Kelvane::GridPosition edge = Kelvane::noPosition;
        for (int d = 0; d < LocalMap::kLevelSide && edge == Kelvane::noPosition; ++d)
            for (const int offset : {d, -d}) {
                Kelvane::GridPosition tile = wanted;
                (column ? tile.y : tile.x) += offset;
                if (map.isInBounds(tile) && map.levelAt(0)->canEnter(manager, tile, true, true)) {
                    edge = tile;
                    break;
                }
            }
        EXPECT_NE(edge, Kelvane::noPosition) << "no edge tile to walk onto";
        Position2D& position = manager.getComponent<Position2D>(playerEntityId);
        map.removeEntityAt(playerEntityId, position.grid());
        position.x = edge.x;
        position.y = edge.y;
        position.z = 0;
        map.pushLayer(makeTileEntry(manager, playerEntityId), edge);
        return edge;
    }

    std::deque<Action>& playerQueue() { return manager.getComponent<Actor>(playerEntityId).actionQueue; }

    // The travel button's walk from a few tiles inside the home region's west edge; where it ends.
    Kelvane::GridPosition sendToWorldMap()
    {
        placePlayer({5, 60, 0}, true);
        moveToNearestMapEdge(manager, true);
        EXPECT_FALSE(playerQueue().empty()) << "no walk to the edge";
        return playerQueue().empty() ? Kelvane::noPosition : playerQueue().front().position;
    }

    // Out of the game as a player leaves it, and the world loaded again.
    void saveAndLoad()
    {
        GameScreen screen;
        screen.onExit();
        RegionMap::instance().worldFolderName = "Home";
        SaveGameIO& io = SaveGameIO::instance();
        ASSERT_TRUE(io.loadWorld());
        ASSERT_TRUE(io.loadEntities());
        ASSERT_TRUE(io.loadPlayer(manager));
        ASSERT_TRUE(io.loadRegionMap(manager, map));
        ASSERT_FALSE(io.worldDamaged);
    }

    std::map<std::string, std::string> worldFiles() const
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.root() / "saves" / "Home")) {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            files[entry.path().string()] = text.str();
        }
        return files;
    }
};

TEST_F(RegionCrossing, EveryEdgeAndCornerLeadsOntoAWalkableTileAndALoadReturnsThere)
{
    makeWorld();
    manager.enterRegion(kHomeRegion);
    expectStandingIn(kHomeRegion, "the start");
    const int last = LocalMap::kLevelSide - 1;
    struct Crossing
    {
        const char* what;
        Kelvane::GridPosition out;
        int region;
        Kelvane::GridPosition back;
    };
    // Rows grow northwards: the top edge leads to the next row of the world, the bottom edge to the
    // row before. A corner leads west or east.
    const Crossing crossings[] = {
        {"west onto grass", {0, 60, 0}, 3, {last, 60, 0}},
        {"east onto a coast", {last, 120, 0}, 5, {0, 120, 0}},
        {"north onto the open sea", {90, last, 0}, 7, {90, 0, 0}},
        {"the south-west corner", {0, 0, 0}, 3, {last, 0, 0}},
        {"the north-east corner", {last, last, 0}, 5, {0, last, 0}},
    };
    for (const Crossing& c : crossings) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(walkOff(c.out));
        expectStandingIn(c.region, "after the crossing");
        const Kelvane::GridPosition arrived = playerAt();
        saveAndLoad();
        expectStandingIn(c.region, "after a load");
        EXPECT_EQ(playerAt(), arrived);
        ASSERT_TRUE(walkOff(c.back));
        expectStandingIn(kHomeRegion, "back home");
    }

    // West, then south into another people's village in the world's first row.
    ASSERT_TRUE(walkOff({0, 60, 0}));
    ASSERT_TRUE(walkOff({60, 0, 0}));
    expectStandingIn(0, "another settlement's region");
    saveAndLoad();
    expectStandingIn(0, "another settlement's region, loaded");
}

TEST_F(RegionCrossing, ACrossingThatCannotBeMadeLeavesThePlayerWhereItStood)
{
    makeWorld();
    manager.enterRegion(kHomeRegion);

    // South into the solid rock: nobody can stand there, so the player is back on its edge tile.
    EXPECT_FALSE(walkOff({40, 0, 0}));
    expectStandingIn(kHomeRegion, "refused by the rock");
    const Kelvane::GridPosition stood = playerAt();
    EXPECT_EQ(stood.y, 0);
    EXPECT_EQ(std::count(map.savedRegionIndices.begin(), map.savedRegionIndices.end(), 1), 0)
        << "the refused region is kept nowhere";
    for (int entity : manager.getEntities(Kelvane::componentTypeId<Position2D>))
        EXPECT_NE(manager.getComponent<Position2D>(entity).region, 1) << "entity " << entity << " made for the refused region";
    saveAndLoad();
    expectStandingIn(kHomeRegion, "refused, then loaded");
    EXPECT_EQ(playerAt(), stood);

    // Past the world's southern border, which does not wrap: nothing moves and nothing is written.
    ASSERT_TRUE(walkOff({0, 60, 0}));
    ASSERT_TRUE(walkOff({60, 0, 0}));
    ASSERT_EQ(map.regionIndex, 0);
    const auto before = worldFiles();
    EXPECT_FALSE(walkOff({100, 0, 0}));
    expectStandingIn(0, "at the world's border");
    EXPECT_EQ(playerAt().y, 0);
    EXPECT_TRUE(worldFiles() == before) << "a refused crossing wrote to the world's files";
}

// A walk the world map's travel button began ends on the world map, beside the region it left,
// facing the region it walked towards; the next walk off an edge crosses again.
TEST_F(RegionCrossing, AWalkSentToTheWorldMapLeavesTheRegionForIt)
{
    makeWorld();
    manager.enterRegion(kHomeRegion);
    const Kelvane::GridPosition end = sendToWorldMap();
    ASSERT_EQ(end.x, 0) << "the nearest edge is the west one";
    ASSERT_TRUE(walkOff(end));
    EXPECT_EQ(map.regionIndex, -1);
    const Position2D& position = manager.getComponent<Position2D>(playerEntityId);
    EXPECT_EQ(position.region, kHomeRegion);
    EXPECT_EQ(position.lastValue, 3);
    const Player& player = manager.getComponent<Player>(playerEntityId);
    EXPECT_FALSE(player.leavingForWorldMap);
    EXPECT_EQ(player.state, PlayerState::WorldMapView);

    manager.enterRegion(3);
    ASSERT_EQ(map.regionIndex, 3);
    ASSERT_TRUE(walkOff({LocalMap::kLevelSide - 1, 60, 0}));
    expectStandingIn(kHomeRegion, "an ordinary walk crosses");
}

// Once the travel button's walk is given up or replaced by another order, a walk off an edge crosses
// into the neighbour, now and later.
TEST_F(RegionCrossing, AWalkToTheWorldMapCutShortLeavesLaterWalksCrossing)
{
    struct Interruption
    {
        const char* what;
        std::function<void(Manager&, std::deque<Action>&)> interrupt;
    };
    const Interruption interruptions[] = {
        {"another walk ordered",
         [](Manager&, std::deque<Action>& queue) {
             queue.clear();
             Action walk(ActionType::Moving, "Move", 0, Kelvane::GridPosition{0, 60, 0});
             walk.path = {{0, 60, 0}, {1, 60, 0}};
             queue.push_back(walk);
         }},
        {"the walk cancelled", [](Manager&, std::deque<Action>& queue) { queue.clear(); }},
        {"a fight taken up instead",
         [](Manager&, std::deque<Action>& queue) {
             queue.clear();
             queue.emplace_back(ActionType::MeleeAttacking, "Melee", 0);
         }},
        {"the minimap's walk to the edge", [](Manager& m, std::deque<Action>&) { moveToNearestMapEdge(m); }},
    };
    makeWorld();
    manager.enterRegion(kHomeRegion);
    for (const Interruption& c : interruptions) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(sendToWorldMap().x, 0);
        c.interrupt(manager, playerQueue());
        ASSERT_TRUE(walkOff({0, 60, 0}));
        expectStandingIn(3, "crossed west");
        playerQueue().clear();
        ASSERT_TRUE(walkOff({LocalMap::kLevelSide - 1, 60, 0}));
        expectStandingIn(kHomeRegion, "crossed back");
        EXPECT_FALSE(manager.getComponent<Player>(playerEntityId).leavingForWorldMap);
    }
}

} // namespace
