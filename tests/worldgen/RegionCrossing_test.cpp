// Walking off a region's edges and corners into its neighbours over the core mod's generators: onto
// land, a coast, another settlement's region and the open sea, and back; every arrival stands on a
// walkable tile of a drawn level, and saving and loading return there. A crossing that cannot be made
// leaves the player where it stood and saves nothing of it.

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <set>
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

    // Walks off at the edge tile nearest `wanted` and expects the player across that edge in `region`,
    // at the matching place along it: on the very tile when it was free, else on a tile near it from
    // which that edge can be walked to again.
    void crossAndExpectMatchingPlace(Kelvane::GridPosition wanted, int region)
    {
        const int last = LocalMap::kLevelSide - 1;
        const bool column = wanted.x == 0 || wanted.x == last;
        const Kelvane::GridPosition left = placePlayer(wanted, column);
        ASSERT_TRUE(walkOffRegionEdge(manager, left.x, left.y));
        expectStandingIn(region, "after the crossing");
        const int alongX = std::clamp(left.x, 1, last - 1);
        const int alongY = std::clamp(left.y, 1, last - 1);
        Kelvane::GridPosition matching{alongX, alongY, 0};
        Kelvane::GridPosition edge{alongX, alongY, 0};
        if (left.x == 0 || left.x == last) {
            matching.x = left.x == 0 ? last - 1 : 1;
            edge.x = left.x == 0 ? last : 0;
        } else {
            matching.y = left.y == 0 ? last - 1 : 1;
            edge.y = left.y == 0 ? last : 0;
        }
        const Kelvane::GridPosition at = playerAt();
        if (at != matching) {
            EXPECT_TRUE(map.isBlocked(manager, matching, true, true))
                << "left at (" << left.x << ", " << left.y << "), arrived at (" << at.x << ", " << at.y
                << ") though (" << matching.x << ", " << matching.y << ") was free";
            EXPECT_LE(std::max(std::abs(at.x - matching.x), std::abs(at.y - matching.y)), 8)
                << "arrived at (" << at.x << ", " << at.y << "), far from (" << matching.x << ", " << matching.y
                << ")";
        }
        LocalMap& surface = *map.levelAt(0);
        surface.computeAreas(manager);
        bool back = false;
        for (int along = 0; along <= last && !back; ++along) {
            Kelvane::GridPosition tile = edge;
            (edge.x == 0 || edge.x == last ? tile.y : tile.x) = along;
            back = surface.canEnter(manager, tile, false, true) && surface.isReachable(at, tile);
        }
        EXPECT_TRUE(back) << "no way back to the edge crossed from (" << at.x << ", " << at.y << ")";
    }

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

// Never the settlement's middle nor the middle of the edge: into wild land and into a settlement's
// region, on a first visit and a return, over corners, and after a load.
TEST_F(RegionCrossing, AWalkOverAnEdgeArrivesAcrossItAtTheMatchingPlace)
{
    makeWorld();
    manager.enterRegion(kHomeRegion);
    const int last = LocalMap::kLevelSide - 1;
    struct Crossing
    {
        const char* what;
        Kelvane::GridPosition out;
        int region;
        bool thenLoad;
    };
    const Crossing crossings[] = {
        {"west into wild grass, its first visit", {0, 40, 0}, 3, false},
        {"east back into the home village", {last, 40, 0}, kHomeRegion, false},
        {"west into the grass again", {0, 150, 0}, 3, true},
        {"east home after a load", {last, 150, 0}, kHomeRegion, true},
        {"east onto a coast", {last, 70, 0}, 5, false},
        {"west home from the coast", {0, 70, 0}, kHomeRegion, false},
        {"over the south-west corner", {0, 0, 0}, 3, false},
        {"south into another people's village", {20, 0, 0}, 0, true},
        {"north out of that village", {20, last, 0}, 3, false},
        {"over the north-east corner home", {last, last, 0}, kHomeRegion, false},
    };
    for (const Crossing& c : crossings) {
        SCOPED_TRACE(c.what);
        crossAndExpectMatchingPlace(c.out, c.region);
        if (c.thenLoad) {
            const Kelvane::GridPosition arrived = playerAt();
            saveAndLoad();
            EXPECT_EQ(playerAt(), arrived);
        }
    }

    // Home again over a row whose tile beside the west edge is taken: the nearest free one.
    std::set<int> takenRows;
    for (int y = 10; y < last - 10; ++y)
        if (map.isBlocked(manager, {1, y, 0}, false, true))
            takenRows.insert(y);
    ASSERT_FALSE(takenRows.empty()) << "nothing stands beside the home region's west edge";
    crossAndExpectMatchingPlace({0, 40, 0}, 3);
    const auto open = std::find_if(takenRows.begin(), takenRows.end(), [&](int y) {
        return map.levelAt(0)->canEnter(manager, {last, y, 0}, true, true);
    });
    ASSERT_NE(open, takenRows.end()) << "the grass region's east edge is closed on every such row";
    crossAndExpectMatchingPlace({last, *open, 0}, kHomeRegion);
    EXPECT_NE(playerAt(), (Kelvane::GridPosition{1, *open, 0}));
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
