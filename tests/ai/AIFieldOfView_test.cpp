// What a creature's sight records and how it judges what it sees.

#include <functional>
#include <mutex>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "ai/AIFieldOfView.h"
#include "ai/AITestSupport.h"
#include "components/ActionNames.h"
#include "components/Bounty.h"
#include "components/Controlled.h"
#include "components/Dialogue.h"
#include "components/Effects.h"
#include "components/Member.h"
#include "data/history/CompanyRegistry.h"

namespace {

// Runs sight passes by hand. A creature looks when its fovDirty flag is set, and what it finds
// goes into its AI's visible, visibleEnemies and visibleFriends sets, which the small helpers
// query by entity id. One view serves the whole test, so whatever it keeps from one pass to the
// next is tested along with the sight itself.
class CreatureSightTest : public AIWorld
{
  protected:
    void SetUp() override
    {
        AIWorld::SetUp();
        WorldClock::instance().phase = 5;
        view = std::make_unique<AIFieldOfView>(manager);
    }

    // Marks just this viewer as due. Other creatures keep their flags, so one that is still
    // waiting may look in the same pass.
    void look(int viewer)
    {
        manager.getComponent<Sight>(viewer).fovDirty = true;
        view->update(16.0f);
    }
    void lookAll()
    {
        for (int entity : manager.view<Sight, ArtificialIntelligence>())
            manager.getComponent<Sight>(entity).fovDirty = true;
        view->update(16.0f);
    }
    // Deer in rows from y 16 up: enough of them make the pass read the level whole at once.
    void addCrowd(int deer)
    {
        // Deer 0 to 31 fill row 16 and deer 32 starts row 17, so a crowd of 160 takes up rows 16
        // to 20 completely. The level must be at least 32 wide.
        for (int i = 0; i < deer; ++i)
            creature({i % 32, 16 + i / 32, 0}, {"deer"}, {});
    }

    bool sees(int viewer, int seen) { return aiOf(viewer).visible.count(static_cast<std::uint32_t>(seen)) != 0; }
    bool foe(int viewer, int seen)
    {
        return aiOf(viewer).visibleEnemies.count(static_cast<std::uint32_t>(seen)) != 0;
    }
    bool friendOf(int viewer, int seen)
    {
        return aiOf(viewer).visibleFriends.count(static_cast<std::uint32_t>(seen)) != 0;
    }

