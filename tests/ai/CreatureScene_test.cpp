// Whole turns on a full-size level: a wolf that sees the player chases it and bites while the deer
// wander, and a crowd ends each run from one seed in the same place.

#include <random>

#include <gtest/gtest.h>

#include "ai/AITestSupport.h"
#include "ai/PursuitPlans.h"
#include "ai/StandInWalker.h"
#include "data/entities/EntityTemplates.h"

namespace {

class CreatureSceneTest : public AIWorld
{
  protected:
    void SetUp() override
    {
        AIWorld::SetUp();
        // Bare teeth reach the next tile.
        EntityTemplates::instance().start();
    }

    // A 192-tile level with one tile in forty walled, the same for a seed.
    void scatteredLevel(std::uint64_t seed)
    {
        // The engine's output is fixed by the standard and used directly with a remainder, so a
        // seed gives the same walls on each platform. The order of the two loops is part of the
        // layout too, since each tile takes the next draw.
        std::mt19937_64 engine(seed);
        std::vector<Kelvane::GridPosition> walls;
        for (int x = 0; x < 192; ++x)
            for (int y = 0; y < 192; ++y)
                if (engine() % 40 == 0)
                    walls.push_back({x, y, 0});
        makeLevel(192, walls);
    }

    // Searches growing squares around the tile, beginning with the tile itself. Within a square
    // the lowest x and y come first, so if (60, 60) is taken, (59, 59) is tried next. When nothing
    // is free within nine tiles the given tile comes back, though it is blocked.
    Kelvane::GridPosition freeTileNear(const Kelvane::GridPosition& at)
    {
        for (int r = 0; r < 10; ++r)
            for (int dx = -r; dx <= r; ++dx)
                for (int dy = -r; dy <= r; ++dy) {
                    const Kelvane::GridPosition tile{at.x + dx, at.y + dy, 0};
                    if (RegionMap::instance().isPassable(manager, tile, true, true))
                        return tile;
                }
        return at;
    }

    std::uint64_t crowdRun(std::uint64_t seed)
    {
        // Everything that outlasts a run is put back first: levels, entities, the id counter, the
        // clock and both generators. Leaving one out could let the first run leak into the second.
        // The components are registered again after the reset and before any creature is made.
        RegionMap::instance().clearLevelMaps();
        manager.reset();
        manager.registerComponents();
        manager.entityCounter = 1;
        WorldClock::instance() = WorldClock{};
        Kelvane::seedRandom(seed);
        AWander::random().seed(1);
        scatteredLevel(seed);
        player = creature(freeTileNear({96, 96, 0}), {"human"}, {});
        // The player acts through turn.wait, so the mind that creature() gave it is taken away.
        manager.removeComponent(player, Kelvane::componentTypeId<ArtificialIntelligence>);
        manager.addComponent(player, Player{});
        playerEntityId = player;
        std::mt19937_64 placing(seed);
        for (int i = 0; i < 200; ++i) {
            // Values in braces are evaluated left to right, so x takes the first draw and y the
            // second. As arguments in parentheses their order would be open.
            const Kelvane::GridPosition at{static_cast<int>(placing() % 192), static_cast<int>(placing() % 192), 0};
            // One in five is a wolf, which makes 40 wolves and 160 deer.
            if (i % 5 == 0)
                creature(freeTileNear(at), {"wolf"}, {"human", "deer"});
            else
                creature(freeTileNear(at), {"deer"}, {});
        }
        StandInTurn turn(manager);
        for (int i = 0; i < 100; ++i)
            turn.wait(player);
        return standInSceneHash(manager);
    }
};

TEST_F(CreatureSceneTest, WolfThatSeesThePlayerChasesAndBitesWhileDeerWander)
{
    scatteredLevel(3);
    const Kelvane::GridPosition home{100, 100, 0};
    // Nothing between the two to begin with.
    LocalMap& level = *RegionMap::instance().levelAt(0);
    // Clears the row from x 88 to 100, with the wolf to stand on 93 and the player on 100.
    // Clearing a tile also takes its ground, so a floor is laid again.
    for (int x = home.x - 12; x <= home.x; ++x) {
        level.clearTile({x, home.y, 0});
        TileLayer floor;
        floor.name = "floor";
        level.pushLayer(floor, {x, home.y, 0});
    }
    level.changed = true;
    // The areas were worked out with the walls still in place, so they are computed again before
    // anyone plans a path.
    level.computeAreas(manager);
    moveTo(player, home);
    const int wolf = creature({home.x - 7, home.y, 0}, {"wolf"}, {"human"});
    const int deer = creature(freeTileNear({60, 60, 0}), {"deer"}, {});
    const Kelvane::GridPosition deerHome = manager.getComponent<Position2D>(deer).grid();
    // Out wandering the other way when it notices the player.
    const Kelvane::GridPosition start = manager.getComponent<Position2D>(wolf).grid();
    Action roam(ActionType::Moving, "Walking", 0, Kelvane::GridPosition{start.x - 10, start.y, 0});
    // The path is stored with its destination first: x 83 at the front and the wolf's next step, x
    // 92, at the back.
    for (int x = start.x - 10; x < start.x; ++x)
        roam.path.push_back({x, start.y, 0});
    queueOf(wolf).push_back(roam);
    queueOf(wolf).emplace_back(ActionType::Standing, "Wander", 0, roam.position);

    StandInTurn turn(manager);
    Kelvane::GridPosition last = manager.getComponent<Position2D>(wolf).grid();
    bool chased = false;
    for (int minute = 0; minute < 40 && turn.walker.blows.empty(); ++minute) {
        turn.wait(player);
        const Kelvane::GridPosition now = manager.getComponent<Position2D>(wolf).grid();
        // The larger of the two differences counts, so a diagonal step is one step as well.
        EXPECT_LE(std::max(std::abs(now.x - last.x), std::abs(now.y - last.y)), 1) << "one step a minute";
        last = now;
        const auto& queue = queueOf(wolf);
        // Kept once true, because the chase may have left the queue by the time the loop ends.
        chased = chased || (!queue.empty() && queue.front().name == "Chasing" && queue.front().target == player);
    }
    EXPECT_TRUE(chased);
    ASSERT_FALSE(turn.walker.blows.empty());
    EXPECT_EQ(turn.walker.blows.front().attacker, wolf);
    EXPECT_EQ(turn.walker.blows.front().target, player);
    const Kelvane::GridPosition bitten = manager.getComponent<Position2D>(wolf).grid();
    EXPECT_LE(std::max(std::abs(bitten.x - home.x), std::abs(bitten.y - home.y)), 1);
    const Health& health = manager.getComponent<Health>(player);
    // The first recorded blow need not have cost health yet, so up to three more turns are allowed
    // for it.
    for (int minute = 0; minute < 3 && health.current == health.maximum; ++minute)
        turn.wait(player);
    EXPECT_LT(health.current, health.maximum) << "the bite landed";
    EXPECT_NE(manager.getComponent<Position2D>(deer).grid(), deerHome) << "the deer wandered off";
    for (const Blow& blow : turn.walker.blows)
        EXPECT_NE(blow.attacker, deer);
}

TEST_F(CreatureSceneTest, CrowdEndsAlikeFromOneSeed)
{
    const std::uint64_t first = crowdRun(11);
    // The second run follows in the same process, so state left over from the first would show as
    // a different hash.
    const std::uint64_t second = crowdRun(11);
    EXPECT_EQ(first, second);
}

} // namespace
