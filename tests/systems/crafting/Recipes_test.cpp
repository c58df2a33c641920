// The recipe rules: tool searches, crafting time, batches, taking ingredients and the product's materials.

#include <gtest/gtest.h>

#include "../items/ItemsTestSupport.h"
#include "components/Crafter.h"
#include "components/LiquidSource.h"
#include "components/Member.h"
#include "components/Openable.h"
#include "components/Producer.h"
#include "components/Resource.h"
#include "components/Tool.h"
#include "data/history/BuildingRegistry.h"
#include "systems/crafting/Recipes.h"

namespace {

// Each test gets its own crafter, standing on tile (3, 3, 0), and the helpers hand the rules that
// crafter's own equipment and position. A tool or ingredient therefore counts only once a test
// carries it, wears it or lays it on a tile.
class Recipes : public ItemWorld
{
  protected:
    void SetUp() override
    {
        ItemWorld::SetUp();
        crafter = spawnActor();
        give(crafter, attributes(10, 10, 10, 0, 10));
    }

    // The durability of 10 makes a usable tool; pass 0 for a broken one. One tool may serve
    // several types, as the map holds a quality for each.
    int makeTool(std::map<int, int> qualities, int durability = 10)
    {
        const int tool = makeItem(18);
        give<Tool>(tool).qualities = std::move(qualities);
        give<Durability>(tool).current = durability;
        return tool;
    }

    // Both steps are needed: the component tells where the entity is, while the pushed layer puts
    // it into the tile's stack, where map searches meet it. The entity pushed last lies on top,
    // which the neighbour queries depend on.
    void layOnTile(int entity, Kelvane::GridPosition tile)
    {
        give(entity, Position2D(tile, 0));
        RegionMap::instance().pushLayer(makeTileEntry(manager, entity), tile);
    }

    // Recipe resources are matched by the definition id in Name, so that id decides what the stack
    // counts as, not the item type 16, which is the same for all of them.
    int stackOf(const std::string& definitionId, int count)
    {
        const int item = makeItem(16);
        manager.getComponent<Name>(item).definitionId = definitionId;
        give<Stackable>(item).count = count;
        return item;
    }

    // Returns one tool type for each unmet entry, so a type that the recipe lists twice and nobody
    // has comes back twice.
    std::vector<int> missing(const nlohmann::json& definition)
    {
        return findMissingTools(manager, crafter, RegionMap::instance(), definition, equipmentOf(crafter),
                                manager.getComponent<Position2D>(crafter));
    }

    // The result is a percentage: 100 leaves the crafting time alone, and it is also the answer
    // when no tool within reach adds a quality.
    float factor(const nlohmann::json& definition)
    {
        return toolQualityFactor(manager, RegionMap::instance(), definition, equipmentOf(crafter),
                                 manager.getComponent<Position2D>(crafter));
    }

