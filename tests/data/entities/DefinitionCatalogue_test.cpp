/*
 * Loads one fixture of small definitions and checks the database's answers about them: filtered
 * lists, single lookups, tables of food, fuel and values, and the pool made for a liquid type. The
 * expected ids are written out by hand, so a change to catalogue.json has to be matched here.
 * Later tests load a smaller set or store one more definition, and check that the answers and the
 * templates follow.
 */
#include "components/LiquidSource.h"
#include "components/Position2D.h"
#include "data/entities/EntityTemplates.h"
#include "data/entities/EntityTestSupport.h"

namespace {

// Keeps both order and repeats, so the cases can check how often a definition is listed. An
// element without "id" throws.
std::vector<std::string> idsOf(const nlohmann::json& list)
{
    std::vector<std::string> ids;
    for (const nlohmann::json& definition : list)
        ids.push_back(definition.at("id").get<std::string>());
    return ids;
}

using Ids = std::vector<std::string>;

class DefinitionCatalogueTest : public EntityWorld
{
  protected:
    DefinitionCatalogueTest() { load({"catalogue.json"}); }

    // Serves as the set of ids the craftable queries may choose from, so that with this set only
    // the other filters narrow the result.
    std::set<std::string> allIds() const
    {
        std::set<std::string> ids;
        for (const auto& [id, definition] : database().definitions())
            ids.insert(id);
        return ids;
    }
};

TEST_F(DefinitionCatalogueTest, QueriesWalkTheDefinitionsInIdOrder)
{
    const EntityDatabase& db = database();
    // All queries run while this table is built, before the first comparison. An empty text or an
    // empty type set filters nothing, and so does -1 for resources and weapons. An unknown id such
    // as "missing" in the allowed set is passed over. Weapons do not come in id order: ct_club,
    // which has no entry in the value table, stands before ct_axe at 30. ct_bear is listed twice
    // as a producer of ct_pelt because repeats are kept.
    const std::vector<std::pair<std::string, std::pair<nlohmann::json, Ids>>> cases{
        {"search in capitals", {db.searchDefinitions("GOLD"), {"ct_nugget", "ct_ring"}}},
        {"craftable items",
         {db.craftableItemsIn("", allIds(), {}), {"ct_axe", "ct_cheap", "ct_gem", "ct_ring"}}},
        {"craftable items of a type", {db.craftableItemsIn("", allIds(), {17}), {"ct_cheap", "ct_gem"}}},
        {"craftable items by name", {db.craftableItemsIn("gem", {"ct_gem", "ct_ring"}, {}), {"ct_gem"}}},
        {"craftable structures", {db.craftableStructuresIn("", {"ct_axe", "ct_hut", "missing"}), {"ct_hut"}}},
        {"food", {db.foodDefinitions(), {"ct_apple", "ct_bread"}}},
        {"resources of any type", {db.resourceItemsOfType(-1), {"ct_log", "ct_nugget"}}},
        {"resources of a type", {db.resourceItemsOfType(2), {"ct_log"}}},
        {"map connectors", {db.mapConnectorDefinitions(), {"ct_stairs"}}},
        {"trade goods", {db.tradeGoods(), {"ct_apple", "ct_cheap", "ct_gem", "ct_log"}}},
        {"weapons by value", {db.weaponDefinitions(-1), {"ct_club", "ct_axe"}}},
        {"weapons of a type", {db.weaponDefinitions(2), {"ct_club", "ct_axe"}}},
        {"weapons of another type", {db.weaponDefinitions(5), {}}},
        {"armour", {db.armorDefinitions(-1), {"ct_ring"}}},
        {"items of an armour type", {db.armorDefinitions(10), {"ct_boots", "ct_ring"}}},
        {"actors", {db.actorDefinitions(0), {"ct_bear", "ct_claws", "ct_wolf"}}},
        {"actors of a level", {db.actorDefinitions(3), {"ct_wolf"}}},
        {"equipping", {db.definitionsEquipping("ct_club"), {"ct_wolf"}}},
        {"producing as product and corpse",
         {db.definitionsProducing("ct_pelt"), {"ct_bear", "ct_bear", "ct_wolf"}}},
        {"recipes using", {db.recipesUsing("ct_log"), {"ct_axe", "ct_hut"}}},
    };
    for (const auto& [name, result] : cases)
        EXPECT_EQ(idsOf(result.first), result.second) << name;
    // An empty search matches every definition.
    EXPECT_EQ(db.searchDefinitions("").size(), db.definitions().size());
    EXPECT_EQ(idsOf(db.itemDefinitions()).size(), 12u);
}

TEST_F(DefinitionCatalogueTest, ValuablesAreSortedByValue)
{
    std::vector<std::string> ids;
    for (const nlohmann::json& definition : database().craftableValuables())
        ids.push_back(definition.at("id").get<std::string>());
    // The values rise from 30 through 120 to 300. ct_cheap is craftable too, but its value is 0
    // and it is not listed.
    EXPECT_EQ(ids, (Ids{"ct_axe", "ct_gem", "ct_ring"}));
}

TEST_F(DefinitionCatalogueTest, SingleDefinitionAnswers)
{
    EXPECT_EQ(database().getResourceType("ct_log"), 2);
    // A definition that is no resource answers -1, the same as an unknown id.
    EXPECT_EQ(database().getResourceType("ct_apple"), -1);
    // Region data may name resources of a mod no longer loaded.
    EXPECT_EQ(database().getResourceType("missing"), -1);
    // An unknown id gives a null JSON value instead of throwing.
    EXPECT_TRUE(database().getDefinitionJson("missing").is_null());
    EXPECT_EQ(database().listDisplayNames().at("ct_bear"), "Bear");
    EXPECT_EQ(database().corpseLiquidType("ct_wolf"), 4);
    // 0 stands for no corpse liquid, both for an actor without one and for something that is no
    // actor.
    EXPECT_EQ(database().corpseLiquidType("ct_bear"), 0);
    EXPECT_EQ(database().corpseLiquidType("ct_apple"), 0);
}

TEST_F(DefinitionCatalogueTest, CachedTablesFollowTheLoadedDefinitions)
{
    // Reading the tables here, before the reloads below, lets a table kept from the first load
    // show up as stale. A value of 0 still gets an entry, as ct_cheap shows.
    EXPECT_EQ(database().getFoodTable(), (std::map<std::string, int>{{"ct_apple", 8}, {"ct_bread", 20}}));
    EXPECT_EQ(database().getFuelTable(), (std::map<std::string, int>{{"ct_log", 90}}));
    EXPECT_EQ(database().getValueTable(), (std::map<std::string, int>{{"ct_apple", 2},
                                                                      {"ct_axe", 30},
                                                                      {"ct_boots", 5},
                                                                      {"ct_cheap", 0},
                                                                      {"ct_gem", 120},
                                                                      {"ct_log", 4},
                                                                      {"ct_ring", 300}}));

    // The fixtures are read afresh and two entries removed. Loading replaces the whole set, so the
    // tables must lose ct_bread and ct_gem.
    auto fewer = entityFixtures({"catalogue.json"});
    fewer.erase("ct_bread");
    fewer.erase("ct_gem");
    database().loadDefinitions(fewer);
    EXPECT_FALSE(database().getFoodTable().count("ct_bread"));
    EXPECT_FALSE(database().getValueTable().count("ct_gem"));
    database().loadDefinitions({});
    EXPECT_TRUE(database().getFoodTable().empty());
    EXPECT_TRUE(database().getValueTable().empty());
}

TEST_F(DefinitionCatalogueTest, BaseLiquidIsTheFirstPoolDefinitionOfItsType)
{
    // Type 4 has a pool definition and yields ct_blood in the region asked for. Types 5 and 9
    // yield 0, which means nothing was spawned.
    const int pool = database().spawnBaseLiquid(4, manager, {1, 2, 0}, 7);
    ASSERT_NE(pool, 0);
    EXPECT_EQ(get<Name>(pool).definitionId, "ct_blood");
    EXPECT_EQ(get<Position2D>(pool).region, 7);
    EXPECT_EQ(database().spawnBaseLiquid(5, manager, {1, 2, 0}, 7), 0);
    EXPECT_EQ(database().spawnBaseLiquid(9, manager, {1, 2, 0}, 7), 0);
}

TEST_F(DefinitionCatalogueTest, EditorStoresADefinitionAndItsProducts)
{
    // The nested braces build a JSON object whose "grind" group is an array of one product. Its
    // amount [1, 2] and chance 40 become the entry {"ct_flour", 1, 2, 40}.
    nlohmann::json mill{
        {"id", "ct_mill"},
        {"name", "Mill"},
        {"components", {"name"}},
        {"producer",
         {{"products", {{"grind", {{{"id", "ct_flour"}, {"amount", {1, 2}}, {"percent_chance", 40}}}}}}}}};
    // Storing one definition updates both the JSON and the templates, without loading the whole
    // set again.
    database().putDefinition(mill);
    EXPECT_EQ(database().getDefinitionJson("ct_mill"), mill);
    EXPECT_EQ(EntityTemplates::instance().getProducts("ct_mill").at("grind"),
              (std::vector<ProductEntry>{{"ct_flour", 1, 2, 40}}));
}

} // namespace
