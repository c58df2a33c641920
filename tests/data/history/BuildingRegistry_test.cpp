/*
 * Exercises BuildingRegistry's building records, placements, crafting orders and prices, and the
 * text it is saved as. createBuilding gives a defined type an id, registerBuilding ties that id to
 * a map and a place, and orders are kept under their workplace's id. serialize turns this into one
 * text, and deserialize either replaces what the registry holds or throws and leaves it as it was.
 * The tests hold the registry's write lock while they work on it. The last test uses the shared
 * instances and takes its entries out again.
 */
#include <gtest/gtest.h>

#include "components/SaveText.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"

namespace {

struct BuildingWorld
{
    BuildingRegistry registry;
    // Must stay below the registry: members are made in order and destroyed in reverse, so the
    // lock exists before it is taken and is released before the registry goes.
    WorldWriteLock guard{registry.lock};

    BuildingWorld()
    {
        registry.definitions["mill"].id = "mill";
        registry.definitions["mill"].name = "Mill";
        BuildingMap& map = registry.buildingMaps["mill_a"];
        map.key = "mill_a";
        // The map asks for 4 planks, 10 nails and 3 of whatever material a placement names for
        // resource type 2.
        map.costByEntity = {{"plank", 4}, {"nail", 10}};
        map.costByResourceType = {{2, 3}};
    }
};

TEST(BuildingRegistry, OrdersAreNumberedAcrossWorkplacesAndLookedUpWithoutADefault)
{
    BuildingWorld world;
    BuildingRegistry& registry = world.registry;
    const unsigned player = 9;
    CraftingOrder first;
    first.crafter = 5;
    first.customer = player;
    EXPECT_EQ(registry.addOrder(3, first), 1);
    // addOrder also writes the new id into the order it was given.
    EXPECT_EQ(first.id, 1);
    CraftingOrder other;
    other.crafter = 6;
    EXPECT_EQ(registry.addOrder(4, other), 2);
    // The copy carries id 1 along, so addOrder has to overwrite an id that is already set; the
    // numbering goes on at 3, since workplace 4 took 2.
    CraftingOrder second = first;
    EXPECT_EQ(registry.addOrder(3, second), 3);
    CraftingOrder third = first;
    EXPECT_EQ(registry.addOrder(3, third), 4);

    registry.findOrder(3, 1)->done = true;
    EXPECT_EQ(registry.findOrder(3, 2), nullptr) << "order 2 is at another workplace";
    EXPECT_EQ(registry.findOrder(8, 1), nullptr);

    struct OrderQuery
    {
        unsigned workplace;
        // 0 asks for the orders of every crafter at the workplace.
        unsigned crafter;
        // 0 when nothing matches, which cannot be mistaken for an order because ids start at 1.
        int firstId;
        int count;
    };
    for (const OrderQuery& query : std::vector<OrderQuery>{
             {3, 0, 1, 3}, // the first order even though it is done
             {3, 5, 3, 3}, // the crafter's done order is counted but not handed out
             {3, 6, 0, 0},
             {8, 0, 0, 0},
         }) {
        EXPECT_EQ(registry.findOrderId(query.workplace, query.crafter), query.firstId) << query.workplace;
        EXPECT_EQ(registry.countOrders(query.workplace, query.crafter), query.count) << query.workplace;
    }

    const std::vector<CraftingOrder> mine = registry.getPlayerOrders(player);
    ASSERT_EQ(mine.size(), 3u);
    EXPECT_EQ(mine[2].id, 4);
    // The player gets copies of orders 1, 3 and 4, numbered 0, 1 and 2 in that list. The stored
    // order 4 keeps its 0, so the numbering must not reach the registry.
    EXPECT_EQ(mine[2].listIndex, 2);
    EXPECT_EQ(registry.findOrder(3, 4)->listIndex, 0);
    EXPECT_TRUE(registry.getPlayerOrders(77).empty());
}

TEST(BuildingRegistry, PlacementsKeepWhereTheyStandWhenRegisteredAgainAndTheirMapWhenMerged)
{
    BuildingWorld world;
    BuildingRegistry& registry = world.registry;
    EXPECT_THROW(registry.createBuilding("barn"), std::out_of_range);
    // A type that is not defined must fail before an id is used up, so the first mill still gets
    // 1.
    EXPECT_EQ(registry.lastBuildingId, 0);
    const unsigned mill = registry.createBuilding("mill");
    EXPECT_EQ(mill, 1u);
    EXPECT_EQ(registry.createBuilding("mill"), 2u);

    registry.registerBuilding(mill, "mill_a", 12, {{2, "oak"}});
    BuildingInstance placed = registry.instances.at(mill);
    placed.rotation = 3;
    placed.mirrored = true;
    placed.position = {4, 5, 0};
    placed.footprint = BuildingMapRect(4, 5, 6, 7);
    // Merging takes over how a building stands but not what it is: this map name and the type
    // below must be ignored, while the rotation is kept.
    placed.mapName = "elsewhere";
    placed.definitionId = "barn";
    registry.mergeBuildings({{mill, placed}});
    const BuildingInstance& merged = registry.instances.at(mill);
    EXPECT_EQ(merged.mapName, "mill_a");
    EXPECT_EQ(merged.definitionId, "mill");
    EXPECT_EQ(merged.rotation, 3);

    // Registering again moves the building from 12 to 13 and must not reset the position,
    // footprint and mirroring that came from the merge.
    registry.registerBuilding(mill, "mill_a", 13, {});
    EXPECT_EQ(registry.instances.at(mill).footprint, BuildingMapRect(4, 5, 6, 7));
    EXPECT_EQ(registry.instances.at(mill).position, Kelvane::GridPosition(4, 5, 0));
    EXPECT_TRUE(registry.instances.at(mill).mirrored);
    EXPECT_EQ(registry.getBuildingsAt(13).size(), 1u);
    EXPECT_TRUE(registry.getBuildingsAt(12).empty());

    EXPECT_THROW(registry.registerBuilding(40, "mill_a", 1, {}), std::out_of_range);
    registry.removeBuilding(40);
    // Neither call may leave an entry behind for the unknown id: registering throws and removing
    // does nothing.
    EXPECT_FALSE(registry.instances.count(40));
}

TEST(BuildingRegistry, PriceCountsTheMapCostAtThePricesGivenInWholeMoney)
{
    BuildingWorld world;
    BuildingRegistry& registry = world.registry;
    const unsigned mill = registry.createBuilding("mill");
    registry.registerBuilding(mill, "mill_a", 0, {{2, "oak"}, {5, "stone"}});
    struct PriceCase
    {
        std::map<std::string, int> prices;
        int expected;
    };
    // The sum is divided by 100 and cut to whole money: 4 * 50 + 10 * 5 + 3 * 100 = 550 gives 5.
    // Goods without a given price count as 0.
    for (const PriceCase& priced : std::vector<PriceCase>{
             {{}, 0},
             {{{"plank", 50}, {"nail", 5}, {"oak", 100}}, (4 * 50 + 10 * 5 + 3 * 100) / 100},
             {{{"stone", 1000}}, 0}, // the map asks nothing of type 5
             {{{"plank", -40}}, -1}, // -160 / 100 toward zero
         })
        EXPECT_EQ(registry.buildingPrice(mill, priced.prices), priced.expected);

    // A placement whose map cannot be found is priced at 100 instead of throwing. An unknown
    // building still throws, and so does asking for the map itself.
    registry.instances.at(mill).mapName = "gone";
    EXPECT_EQ(registry.buildingPrice(mill, {{"plank", 50}}), 100);
    EXPECT_THROW(registry.buildingPrice(99, {}), std::out_of_range);
    EXPECT_THROW(registry.getBuildingMap("gone"), std::runtime_error);
}

TEST(BuildingRegistry, GroupsSortByPriorityAndLabelsNameTheRace)
{
    BuildingWorld world;
    BuildingRegistry& registry = world.registry;
    for (const auto& [id, priority] : std::vector<std::pair<std::string, int>>{{"a", 5}, {"b", 1}, {"c", 5}})
        registry.groups[id] = BuildingGroup{id, id, priority, 0, {}};
    std::vector<std::string> order;
    for (const BuildingGroup& group : registry.getBuildingGroups())
        order.push_back(group.id);
    // Lower priorities come first; a and c share 5 and follow in order of id.
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "c"}));
    // BuildingWorld gives the mill no race, so its label is the name alone.
    EXPECT_EQ(registry.buildingLabels().at("mill"), "Mill");
}