    int crafter = 0;
};

nlohmann::json recipeNeeding(std::vector<int> tools, float time = 60.0f)
{
    return {{"id", "t_product"}, {"craftable", {{"tools", tools}, {"time", time}}}};
}

TEST_F(Recipes, CraftingTimeWeighsToolsAndIntelligence)
{
    struct Case
    {
        float time;
        std::map<int, int> toolQualities;
        int intelligence;
        float expected;
    };
    // Intelligence takes its percentage off the time: 60 minutes at 20 leave 48. In the second row
    // 50 alone would leave 30, and the tools of 100 and 200 bring that down to 15. The last two
    // rows would come to 2 and 0 minutes but are held at the minimum of 4.
    const Case cases[] = {
        {60.0f, {}, 20, 48.0f},
        {60.0f, {{1, 100}, {2, 200}}, 50, 15.0f},
        {10.0f, {}, 80, 4.0f},
        {60.0f, {}, 100, 4.0f},
    };
    for (const Case& c : cases) {
        // The crafter is shared by all rows, so the backpack is emptied first; otherwise the tools
        // of an earlier row would still speed up the later ones.
        equipmentOf(crafter).backpack.assign(kBaseBackpackSize, 0);
        std::vector<int> tools;
        std::size_t entry = 0;
        for (const auto& [type, quality] : c.toolQualities) {
            carry(crafter, makeTool({{type, quality}}), entry++);
            tools.push_back(type);
        }
        manager.getComponent<Statistics>(crafter).intelligence = c.intelligence;
        const float time = craftingTime(manager, RegionMap::instance(), crafter, recipeNeeding(tools, c.time),
                                        equipmentOf(crafter), manager.getComponent<Position2D>(crafter));
        EXPECT_FLOAT_EQ(time, c.expected) << c.time << " minutes, intelligence " << c.intelligence;
    }
}

TEST_F(Recipes, BrokenToolsAndTheirPlaces)
{
    const nlohmann::json needsThree = recipeNeeding({3});
    const int broken = makeTool({{3, 70}}, 0);
    carry(crafter, broken, 0);
    EXPECT_EQ(missing(needsThree), std::vector<int>{3}) << "a broken tool covers nothing";
    // Held by reference, so the checks further down see the slots as they are changed in between.
    const Equipment& equipment = equipmentOf(crafter);
    // The queries treat a broken tool differently: this one ignores durability, the best quality
    // drops to 0, and the quality factor still reads the 70. Code that must know whether a recipe
    // can be made has to ask findMissingTools.
    EXPECT_TRUE(hasToolAvailable(manager, RegionMap::instance(), crafter, equipment, 3));
    EXPECT_EQ(bestToolQuality(manager, RegionMap::instance(), crafter, equipment, 3), 0);
    EXPECT_FLOAT_EQ(factor(needsThree), 70.0f) << "yet its quality still counts";

    // The broken tool has to leave the backpack, or its 70 would still show in the factor and hide
    // that the worn tool adds nothing.
    equipmentOf(crafter).backpack[0] = 0;
    const int alternate = makeTool({{3, 40}});
    wear(crafter, alternate, 21);
    EXPECT_TRUE(missing(needsThree).empty()) << "the second weapon set is within reach";
    EXPECT_FLOAT_EQ(factor(needsThree), 100.0f) << "but not for the quality";

    wear(crafter, 0, 21);
    give<Tool>(crafter).qualities = {{3, 40}};
    EXPECT_TRUE(missing(needsThree).empty()) << "a tool the crafter is";
    EXPECT_FLOAT_EQ(factor(needsThree), 100.0f);
    // Without this the crafter would go on being a tool itself, and the checks for type -1 would
    // no longer run on a crafter with nothing at hand.
    manager.removeComponent(crafter, Kelvane::componentTypeId<Tool>);

    // Type -1 asks for no particular tool: it is available to empty hands and has the neutral
    // quality of 100.
    EXPECT_EQ(bestToolQuality(manager, RegionMap::instance(), crafter, equipment, -1), 100);
    EXPECT_TRUE(hasToolAvailable(manager, RegionMap::instance(), crafter, equipment, -1));
}

TEST_F(Recipes, ToolsLyingAroundCountOnlyNextToTheCrafter)
{
    const nlohmann::json needsThreeTwice = recipeNeeding({3, 3});
    // Tile (5, 5) is two steps from the crafter at (3, 3) and out of reach, while (4, 4) touches
    // it diagonally and counts.
    const int far = makeTool({{3, 90}});
    layOnTile(far, {5, 5, 0});
    EXPECT_EQ(missing(needsThreeTwice), (std::vector<int>{3, 3}));
    EXPECT_FALSE(hasToolAvailable(manager, RegionMap::instance(), crafter, equipmentOf(crafter), 3));

    const int diagonal = makeTool({{3, 150}});
    layOnTile(diagonal, {4, 4, 0});
    EXPECT_TRUE(missing(needsThreeTwice).empty());
    EXPECT_FLOAT_EQ(factor(needsThreeTwice), 150.0f) << "one tool covers both entries and counts once";
    EXPECT_EQ(bestToolQuality(manager, RegionMap::instance(), crafter, equipmentOf(crafter), 3), 150);

    // An empty tool list is a valid recipe: nothing is missing and the factor stays neutral
    // instead of being an average over no tools.
    EXPECT_TRUE(missing(recipeNeeding({})).empty());
    EXPECT_FLOAT_EQ(factor(recipeNeeding({})), 100.0f);
}

TEST_F(Recipes, WorkersFindToolsAroundTheirWorkplace)
{
    BuildingRegistry& buildings = BuildingRegistry::instance();
    {
        // The registry is shared between threads and guarded by its lock. The block ends before
        // the searches start, so they run without this guard being held.
        std::unique_lock guard(buildings.lock);
        BuildingInstance workshop;
        workshop.id = 77;
        workshop.position = {8, 8, 0};
        workshop.footprint = BuildingMapRect(8, 8, 2, 2);
        buildings.instances[77] = workshop;
    }
    // One step outside the far corner.
    layOnTile(makeTool({{5, 100}}), {11, 11, 0});
    // The footprint starts at (8, 8) with a size of 2, which puts its far corner at (10, 10). The
    // tool on (11, 11) is far from the crafter, so only the workplace search can find it.
    const nlohmann::json needsFive = recipeNeeding({5});
    give<Member>(crafter).workplace = 77;
    EXPECT_TRUE(findMissingToolsWithWorkplace(manager, crafter, needsFive).empty());
    EXPECT_EQ(findToolInWorkplace(manager, crafter, 5).position, (Kelvane::GridPosition{11, 11, 0}));
    // A failed search returns entity 0, so callers have to test for that before they use the
    // result.
    EXPECT_EQ(findToolInWorkplace(manager, crafter, 6).entity, 0);

    // The same worker with the same workplace now fails, because being the player switches the
    // workplace search off.
    player = crafter;
    EXPECT_EQ(findMissingToolsWithWorkplace(manager, crafter, needsFive), std::vector<int>{5})
        << "the player carries or stands by its tools";
    player = 0;
    // No building has the id 78. The search must answer with noPosition and must not create an
    // entry, as indexing the map with an unknown key would.
    manager.getComponent<Member>(crafter).workplace = 78;
    EXPECT_EQ(findToolInWorkplace(manager, crafter, 5).position, Kelvane::noPosition);
    {
        std::unique_lock guard(buildings.lock);
        EXPECT_EQ(buildings.instances.count(78), 0u) << "looking a building up never adds one";
        // The registry outlives the test, so the workshop has to be taken out again by hand.
        buildings.instances.erase(77);
    }
}

TEST_F(Recipes, BatchLimits)
{
    const nlohmann::json stackable = {
        {"id", "t_arrows"},
        {"components", {"stackable"}},
        {"craftable", {{"resources", {{{"id", "t_wood"}, {"amount", 2}}}}}},
    };
    nlohmann::json withCooldown = stackable;
    withCooldown["craftable"]["cooldown"] = 5;
    nlohmann::json single = stackable;
    single["components"] = nlohmann::json::array();
    // With 2 wood for each product, the stack of 7 allows 3 and the stack of 4 allows 2. The
    // smaller one decides, and the stacks are not added up to 11.
    const int seven = stackOf("t_wood", 7);
    const int four = stackOf("t_wood", 4);
    const int six = stackOf("t_gem", 6);
    struct Case
    {
        const char* what;
        const nlohmann::json& definition;
        std::vector<int> places;
        std::vector<int> magicPlaces;
        int expected;
    };
    // A magic place takes one piece for each product, so a stack of 6 lying in three places loses
    // 3 at a time and lasts for 2. A product that cannot stack gives 0, not 1, and a cooldown caps
    // the batch at 1 although 7 wood would do for 3.
    const Case cases[] = {
        {"not stackable", single, {seven}, {}, 0},
        {"cooldown", withCooldown, {seven}, {}, 1},
        {"two stacks, each bounds alone", stackable, {seven, four, 0}, {}, 2},
        {"one stack in three magic places", stackable, {}, {six, six, six}, 2},
        {"nothing placed", stackable, {0, 0}, {0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(maxCraftableBatch(manager, c.definition, c.places, c.magicPlaces), c.expected) << c.what;
}

TEST_F(Recipes, EnoughIngredientsCountsFilledPlaces)
{
    const nlohmann::json recipe = {
        {"id", "t_axe"},
        {"craftable",
         {{"resources", {{{"id", "t_wood"}, {"amount", 2}}}}, {"resource_types", {{{"id", 4}, {"amount", 1}}}}}},
    };
    // The recipe asks for 2 plus 1 pieces, so three places must be filled; a 0 is an empty place.
    // The function gets no manager and only counts: it cannot tell whether the ids 5, 6 and 7 are
    // the right materials.
    EXPECT_TRUE(hasEnoughIngredients(recipe, {5, 6, 7}));
    EXPECT_FALSE(hasEnoughIngredients(recipe, {5, 0, 7, 0}));
    // A definition without a craftable part asks for nothing, so even an empty list is enough.
    EXPECT_TRUE(hasEnoughIngredients({{"id", "t_plain"}}, {}));
}

TEST_F(Recipes, BadRecipeEntriesAreReportedOnceAndLeftOut)
{
    // The tools are a number instead of a list, the first resource has an amount of 0 and the
    // second has no id. Only the third is sound, and 9 wood at 3 each give a batch of 3.
    const nlohmann::json broken = {
        {"id", "t_broken_recipe"},
        {"components", {"stackable"}},
        {"craftable",
         {{"tools", 3},
          {"resources", {{{"id", "t_wood"}, {"amount", 0}}, {{"amount", 1}}, {{"id", "t_wood"}, {"amount", 3}}}}}},
    };
    const int wood = stackOf("t_wood", 9);
    // The capture has to begin before the recipe is first read, because later reads of the same
    // recipe do not repeat the report.
    LogCapture errors;
    EXPECT_TRUE(recipeTools(broken).empty());
    EXPECT_EQ(maxCraftableBatch(manager, broken, {wood}, {}), 3) << "only the sound entry bounds the batch";
    EXPECT_FALSE(hasEnoughIngredients(broken, {wood, 0}));
    EXPECT_EQ(maxCraftableBatch(manager, broken, {wood}, {}), 3);
    const std::string text = errors.text();
    EXPECT_NE(text.find("t_broken_recipe"), std::string::npos) << text;
    EXPECT_NE(text.find("\"tools\""), std::string::npos) << text;
    // Two resource entries are bad and the recipe is read several times, yet the word may turn up
    // only once in the log.
    const auto first = text.find("\"resources\"");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find("\"resources\"", first + 1), std::string::npos) << "once only:\n" << text;
}

TEST_F(Recipes, ConsumingIngredientsRecordsAmountPerProduct)
{
    const int carried = stackOf("t_wood", 10);
    const int exact = stackOf("t_wood", 6);
    const int onMap = stackOf("t_stone", 2);
    carry(crafter, carried, 0);
    carry(crafter, exact, 1);
    layOnTile(onMap, {4, 3, 0});
    Crafter& record = give<Crafter>(crafter);
    // The amounts are for one product and the 3 is the batch, so the first stack goes from 10 to 4
    // and the second from 6 to 0. The stone stack has only 2 and is used up whole.
    consumeIngredients(manager, record, equipmentOf(crafter), {{carried, 2}, {exact, 2}, {onMap, 2}}, 3);

    EXPECT_EQ(manager.getComponent<Stackable>(carried).count, 4);
    // The record keeps the amounts of a single product and adds up equal ids: 2 and 2 wood become
    // 4, not 12. The batch size leaves no trace in it.
    EXPECT_EQ(record.ingredients, (std::map<std::string, int>{{"t_stone", 2}, {"t_wood", 4}}));
    EXPECT_EQ(equipmentOf(crafter).usedUpItems, ItemQueue{static_cast<std::uint32_t>(exact)})
        << "a carried stack used up waits for the item removal";
    // A carried stack stays a living entity until the queue is worked off, whereas one lying on
    // the map is destroyed and leaves its tile at once.
    EXPECT_TRUE(manager.has<Name>(exact));
    EXPECT_FALSE(manager.has<Name>(onMap));
    EXPECT_FALSE(onTile(onMap, {4, 3, 0}));
}

TEST_F(Recipes, MaterialsNameAndGradeTheProduct)
{
    EntityTemplates& templates = EntityTemplates::instance();
    auto material = [&](const std::string& id, int magic, int quality, const std::string& affix) {
        Resource resource;
        resource.magicIngredient = magic;
        resource.quality = quality;
        resource.affix = affix;
        templates.setResource(id, resource);
    };
    material("m_ash", 0, 2, "Ashen");
    material("m_oak", 0, 2, "Oaken");
    material("m_elm", 0, 2, "Elmen");
    material("m_rune", 1, 3, "of Runes");
    struct Case
    {
        int itemType;
        std::map<std::string, int> ingredients;
        std::string prefix;
        std::string suffix;
        int rarity;
    };
    // The larger amount names the product, so 3 oak beat 1 ash. At 2 against 2 the elm wins, which
    // comes first in the map's order. A magic ingredient gives the suffix instead of the prefix,
    // and items of type 17 take nothing from their materials.
    const Case cases[] = {
        {13, {{"m_ash", 1}, {"m_oak", 3}}, "Oaken", "", 2},
        {13, {{"m_elm", 2}, {"m_oak", 2}}, "Elmen", "", 2},
        {13, {{"m_ash", 1}, {"m_rune", 1}}, "Ashen", "of Runes", 3},
        {17, {{"m_ash", 1}, {"m_rune", 1}}, "", "", 0},
    };
    for (const Case& c : cases) {
        const int product = makeItem(c.itemType);
        give<Craftable>(product).ingredients = c.ingredients;
        applyIngredientMaterials(manager, product);
        const Name& name = manager.getComponent<Name>(product);
        EXPECT_EQ(name.prefix, c.prefix) << c.itemType << " " << c.ingredients.begin()->first;
        EXPECT_EQ(name.suffix, c.suffix);
        EXPECT_EQ(manager.getComponent<Item>(product).rarity, c.rarity);
    }
    // The templates are shared by all tests, so the four materials are overwritten with empty
    // resources.
    for (const char* id : {"m_ash", "m_oak", "m_elm", "m_rune"})
        templates.setResource(id, Resource{});
}

TEST_F(Recipes, WorkNeededTakesTheLastMatchingSpeedBonus)
{
    // A speed bonus applies only to the action its text names. The first property is for "chop"
    // and must not affect "mine"; for "dig" neither fits, and the producer's time of 8 comes back
    // unchanged.
    PassiveProperty other = passiveProperty(PassivePropertyKind::ProductionActionSpeed, EffectValue::ofFloat(0.5f));
    other.text = "chop";
    PassiveProperty speed = passiveProperty(PassivePropertyKind::ProductionActionSpeed, EffectValue::ofFloat(0.25f));
    speed.text = "mine";
    addPassive("quick_miner", {other, speed});
    grantPassives(crafter, {"quick_miner"});
    Producer rock;
    EXPECT_FLOAT_EQ(productionWorkNeeded(manager, crafter, rock, "mine"), 0.075f);
    rock.time = 8.0f;
    EXPECT_FLOAT_EQ(productionWorkNeeded(manager, crafter, rock, "dig"), 8.0f);
}

TEST_F(Recipes, LiquidSourcesNearbyAndWhoIsTold)
{
    const Position2D at = manager.getComponent<Position2D>(crafter);
    auto pool = [&](int amount, bool open, Kelvane::GridPosition tile) {
        const int source = spawn();
        give(source, LiquidSource(2, amount)).open = open;
        layOnTile(source, tile);
    };
    // Each of the three pools fails for a different reason: the first is empty, the second is
    // open, and the third is too far from (3, 3). An amount of -1 does count as filled, as the
    // closed pool added later shows.
    pool(0, false, {4, 4, 0});
    pool(-1, true, {2, 2, 0});
    pool(5, false, {6, 6, 0});
    EXPECT_FALSE(hasLiquidSourceNearby(manager, at, 2, false));
    // The log has to be checked before the next call, which passes true and does write a message.
    EXPECT_TRUE(MessageLog::instance().lines.empty()) << "a planner asking tells the player nothing";
    EXPECT_FALSE(hasLiquidSourceNearby(manager, at, 2, true));
    EXPECT_EQ(lastMessage(), messageText(76));
    pool(-1, false, {3, 2, 0});
    EXPECT_TRUE(hasLiquidSourceNearby(manager, at, 2, true));
    // Liquid 0 accepts a source of any kind, while 3 finds nothing because all pools hold liquid
    // 2.
    EXPECT_TRUE(hasLiquidSourceNearby(manager, at, 0, true));
    EXPECT_FALSE(hasLiquidSourceNearby(manager, at, 3, false));
}

TEST_F(Recipes, NeighbourQueriesLookAtTheTopLayerOnly)
{
    const Position2D at = manager.getComponent<Position2D>(crafter);
    const int item = makeItem(13);
    layOnTile(item, {3, 3, 0});
    EXPECT_FALSE(hasItemOnNeighbourTile(manager, at)) << "the own tile is not a neighbour";
    const int below = makeItem(13);
    layOnTile(below, {2, 3, 0});
    // The cover is no item and lies above one, so the item below goes unnoticed although its tile
    // is a neighbour.
    const int cover = spawn();
    layOnTile(cover, {2, 3, 0});
    EXPECT_FALSE(hasItemOnNeighbourTile(manager, at));
    const int door = spawn();
    give<Openable>(door);
    layOnTile(door, {3, 4, 0});
    EXPECT_TRUE(hasOpenableOnNeighbourTile(manager, at));
    EXPECT_FALSE(hasItemOnNeighbourTile(manager, at));
}

} // namespace