    std::unique_ptr<AIFieldOfView> view;
};

// Each case gives a fresh wolf two queued actions and lets it discover the player two tiles away.
// Whether the queue is dropped depends on the last action: walking gives way, while resting,
// fleeing and turning go on. A melee attack goes on if it has a target and is dropped if it has
// none.
TEST_F(CreatureSightTest, NewEnemyBreaksOffByTheLastQueuedAction)
{
    struct Case
    {
        Action last;
        bool interrupted;
    };
    const Case cases[] = {
        {Action(ActionType::Moving, "Walking", 0, Kelvane::GridPosition{9, 9, 0}), true},
        {Action(ActionType::Resting, "Rest"), false},
        {Action(ActionType::Fleeing, "Fleeing", 3), false},
        {Action(ActionType::MeleeAttacking, "Melee", 3), false},
        {Action(ActionType::MeleeAttacking, "Melee"), true},
        {Action(ActionType::Rotating, "Rotate"), false},
    };
    moveTo(player, {6, 5, 0});
    for (const Case& c : cases) {
        const int wolf = creature({4, 5, 0}, {"wolf"}, {"human"});
        // The same action stands first in each case, so the differing results can come only from
        // the last one.
        queueOf(wolf).emplace_back(ActionType::Standing, "Idle");
        queueOf(wolf).push_back(c.last);
        look(wolf);
        EXPECT_TRUE(foe(wolf, player));
        EXPECT_EQ(queueOf(wolf).empty(), c.interrupted) << c.last.name;
        // The wolf leaves the map before it is destroyed, so the next one finds the tile free and
        // no dead entity stays on it.
        RegionMap::instance().removeEntityAt(wolf, {4, 5, 0});
        manager.destroyEntity(wolf);
    }
    // Each sighting asks for combat music and reports a tutorial subject once, including those
    // that leave the queue alone.
    EXPECT_EQ(combatMusicRequests, static_cast<int>(std::size(cases)));
    EXPECT_EQ(tutorialSubjects, std::vector<int>(std::size(cases), 8));
}

// A target's tags are weighed in their order. With elf first and orc second, the enemy tag takes
// the friendship back and leaves just a foe. With orc first, the later friendly tag adds a friend
// but does not undo the foe, so the target is in both sets.
TEST_F(CreatureSightTest, TagOrderDecidesFriendOrFoe)
{
    const int scout = creature({2, 2, 0}, {"elf"}, {"orc"}, {"elf"});
    const int allyFirst = creature({4, 2, 0}, {"elf", "orc"}, {});
    const int enemyFirst = creature({2, 4, 0}, {"orc", "elf"}, {});
    look(scout);
    EXPECT_TRUE(foe(scout, allyFirst));
    EXPECT_FALSE(friendOf(scout, allyFirst));
    EXPECT_TRUE(foe(scout, enemyFirst));
    EXPECT_TRUE(friendOf(scout, enemyFirst));
}

TEST_F(CreatureSightTest, HiddenPassesUnseenAndDarkTilesNeedInfravision)
{
    const int wolf = creature({2, 2, 0}, {"wolf"}, {"human"});
    const int hiding = creature({4, 2, 0}, {"human"}, {});
    Effects effects;
    effects.hideEndTime = 5.0f;
    manager.addComponent(hiding, effects);
    look(wolf);
    EXPECT_FALSE(sees(wolf, hiding));
    // A hidden creature leaves no trace in the awareness record either.
    EXPECT_EQ(aiOf(wolf).awareness.count(static_cast<std::uint32_t>(hiding)), 0u);

    setLight(0.19f);
    // The hiding is ended here, so darkness alone has to keep the creature unseen in the next
    // look.
    manager.getComponent<Effects>(hiding).hideEndTime = -1.0f;
    // This tile touches the wolf's by a corner, so diagonal neighbours count as next to it.
    const int beside = item({3, 3, 0});
    look(wolf);
    EXPECT_FALSE(sees(wolf, hiding)) << "two tiles off in the dark";
    EXPECT_TRUE(sees(wolf, beside)) << "next to it, dark or not";
    manager.getComponent<Sight>(wolf).infravision = true;
    look(wolf);
    EXPECT_TRUE(sees(wolf, hiding));
}

TEST_F(CreatureSightTest, EachPassSeesTheMapAsItIsNow)
{
    // A lone pair reads the level tile by tile; a crowd makes the pass read it whole at once.
    for (const int crowd : {0, 160}) {
        makeLevel(32, {});
        const int wolf = creature({2, 2, 0}, {"wolf"}, {"human"});
        const int farmer = creature({5, 2, 0}, {"human"}, {});
        addCrowd(crowd);
        lookAll();
        EXPECT_TRUE(foe(wolf, farmer)) << crowd;
        TileLayer wall;
        wall.name = "wall";
        wall.blocksLight = true;
        RegionMap::instance().pushLayer(wall, {4, 2, 0});
        lookAll();
        EXPECT_FALSE(sees(wolf, farmer)) << "a wall came between, crowd " << crowd;
        // The line from 2,2 to 5,4 crosses column 4 above y 3, clear of the wall at 4,2.
        moveTo(farmer, {5, 4, 0});
        lookAll();
        EXPECT_TRUE(foe(wolf, farmer)) << "stepped out from behind it, crowd " << crowd;
    }
}

// The pass keeps what it read of a tile's layers until the tile is written: every way the map takes to
// build a wall, take it down or take a creature away is seen by the next pass, whether it reads tiles
// one by one or sweeps a crowd's.
TEST_F(CreatureSightTest, APassSeesEveryWayATileChangedSinceTheLast)
{
    TileLayer wall;
    wall.name = "wall";
    wall.blocksLight = true;
    const Kelvane::GridPosition between{4, 2, 0};
    struct Way
    {
        const char* name;
        std::function<void(RegionMap&)> build;
        std::function<void(LocalMap&)> takeDown;
    };
    const Way ways[] = {
        {"a layer pushed, taken off by its place in the stack",
         [&](RegionMap& region) { region.pushLayer(wall, between); },
         [&](LocalMap& level) { level.removeLayer(between.x, between.y, 1); }},
        {"a layer pushed, taken off by its name",
         [&](RegionMap& region) { region.pushLayer(wall, between); },
         [&](LocalMap& level) { level.removeLayersByName("wall", between); }},
        {"the level loaded again with a wall, the tile cleared",
         [&](RegionMap& region) {
             // The wall goes into a copy that then replaces the whole level, so the view has to
             // notice a new map and not just a written tile.
             LocalMap again = *region.levelAt(0);
             again.pushLayer(wall, between);
             region.setLevelMap(std::move(again), {0, 0, 0});
         },
         [&](LocalMap& level) {
             // Clearing takes the floor away together with the wall, so a floor is laid again to
             // leave the tile as it was.
             level.clearTile(between);
             TileLayer floor;
             floor.name = "floor";
             level.pushLayer(floor, between);
         }},
        {"a wall moved under the floor and taken off",
         [&](RegionMap& region) { region.pushLayer(wall, between); },
         [&](LocalMap& level) {
             // Moving layer 1 down by one puts the wall at index 0 and the floor above it, so
             // removing index 0 takes off the wall.
             level.moveLayer(between.x, between.y, 1, -1);
             level.removeLayer(between.x, between.y, 0);
         }},
    };
    for (const int crowd : {0, 160})
        for (const Way& way : ways) {
            makeLevel(32, {});
            const int wolf = creature({2, 2, 0}, {"wolf"}, {"human"});
            const int farmer = creature({5, 2, 0}, {"human"}, {});
            addCrowd(crowd);
            // This pass lets the view read the open tiles first; without it there would be nothing
            // outdated for the later passes to trip over.
            lookAll();
            ASSERT_TRUE(sees(wolf, farmer)) << way.name << ", crowd " << crowd;
            RegionMap& region = RegionMap::instance();
            way.build(region);
            lookAll();
            EXPECT_FALSE(sees(wolf, farmer)) << way.name << ", crowd " << crowd;
            // The level is fetched again because building the wall may have replaced it.
            way.takeDown(*region.levelAt(0));
            lookAll();
            EXPECT_TRUE(sees(wolf, farmer)) << way.name << ", crowd " << crowd;
            // Taken off the map by a search of the whole level: nobody stands there to be seen.
            region.levelAt(0)->removeEntity(farmer);
            lookAll();
            EXPECT_FALSE(sees(wolf, farmer)) << way.name << ", crowd " << crowd;
        }
}

// A creature looks again only when its sight is due, however many passes run and whoever else looks:
// what it saw last stays until then, even where the map has changed since.
TEST_F(CreatureSightTest, OnlyCreaturesDueToLookSeeAgain)
{
    makeLevel(32, {});
    const int wolf = creature({2, 2, 0}, {"wolf"}, {"human"});
    const int farmer = creature({5, 2, 0}, {"human"}, {});
    look(wolf);
    ASSERT_TRUE(sees(wolf, farmer));
    TileLayer wall;
    wall.name = "wall";
    wall.blocksLight = true;
    RegionMap::instance().pushLayer(wall, {4, 2, 0});
    // Two passes run after the wall went up, this one for the farmer and another with no new flag
    // set, and neither may refresh the wolf's sets.
    look(farmer);
    view->update(16.0f);
    EXPECT_TRUE(sees(wolf, farmer)) << "the wolf was not due to look";
    EXPECT_FALSE(manager.getComponent<Sight>(farmer).fovDirty);
    look(wolf);
    EXPECT_FALSE(sees(wolf, farmer));
}

// Creatures of one pass stand on two levels in turn, each level walled where the other is open: each
// sees its own level, whether the pass reads tiles one by one or sweeps a crowd's levels whole.
TEST_F(CreatureSightTest, CreaturesOnTwoLevelsEachSeeTheirOwn)
{
    for (const int crowd : {0, 160}) {
        makeLevel(32, {});
        RegionMap& region = RegionMap::instance();
        // The copy is made before any wall is built, so both levels start out open and each gets a
        // wall of its own.
        region.setLevelMap(*region.levelAt(0), {0, 0, -1});
        TileLayer wall;
        wall.name = "wall";
        wall.blocksLight = true;
        region.pushLayer(wall, {4, 2, 0});
        region.pushLayer(wall, {4, 8, -1});
        std::vector<std::pair<int, int>> pairs;
        // The inner loop switches level, so wolves that follow each other in the pairs stand on
        // different levels. Each farmer is placed 3 tiles to the right of its wolf, with column 4
        // between them.
        for (const int y : {2, 8})
            for (const int z : {0, -1})
                pairs.emplace_back(creature({2, y, z}, {"wolf"}, {"human"}), 0);
        for (auto& [wolf, farmer] : pairs)
            farmer = creature(manager.getComponent<Position2D>(wolf).grid() + Kelvane::GridPosition{3, 0, 0},
                              {"human"}, {});
        // Odd deer go to level -1 and even ones to level 0, two to each x, y place: 160 deer make
        // 80 per level, in rows 16 to 18.
        for (int i = 0; i < crowd; ++i)
            creature({i / 2 % 32, 16 + i / 64, -(i % 2)}, {"deer"}, {});
        lookAll();
        for (const auto& [wolf, farmer] : pairs) {
            const Kelvane::GridPosition at = manager.getComponent<Position2D>(wolf).grid();
            // Walls stand in row 2 of level 0 and row 8 of level -1. Both sides are true for the
            // first and both false for the second, so equality means walled; the other two pairs
            // differ and are open.
            const bool walled = (at.y == 2) == (at.z == 0);
            EXPECT_EQ(sees(wolf, farmer), !walled)
                << at.x << "," << at.y << "," << at.z << " crowd " << crowd;
            EXPECT_EQ(foe(wolf, farmer), !walled) << at.x << "," << at.y << "," << at.z << " crowd " << crowd;
        }
    }
}

// A creature that has neither moved nor turned looks through the view it cast before, until a tile in
// its reach starts or stops stopping sight. Over passes of walls built and taken down, items dropped
// on walls, creatures walking and turning and the light going and coming, each sees just what a view
// cast afresh sees, whether the pass reads tiles one by one or sweeps a crowd's.
TEST_F(CreatureSightTest, AKeptViewSeesWhatAViewCastAfreshSees)
{
    for (const int crowd : {0, 160}) {
        makeLevel(64, {});
        addCrowd(crowd);
        RegionMap& region = RegionMap::instance();
        // Fixed seeds, 11 and 171, repeat the same changes on every run, so a failure can be
        // reproduced from the round in its message.
        std::mt19937 engine(static_cast<unsigned>(11 + crowd));
        const auto inMiddle = [&engine] {
            // Both coordinates fall in 16 to 47 of the 64 wide level, near the watchers, so many
            // of the changes happen within their reach.
            return Kelvane::GridPosition{16 + static_cast<int>(engine() % 32),
                                         16 + static_cast<int>(engine() % 32), 0};
        };
        std::vector<int> watchers;
        for (int i = 0; i < 6; ++i)
            watchers.push_back(creature({22 + 4 * i, 30 + i % 3, 0}, {"wolf"}, {"human"}));
        std::vector<int> walkers;
        for (int i = 0; i < 10; ++i)
            walkers.push_back(creature({20 + 2 * i, 26 + i % 5, 0}, {"human"}, {}));
        std::vector<Kelvane::GridPosition> walls;
        TileLayer wall;
        wall.name = "wall";
        wall.blocksLight = true;
        for (int round = 0; round < 120; ++round) {
            const std::uint32_t choice = engine() % 8;
            if (choice <= 1) {
                const Kelvane::GridPosition at = inMiddle();
                region.pushLayer(wall, at);
                walls.push_back(at);
            } else if (choice == 2 && !walls.empty()) {
                const std::size_t which = engine() % walls.size();
                region.levelAt(0)->removeLayersByName("wall", walls[which]);
                walls.erase(walls.begin() + static_cast<std::ptrdiff_t>(which));
            } else if (choice == 3 && !walls.empty()) {
                // An item on a wall writes the tile without changing whether it blocks sight, so a
                // kept view has to stay right through it.
                item(walls[engine() % walls.size()]);
            } else if (choice == 4) {
                moveTo(walkers[engine() % walkers.size()], inMiddle());
            } else if (choice == 5) {
                moveTo(watchers[engine() % watchers.size()], inMiddle());
            } else if (choice == 6) {
                const glm::ivec2 facings[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}};
                manager.getComponent<Sight>(watchers[engine() % watchers.size()]).desiredFacing =
                    facings[engine() % std::size(facings)];
            } else {
                // Choice 7 comes here, and so do 2 and 3 while no wall is listed.
                setLight(engine() % 2 == 0 ? 0.1f : 1.0f);
            }
            lookAll();
            // The sets are copied because the second view writes its results into the same AI
            // components.
            std::vector<std::set<std::uint32_t>> kept;
            for (const int watcher : watchers)
                kept.push_back(aiOf(watcher).visible);
            AIFieldOfView afresh(manager);
            // The pass above cleared the flags, so without setting them again the new view would
            // have no one to look for and the comparison would prove nothing.
            for (int entity : manager.view<Sight, ArtificialIntelligence>())
                manager.getComponent<Sight>(entity).fovDirty = true;
            afresh.update(16.0f);
            for (std::size_t i = 0; i < watchers.size(); ++i)
                ASSERT_EQ(kept[i], aiOf(watchers[i]).visible)
                    << "watcher " << i << ", round " << round << ", change " << choice << ", crowd " << crowd;
        }
    }
}

