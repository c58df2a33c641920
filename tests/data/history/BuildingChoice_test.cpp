/*
 * Checks how BuildingRegistry chooses among building types and maps: producers of wanted goods,
 * the player's menu, the limit on areas and the maps a stock can pay for. The tests fill the
 * registry's definitions and building maps directly, then compare the returned lists including
 * order and repeats. ChoiceRegistry gives them a small common set of types, and the limit test
 * needs only a definition and a list of what the land holds.
 */
#include <gtest/gtest.h>

#include "data/history/BuildingRegistry.h"
#include "data/world/WorldRegion.h"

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
// The second part lists what is used up. Gathering leaves it empty, and that difference decides
// whether a type counts as a producer below.
const ProductionEntry bakeBread{{{"bread", 1.0}}, {{"wheat", -1, 2}}};

// Types that each differ in what can rule them out: the fishery has a limit of 2, the bakery needs
// inputs, the plot has no race and the manor is of tier 3.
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
        // Called once the definitions are in place, because the lists by kind are built from them.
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
        // How many of a type there are already. A type missing from the map is not the same as one
        // with a count of 0, as the farm's second case shows.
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
        // In the first case the bakery is out for its wheat, the plot for its race and the manor
        // for tier 3 above level 1. The fishery has two gathering entries and appears twice here,
        // but once among the food producers.
        EXPECT_EQ(registry.findProducers(query.race, query.level, query.counts, wanted), query.producers) << query.why;
        EXPECT_EQ(registry.findFoodProducers(query.race, query.level, query.counts, wanted), query.foodProducers)
            << query.why;
    }
    // Level 9 is above every tier here and no counts are given, so only its wheat input can keep
    // the bakery out.
    EXPECT_TRUE(registry.findProducers("human", 9, {}, {"bread"}).empty()) << "baking takes inputs";
}

TEST(BuildingChoice, TheBuildingMenuListsByTierAndNeverTierFour)
{
    ChoiceRegistry choice;
    BuildingRegistry& registry = choice.registry;
    // Replaces the whole definition first and then sets the player fields, which the assignment
    // would otherwise wipe. For the same reason hall gets its enables only after it has been
    // offered.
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
    // The well is left out because it gathers wheat and only fish is given, while the pond stays.
    // The barracks comes twice, being a type of the group itself and also enabled by hall. The
    // tower is of tier 4 and never shows.
    EXPECT_EQ(registry.playerBuildingsOfGroup("crafts", {"fish"}), (BuildingIds{"hall", "barracks", "barracks", "pond"}));
    EXPECT_TRUE(registry.playerBuildingsOfGroup("nobody", {"fish"}).empty());
}

// A land of three ore seams, one clay pit and no fish: a type whose requirements name only what the
// land holds may lay out no more areas than the land holds of it; an uncapped type takes that as its
// limit, and one with neither a limit nor such a requirement is not offered at all.
TEST(BuildingChoice, ABuildingAreasLimitIsLoweredToTheLandsResourcesItsRequirementsName)
{
    NamedCountList land;
    // Ore is entered twice and the 3 must win over the later 9. Reed is entered with 0, which is a
    // different case from fish, which has no entry.
    land.entries = {{"ore", 3, 0, false, 0}, {"clay", 1, 0, false, 0}, {"reed", 0, 0, false, 0}, {"ore", 9, 0, false, 0}};
    const BuildingRequirement ore{{"ore"}, 0, 1};
    const BuildingRequirement fish{{"fish"}, 0, 1};
    const BuildingRequirement oreOrClay{{"ore", "clay"}, 0, 2};
    const BuildingRequirement oreAtATool{{"ore"}, 7, 1};
    const BuildingRequirement oreOrReed{{"ore", "reed"}, 0, 1};
    const BuildingRequirement oreOrFish{{"ore", "fish"}, 0, 1};
    struct LimitCase
    {
        const char* why;
        int max;
        std::vector<BuildingRequirement> requirements;
        int limit;
    };
    for (const LimitCase& c : std::vector<LimitCase>{
             {"its own limit without requirements", 2, {}, 2},
             {"neither a limit nor a requirement the land answers: not offered", -1, {}, -1},
             {"an uncapped type takes the land's share", -1, {ore}, 3},
             {"a larger limit is lowered to the land's share", 5, {ore}, 3},
             {"a smaller limit stays", 2, {ore}, 2},
             {"the first entry of a name counts", 4, {ore}, 3},
             {"a name the land lacks adds nothing", 6, {fish}, 6},
             {"a group of several names gives the smallest of them", -1, {oreOrClay}, 1},
             {"a group with one name the land lacks adds nothing", -1, {oreOrFish}, -1},
             {"a name the land holds none of adds nothing", -1, {oreOrReed}, -1},
             {"a group asking for a kind of thing as well adds nothing", -1, {oreAtATool}, -1},
             {"the groups' shares add up", 10, {ore, oreOrClay, fish}, 4},
         }) {
        BuildingDefinition definition;
        definition.max = c.max;
        definition.requirements = c.requirements;
        // In the last case ore gives 3, ore or clay gives the smaller of 3 and 1, and fish gives
        // nothing: 3 + 1 = 4, which lowers the limit of 10. When the groups give nothing the
        // type's own limit stands, be it 6 or -1.
        EXPECT_EQ(BuildingRegistry::playerAreaLimit(definition, land), c.limit) << c.why;
    }
}

TEST(BuildingChoice, MapsOfATypeAndWhatAStockCanPayFor)
{
    ChoiceRegistry choice;
    BuildingRegistry& registry = choice.registry;
    // farm_b is entered before farm_a, yet the results come in order of id.
    for (const auto& [id, type, cost] : std::vector<std::tuple<std::string, std::string, std::map<int, int>>>{
             {"farm_b", "farm", {{2, 5}}}, {"farm_a", "farm", {}}, {"mill_a", "mill", {}}}) {
        BuildingMap& map = registry.buildingMaps[id];
        map.key = id;
        map.third = type;
        map.costByResourceType = cost;
    }
    EXPECT_EQ(registry.findBuildingMapsOfType("farm"), (BuildingIds{"farm_a", "farm_b"}));
    // farm_b asks for 5 of resource type 2, which 100 stone does not pay for. farm_a costs
    // nothing, so even the empty stock below is enough for it.
    EXPECT_EQ(registry.affordableBuildingMaps("farm", {{"stone", 100.0}}), (BuildingIds{"farm_a"}));
    EXPECT_TRUE(registry.affordableBuildingMaps("barn", {}).empty());
    EXPECT_EQ(registry.buildingMapsForResources("farm", {}), (BuildingIds{"farm_a"}));
}

} // namespace
