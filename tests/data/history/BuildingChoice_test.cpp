#include <gtest/gtest.h>

#include "data/history/BuildingRegistry.h"

namespace {

using BuildingIds = std::vector<std::string>;

BuildingDefinition choiceDefinition(const std::string& id, const std::string& race, int tier, int max,
                                    std::vector<ProductionEntry> productions)
{
    BuildingDefinition definition;
    definition.id = id;
    definition.race = race;
    definition.tier = tier;
    definition.max = max;
    definition.productions = std::move(productions);
    return definition;
}

const ProductionEntry gatherWheat{{{"wheat", 1.0}}, {}};
const ProductionEntry gatherFish{{{"fish", 1.0}}, {}};
const ProductionEntry bakeBread{{{"bread", 1.0}}, {{"wheat", -1, 2}}};

struct ChoiceRegistry
{
    BuildingRegistry registry;

    ChoiceRegistry()
    {
        for (BuildingDefinition definition : {
                 choiceDefinition("farm", "human", 0, -1, {gatherWheat}),
                 choiceDefinition("fishery", "human", 1, 2, {gatherFish, gatherFish}),
                 choiceDefinition("bakery", "human", 0, 3, {bakeBread}),
                 choiceDefinition("plot", "", 0, -1, {gatherWheat}),
                 choiceDefinition("manor", "human", 3, -1, {gatherWheat}),
             }) {
            definition.kinds = {static_cast<int>(BuildingKind::Food)};
            registry.definitions[definition.id] = definition;
        }
        registry.rebuildKindLists();
    }
};

TEST(BuildingChoice, ProducersPassRaceTierLimitAndGatherWhatIsWanted)
{
    ChoiceRegistry choice;
    const BuildingRegistry& registry = choice.registry;
    const BuildingIds wanted{"wheat", "fish", "bread"};
    struct ProducerCase
    {
        const char* why;
        std::string race;
        int level;
        std::map<std::string, int> counts;
        BuildingIds producers;
        BuildingIds foodProducers;
    };
    for (const ProducerCase& query : std::vector<ProducerCase>{
             {"level 1 human; a type gathering twice is listed twice", "human", 1, {}, {"farm", "fishery", "fishery"},
              {"farm", "fishery"}},
             {"a count of 0 stops a type without a limit, but not among food producers", "human", 1, {{"farm", 0}},
              {"fishery", "fishery"}, {"farm", "fishery"}},
             {"the limit reached", "human", 1, {{"fishery", 2}}, {"farm"}, {"farm"}},
             {"an empty race only for an empty race", "", 5, {}, {"plot"}, {"plot"}},
             {"the tier above the level", "human", 0, {}, {"farm"}, {"farm"}},
         }) {
        EXPECT_EQ(registry.findProducers(query.race, query.level, query.counts, wanted), query.producers) << query.why;
        EXPECT_EQ(registry.findFoodProducers(query.race, query.level, query.counts, wanted), query.foodProducers)
            << query.why;
    }
    EXPECT_TRUE(registry.findProducers("human", 9, {}, {"bread"}).empty()) << "baking takes inputs";
}

TEST(BuildingChoice, TheBuildingMenuListsByTierAndNeverTierFour)
{
    ChoiceRegistry choice;
    BuildingRegistry& registry = choice.registry;
    auto offer = [&registry](const std::string& id, int tier, std::set<int> kinds, std::vector<ProductionEntry> made) {
        BuildingDefinition& definition = registry.definitions[id];
        definition = choiceDefinition(id, "", tier, -1, std::move(made));
        definition.allowPlayer = true;
        definition.group = "crafts";
        definition.kinds = std::move(kinds);
    };
    offer("barracks", 1, {3}, {bakeBread});
    offer("tower", 4, {3}, {});
    offer("well", 0, {2}, {gatherWheat});
    offer("pond", 2, {2}, {gatherFish});
    offer("hall", 0, {2}, {});
    registry.definitions["hall"].enables = {"barracks"};
    EXPECT_EQ(registry.playerBuildingsOfGroup("crafts", {"fish"}), (BuildingIds{"hall", "barracks", "barracks", "pond"}));
    EXPECT_TRUE(registry.playerBuildingsOfGroup("nobody", {"fish"}).empty());
}

TEST(BuildingChoice, MapsOfATypeAndWhatAStockCanPayFor)
{
    ChoiceRegistry choice;
    BuildingRegistry& registry = choice.registry;
    for (const auto& [id, type, cost] : std::vector<std::tuple<std::string, std::string, std::map<int, int>>>{
             {"farm_b", "farm", {{2, 5}}}, {"farm_a", "farm", {}}, {"mill_a", "mill", {}}}) {
        BuildingMap& map = registry.buildingMaps[id];
        map.key = id;
        map.third = type;
        map.costByResourceType = cost;
    }
    EXPECT_EQ(registry.findBuildingMapsOfType("farm"), (BuildingIds{"farm_a", "farm_b"}));
    EXPECT_EQ(registry.affordableBuildingMaps("farm", {{"stone", 100.0}}), (BuildingIds{"farm_a"}));
    EXPECT_TRUE(registry.affordableBuildingMaps("barn", {}).empty());
    EXPECT_EQ(registry.buildingMapsForResources("farm", {}), (BuildingIds{"farm_a"}));
}

} // namespace
