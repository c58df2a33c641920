/*
 * Checks how entities with a random_resource block scatter other things around themselves on a
 * grass level. A test first registers definitions, then puts source entities on the map, runs the
 * spawning pass and searches the tile stacks for the result. Definitions have to be loaded before
 * an entity of that name is created. Single tiles, the rule lookup and the reading of a block are
 * also tested on their own, without the full pass.
 */
#include <gtest/gtest.h>

#include "data/json/JsonRead.h"
#include "worldgen/LocalMapGenerator.h"
#include "worldgen/LocalMapTestSupport.h"
#include "worldgen/ResourceSpawning.h"

namespace {

// Each success yields one thing at a distance of 1 to 2, so the outcome depends on the arguments
// alone. A chance of 100 is certain, and a multiply of 0 means that the spawned thing does not
// spread.
nlohmann::json resourceBlock(const std::string& spawned, double chance, int rolls, double multiply,
                             std::vector<std::string> spawnAt = {})
{
    return {{"entity", {spawned}},    {"min_amount", 1},        {"max_amount", 1},         {"min_distance", 1},
            {"max_distance", 2},      {"spawn_rolls", rolls},   {"respawn_rate", 0},       {"spawn_chance", chance},
            {"spawn_multiply", multiply}, {"spawn_at", spawnAt}, {"multiply_same", true}};
}

class ResourceSpawning : public LocalMapTest
{
  protected:
    ResourceSpawning()
    {
        resetLocalMap();
        const TileLayer grass = EntityDatabase::instance().makeTileEntry("grass");
        // Every tile starts with a stack of exactly one layer; the stack sizes of 1 and 2 expected
        // later count from that.
        for (int x = 0; x < kSide; ++x)
            for (int y = 0; y < kSide; ++y)
                surface().pushLayer(grass, {x, y, 0});
    }

    // A definition that seeds `block` around itself.
    void seeder(const std::string& id, const nlohmann::json& block)
    {
        // The block must be in place before loading. Earlier entries stay in definitions, so a
        // second call loads both seeders.
        definitions[id] = thingDefinition(id, {"random_resource"});
        definitions[id]["random_resource"] = block;
        loadDefinitions();
    }

    int put(const std::string& name, const Kelvane::GridPosition& at)
    {
        // Creating the entity does not show it on the map; the pass and tilesWith see it only
        // through the layer pushed afterwards.
        const int entity = EntityDatabase::instance().createEntity(name, at, manager, 0, kRegion);
        surface().pushLayer(makeTileEntry(manager, entity), at);
        return entity;
    }

    void spawnAll()
    {
        // The rules remember their last lookup, so each run gets a new table that cannot hold an
        // answer from older definitions.
        ResourceRules rules;
        spawnRandomResources(engine, manager, surface(), {0, 0, 0}, kRegion, rules);
    }

    // Adds a position once per matching layer, so a tile with two layers of the same name would be
    // listed twice.
    std::vector<Kelvane::GridPosition> tilesWith(const std::string& name)
    {
        std::vector<Kelvane::GridPosition> found;
        for (int x = 0; x < kSide; ++x)
            for (int y = 0; y < kSide; ++y)
                for (const TileLayer& layer : surface().stackAt({x, y, 0}))
                    if (layer.name == name)
                        found.push_back({x, y, 0});
        return found;
    }