TEST_F(CreatureSightTest, PlayerGreetedOnceThenNoticed)
{
    moveTo(player, {4, 2, 0});
    const int farmer = creature({2, 2, 0}, {"human"}, {});
    manager.addComponent(farmer, Dialogue{});
    look(farmer);
    look(farmer);
    const std::vector<DialogueEntry>& pending = manager.getComponent<Dialogue>(farmer).pending;
    // Two looks leave three entries: a single greeting of kind 1 at the front, and a kind 6 for
    // each look.
    ASSERT_EQ(pending.size(), 3u);
    EXPECT_EQ(pending[0].kind, 1);
    EXPECT_EQ(pending[1].kind, 6);
    EXPECT_EQ(pending[2].kind, 6);
    EXPECT_EQ(pending[2].value, player);
}

TEST_F(CreatureSightTest, GuardKnowsTheWantedWithinTenTiles)
{
    CompanyRegistry& companies = CompanyRegistry::instance();
    unsigned company = 0;
    {
        std::unique_lock lock(companies.lock);
        companies.reset();
        Company& guards = companies.createCompany("Watch");
        guards.settlementId = 4;
        company = guards.id;
    }
    makeLevel(16, {});
    const int guard = creature({1, 5, 0}, {"human"}, {});
    // A range of 15 covers both thieves, so each is seen and the ten tile limit alone decides who
    // is known. From x 1, the thief at 11 is 10 tiles away and still known; the one at 12 is 11
    // away and is not.
    manager.getComponent<Sight>(guard).range = 15;
    Member member;
    member.company = company;
    manager.addComponent(guard, member);
    for (const auto& [x, known] : {std::pair{11, true}, std::pair{12, false}}) {
        const int thief = creature({x, 5, 0}, {"human"}, {});
        Bounty bounty;
        // The 4 equals the settlement id given to the guard's company above.
        bounty.entries.push_back(BountyEntry{1, 0, 4, 0, 50});
        manager.addComponent(thief, bounty);
        look(guard);
        EXPECT_TRUE(sees(guard, thief));
        EXPECT_EQ(foe(guard, thief), known) << "distance " << x - 1;
        EXPECT_EQ(aiOf(guard).hostile.count(static_cast<std::uint32_t>(thief)) != 0, known);
        // The first thief is taken off the map so that it doesn't stand in the row when the second
        // is judged.
        RegionMap::instance().removeEntityAt(thief, {x, 5, 0});
    }
    std::unique_lock lock(companies.lock);
    // Leaves the shared registry empty for the tests that follow.
    companies.reset();
}

TEST_F(CreatureSightTest, ControlledCreatureJudgesByItsMaster)
{
    const int master = creature({9, 9, 0}, {"human"}, {"goblin"});
    // The hound has no enemies of its own, so the goblin can become its foe only through the
    // master's list.
    const int hound = creature({2, 2, 0}, {"hound"}, {});
    Controlled controlled;
    controlled.controller = master;
    manager.addComponent(hound, controlled);
    const int goblin = creature({4, 2, 0}, {"goblin"}, {});
    look(hound);
    EXPECT_TRUE(foe(hound, goblin));
    EXPECT_FALSE(foe(master, goblin)) << "the master's own sets are not written";
}

TEST_F(CreatureSightTest, PausedStatesLookAtNothing)
{
    const int wolf = creature({2, 2, 0}, {"wolf"}, {"human"});
    for (int state : {7, 10, 31}) {
        manager.getComponent<Player>(player).state = state;
        EXPECT_EQ(view->update(16.0f), 0);
        // The flag stays set while nothing looks, so the wolf is still due once passes go on.
        EXPECT_TRUE(manager.getComponent<Sight>(wolf).fovDirty);
    }
}

} // namespace