TEST(BuildingSaveText, AnEmptyRegistryWritesFiveZeros)
{
    BuildingRegistry registry;
    WorldWriteLock guard(registry.lock);
    // In order: the last building id, the number of buildings, the number of placements, the last
    // order id and the number of workplaces with orders.
    EXPECT_EQ(registry.serialize(), "0|0|0|0|0");
    registry.deserialize("0|0|0|0|0");
    EXPECT_TRUE(registry.buildings.empty() && registry.orders.empty());
}

TEST(BuildingSaveText, SeparatorsInTextsAndMissingDefinitionsComeBackByteForByte)
{
    std::string text;
    unsigned odd = 0;
    {
        // The scope ends the first registry and its lock before loading starts; only the text and
        // the id live on.
        BuildingWorld world;
        BuildingRegistry& registry = world.registry;
        registry.definitions["|*&^%"].id = "|*&^%";
        odd = registry.createBuilding("|*&^%");
        // Holds the separators and also "%7C", which already looks like an escaped one. It comes
        // back unchanged only if the percent sign is escaped as well.
        registry.getBuildingRecord(odd).givenName = "a|b*c&d^e%7Cf";
        registry.getBuildingRecord(odd).workerIds = {3, 4};
        registry.registerBuilding(odd, "map^|*", -1, {{1, "x&y"}, {-2, "%25"}});
        CraftingOrder order;
        order.kind = 2;
        order.item = "^item|";
        order.ingredients = {{"a*b", 2}, {"c^d", -3}};
        registry.addOrder(odd, order);
        // Indexing alone makes an empty list for workplace 17, which is saved as "17^0" and must
        // survive the round trip.
        registry.orders[17];
        text = registry.serialize();
    }
    EXPECT_NE(text.find("17^0"), std::string::npos) << text;

    // Without the mod that defined it, the record keeps its type's id.
    BuildingRegistry loaded;
    WorldWriteLock loadedGuard(loaded.lock);
    // An entry from before the load, which reading must clear away rather than add to.
    loaded.buildings[50] = BuildingDefinition{};
    loaded.deserialize(text);
    EXPECT_EQ(loaded.serialize(), text);
    EXPECT_FALSE(loaded.buildings.count(50));
    EXPECT_EQ(loaded.getBuildingRecord(odd).givenName, "a|b*c&d^e%7Cf");
    EXPECT_EQ(loaded.getBuildingRecord(odd).id, "|*&^%");
    // No footprint was ever set for this placement, so the default one has to come back.
    EXPECT_EQ(loaded.instances.at(odd).footprint, BuildingMapRect(-10000000, -10000000, 0, 0));
}