    LocalMap& surface() { return *map.levelAt(0); }
    std::mt19937_64 engine{31};
};

TEST_F(ResourceSpawning, EveryRollOfACertainChanceSpawnsAroundItsSourceOnBothSides)
{
    // Ten bushes with three certain rolls each give at most 30 pebbles. A roll that hits a tile
    // already holding a pebble is lost, which is why 25 is accepted as the lower bound.
    seeder("bush", resourceBlock("pebble", 100, 3, 0));
    std::vector<Kelvane::GridPosition> bushes;
    // Bushes stand 15 tiles apart on both axes while pebbles land at most 2 away, so no two bushes
    // share a tile.
    for (int i = 0; i < 10; ++i)
        bushes.push_back({20 + 15 * i, 20 + 15 * i, 0});
    for (const Kelvane::GridPosition& at : bushes)
        put("bush", at);
    spawnAll();
    const std::vector<Kelvane::GridPosition> pebbles = tilesWith("pebble");
    EXPECT_GE(pebbles.size(), 25u);
    EXPECT_LE(pebbles.size(), 30u);
    bool west = false;
    bool east = false;
    for (const Kelvane::GridPosition& pebble : pebbles) {
        // Picks the source by summed axis distance: at most 4 to a pebble's own bush and at least
        // 26 to the next, so the match is never in doubt.
        const auto nearest = std::min_element(bushes.begin(), bushes.end(), [&](const auto& a, const auto& b) {
            return std::abs(a.x - pebble.x) + std::abs(a.y - pebble.y) < std::abs(b.x - pebble.x) + std::abs(b.y - pebble.y);
        });
        const int dx = pebble.x - nearest->x;
        const int dy = pebble.y - nearest->y;
        // Both offsets must be 1 or 2, which means nothing lands in the same row or column as its
        // bush.
        EXPECT_TRUE(std::abs(dx) >= 1 && std::abs(dx) <= 2 && std::abs(dy) >= 1 && std::abs(dy) <= 2)
            << dx << "," << dy;
        west = west || dx < 0;
        east = east || dx > 0;
        ASSERT_EQ(surface().stackAt(pebble).size(), 2u);
        EXPECT_EQ(surface().stackAt(pebble)[1].name, "pebble") << "just above the ground";
    }
    EXPECT_TRUE(west && east);
    expectNoOrphans(kRegion);
}

TEST_F(ResourceSpawning, NothingLandsOnDoorsConnectorsOrItsOwnKind)
{
    const RandomResourceRule rule = readRandomResourceRule(resourceBlock("pebble", 100, 1, 0));
    put("door", {10, 10, 0});
    put("stairs", {11, 10, 0});
    put("pebble", {12, 10, 0});
    struct Case
    {
        Kelvane::GridPosition at;
        bool spawns;
    };
    // The tile at x = -1 lies off the map and must be refused without an error. The tile at 13 is
    // next to the pebble at 12, showing that only the same tile counts for its own kind.
    for (const Case& c : {Case{{10, 10, 0}, false}, Case{{11, 10, 0}, false}, Case{{12, 10, 0}, false},
                          Case{{-1, 10, 0}, false}, Case{{13, 10, 0}, true}}) {
        SCOPED_TRACE(c.at.x);
        EXPECT_EQ(trySpawnResource(manager, "pebble", c.at, rule, surface(), kRegion), c.spawns);
    }
    expectNoOrphans(kRegion);
}

TEST_F(ResourceSpawning, TerrainReplacesTheGroundItGrowsOn)
{
    // Added before the seeder call because that call loads the definitions.
    definitions["moss"] = terrainDefinition("moss");
    seeder("stone", resourceBlock("moss", 100, 4, 0, {"grass"}));
    put("stone", {50, 50, 0});
    spawnAll();
    const std::vector<Kelvane::GridPosition> moss = tilesWith("moss");
    // Rolls may hit the same tile, so only the presence of moss is certain, not a count of four.
    ASSERT_FALSE(moss.empty());
    for (const Kelvane::GridPosition& at : moss) {
        // One layer means the moss took the place of the grass; entity id 0 means that terrain is
        // a plain layer with no entity behind it.
        ASSERT_EQ(surface().stackAt(at).size(), 1u);
        EXPECT_EQ(surface().stackAt(at).front().entityId, 0);
    }
}

TEST_F(ResourceSpawning, SpreadingStopsAfterThirtyOneTiles)
{
    // One roll places the first pebble, and a multiply of 100 makes every further spread certain,
    // so only the built-in limit can end it.
    seeder("bush", resourceBlock("pebble", 100, 1, 100));
    put("bush", {96, 96, 0});
    spawnAll();
    const std::size_t spread = tilesWith("pebble").size();
    EXPECT_GT(spread, 31u);
    // The upper bound is the first pebble plus up to four new ones for each of 31 spreading tiles:
    // 1 + 124 = 125.
    EXPECT_LE(spread, 1u + 31u * 4u);
    expectNoOrphans(kRegion);
}

// The table remembers the last name asked: a tile's layers ask in turn, and each must get its own block.
TEST_F(ResourceSpawning, EachNameGetsItsOwnRuleWhateverWasAskedBefore)
{
    seeder("bush", resourceBlock("pebble", 100, 1, 0));
    seeder("rock", resourceBlock("moss", 100, 1, 0));
    ResourceRules rules;
    struct Case
    {
        const char* name;
        const char* seeds; // nullptr: no rule
    };
    // The order covers a repeated hit, a miss after a hit, a hit after a miss and a repeated miss,
    // so neither a remembered rule nor a remembered absence may leak to another name.
    const std::vector<Case> cases{{"bush", "pebble"}, {"bush", "pebble"}, {"grass", nullptr}, {"rock", "moss"},
                                  {"bush", "pebble"}, {"grass", nullptr}, {"grass", nullptr}, {"rock", "moss"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RandomResourceRule* rule = rules.find(TileName(c.name));
        if (c.seeds == nullptr) {
            EXPECT_EQ(rule, nullptr);
            continue;
        }
        ASSERT_NE(rule, nullptr);
        EXPECT_EQ(rule->entity, std::vector<std::string>{c.seeds});
    }
}

TEST(RandomResourceRule, ABlockMissingAKeyOrWithDistancesReversedIsRefused)
{
    struct Case
    {
        const char* what;
        std::function<void(nlohmann::json&)> change;
        const char* message;
    };
    // Each change spoils one thing in a valid block, and the error must name the key concerned. In
    // the last case the minimum of 5 exceeds the maximum distance of 2.
    const std::vector<Case> cases{
        {"no entity", [](nlohmann::json& b) { b.erase("entity"); }, "entity"},
        {"text chance", [](nlohmann::json& b) { b["spawn_chance"] = "often"; }, "spawn_chance"},
        {"reversed", [](nlohmann::json& b) { b["min_distance"] = 5; }, "min_distance"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new block for each case keeps the damage of one from reaching the next.
        nlohmann::json block = resourceBlock("pebble", 50, 1, 0);
        c.change(block);
        try {
            readRandomResourceRule(block);
            ADD_FAILURE() << "read";
        } catch (const DataReadError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
    nlohmann::json still = resourceBlock("pebble", 50, 1, 0);
    // The multiply is 0 here, so the key is never needed and its absence must not be an error.
    still.erase("multiply_same");
    EXPECT_NO_THROW(readRandomResourceRule(still)) << "read only where the resource spreads";
}

} // namespace