TEST(BuildingSaveText, ReadingFillsWhatTheFileLeavesOutAndRaisesTheCounters)
{
    BuildingRegistry registry;
    WorldWriteLock guard(registry.lock);
    // An instance without materials; an order ending after its ingredients; a made item not marked
    // done; counters below the ids in use.
    registry.deserialize("1|1|7*mill*Old Mill*0|1|7*mill*mill_a*3*1*1*4*5*0*6*7|2|1|9^2^5*bread*2*1*2*0*0*2*"
                         "0^6*flour*1*1*2*44*1*1*0*0");
    // The text gives 1 and 2 as the last ids but uses building 7 and order 6, so both counters are
    // raised. Without that, the new order and building below would take ids already in use instead
    // of 7 and 8.
    EXPECT_EQ(registry.lastBuildingId, 7);
    EXPECT_EQ(registry.lastOrderId, 6);
    const BuildingInstance& placed = registry.instances.at(7);
    EXPECT_TRUE(placed.materials.empty());
    EXPECT_TRUE(placed.mirrored);
    EXPECT_EQ(placed.footprint, BuildingMapRect(4, 5, 6, 7));
    const std::vector<CraftingOrder>& list = registry.orders.at(9);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_FALSE(list[0].done);
    // The record's last field says 0, but it has a made item, 44, and that alone makes the order
    // done. The bread order has no made item and stops before that field, so it stays open.
    EXPECT_TRUE(list[1].done);
    EXPECT_EQ(list[1].result, 44u);

    CraftingOrder next;
    EXPECT_EQ(registry.addOrder(9, next), 7);
    registry.definitions["mill"].id = "mill";
    EXPECT_EQ(registry.createBuilding("mill"), 8u);
}

TEST(BuildingSaveText, ACutRecordIsRefusedAndNothingChanges)
{
    BuildingRegistry registry;
    WorldWriteLock guard(registry.lock);
    // Something must be held beforehand, or a registry emptied by a failed read would look
    // unchanged.
    registry.deserialize("3|1|3*mill*Mill*0|0|0|0");
    const std::string before = registry.serialize();
    // Counts that promise more than follows, such as two buildings with one record, and letters
    // where a number belongs. The texts that are not empty start with 5 where the registry holds
    // 3, so a counter stored before the failure would show in the comparison.
    for (const char* text : {"", "5|2|1*mill*A*0", "5|1|1*mill*A*2*4", "5|0|1|1*mill*m*0*0*0*1*2",
                             "5|0|0|1|1|2^2^1*x*1*0*0*0*0*1*0*0", "5|0|0|1|1|2^1^1*x*1*0*0*0*0*1*2*a&1",
                             "5|0|0|x|0", "5|0|0|1|1|x^0"}) {
        EXPECT_THROW(registry.deserialize(text), SaveTextError) << text;
        EXPECT_EQ(registry.serialize(), before) << text;
    }
}

TEST(BuildingRegistry, AFamilyOutOfWorkNeedsABuildingOnceItsBuildingsAreFull)
{
    FactionRegistry& factions = FactionRegistry::instance();
    BuildingRegistry& buildings = BuildingRegistry::instance();
    WorldWriteLock factionGuard(factions.lock);
    WorldWriteLock buildingGuard(buildings.lock);
    // The second number is the most workers a building takes: 901 has 2 of 2 and is full, 902 has
    // 1 of 2 and still offers a place.
    buildings.buildings[901].workers = {0, 2};
    buildings.buildings[901].workerIds = {1, 2};
    buildings.buildings[902].workers = {0, 2};
    buildings.buildings[902].workerIds = {3};
    struct NeedCase
    {
        const char* why;
        int unemployed;
        std::set<unsigned> owned;
        bool needs;
    };
    for (const NeedCase& need : std::vector<NeedCase>{
             {"no buildings", 2, {}, true},
             {"its only building full", 2, {901}, true},
             {"a free place", 2, {901, 902}, false},
             {"everyone at work", 0, {}, false},
             {"a building without a record offers no place", 2, {901, 999}, true},
         }) {
        Faction family;
        family.id = 77;
        family.buildings = need.owned;
        factions.familyStatistics[77].unemployed = need.unemployed;
        // Building 999 has no record and must be passed over, neither counted as a free place nor
        // causing a failure.
        EXPECT_EQ(familyNeedsBuilding(family), need.needs) << need.why;
    }
    Faction stranger;
    stranger.id = 78;
    // A family without statistics is an error, not a family with nobody out of work.
    EXPECT_THROW(familyNeedsBuilding(stranger), std::out_of_range);
    // The registries are shared and outlive the test, so its made-up family and buildings are
    // taken out again.
    factions.familyStatistics.erase(77);
    buildings.buildings.erase(901);
    buildings.buildings.erase(902);
}

} // namespace
