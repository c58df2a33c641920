/*
 * Checks what can be asked about a settlement: which buildings its families, its companies and
 * itself own, what it could build next, what it mainly makes, how much food it holds, and who
 * lives there. Two fixtures carry the tests. The first fills the shared registries with one
 * settlement while holding their locks, and the second builds on it with a Manager full of people.
 * Tests shape definitions, stock and members directly, then compare a query's answer with a small
 * table or map worked out by hand. Since the registries outlive a test, setup and teardown both
 * empty them.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include "components/Humanoid.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/SettlementQueries.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/world/RegionListLock.h"

namespace {

using QueryIds = std::vector<std::string>;
using QueryCounts = std::unordered_map<std::string, int>;

// Builds the resource part of an entity definition, in which the type is the one value that
// varies. Inputs and map costs can ask for a type instead of an id: clay gets type 7 and granite
// type 9 below.
nlohmann::json queryResource(int type)
{
    return {{"affix", ""}, {"magic_ingredient", 0}, {"quality", 1}, {"type", type}};
}

// An entry with a product and no inputs is judged by what the region offers, not by stock. Region
// 0 has wheat free, so a building with this entry is usable there.
const ProductionEntry queryGatherWheat{{{"query_wheat", 1.0}}, {}};

// A human settlement of level 2 in region 0, which offers wheat and no more fish; the three registries
// emptied and held for the whole test, with the regions.
class SettlementQueryWorld : public ::testing::Test
{
  protected:
    // The locks are members, so they are already held when this body starts changing the
    // registries.
    SettlementQueryWorld()
    {
        using nlohmann::json;
        // The names of wheat and bread are needed for the joined product names, and the types of
        // clay and granite for the lookups by type. Fish, flour, pearl and brick appear in the
        // tests without a definition.
        EntityDatabase::instance().loadDefinitions({
            {"query_wheat", json{{"id", "query_wheat"}, {"name", "Wheat"}, {"description", "x"}, {"components", json::array({"name"})}}},
            {"query_bread", json{{"id", "query_bread"}, {"name", "Bread"}, {"description", "x"}, {"components", json::array({"name"})}}},
            {"query_clay", json{{"id", "query_clay"},
                                {"name", "Clay"},
                                {"description", "x"}, {"components", json::array({"name"})},
                                {"resource", queryResource(7)}}},
            {"query_granite", json{{"id", "query_granite"},
                                   {"name", "Granite"},
                                   {"description", "x"}, {"components", json::array({"name"})},
                                   {"resource", queryResource(9)}}},
        });
        companies.reset();
        factions.reset();
        buildings.reset();
        // The two numbers are the limit and the count already claimed: wheat has 1 - 0 = 1 place
        // left, fish 1 - 1 = 0.
        regions[0].features.entries = {{"query_wheat", 1, 0}, {"query_fish", 1, 1}};
        // Tests keep using this pointer after creating families and further settlements, so the
        // registry must not move its factions as it grows.
        settlement = &factions.createSettlement("Oakford", 0, 100, "human");
        settlement->level = 2;
    }
    // A destructor's body runs before the members are destroyed, so the emptying still happens
    // under the locks. Without it, buildings and definitions would leak into the next test that
    // uses the same instances.
    ~SettlementQueryWorld() override
    {
        buildings.reset();
        factions.reset();
        companies.reset();
        EntityDatabase::instance().loadDefinitions({});
    }

    // Adds a definition together with one map for it. A max of -1 sets no limit. Calling it again
    // for the same id overwrites the five values given here but leaves others, such as enables or
    // the map's costs, as they were. The returned reference lets a test set those afterwards.
    BuildingDefinition& define(const std::string& id, std::vector<ProductionEntry> productions, int tier = 0,
                               int max = -1, const std::string& race = "human")
    {
        BuildingDefinition& definition = buildings.definitions[id];
        definition.id = id;
        definition.race = race;
        definition.tier = tier;
        definition.max = max;
        definition.productions = std::move(productions);
        // The map is tied to its building type through third, not through its key. Tests reach it
        // under the id plus "_a" to give it a cost, as for "tower_a".
        BuildingMap& map = buildings.buildingMaps[id + "_a"];
        map.key = id + "_a";
        map.third = id;
        return definition;
    }

    // Creates a building and records its id with the owner, which is what makes it count for that
    // owner. A type not defined yet gets an empty definition first; one the test has defined is
    // left alone.
    unsigned build(const std::string& id, std::set<unsigned>& owner)
    {
        if (!buildings.definitions.count(id))
            define(id, {});
        const unsigned building = buildings.createBuilding(id);
        owner.insert(building);
        return building;
    }

    // Links the new family both ways: it knows the settlement's id, and the settlement lists it as
    // a child. Two calls make two separate families.
    Faction& family()
    {
        Faction& made = factions.createFamily({}, settlement->id, 0, "human");
        settlement->childIds.insert(made.id);
        return made;
    }

    // Members are initialised in the order of declaration, so the three references must stand
    // before the locks that use them. The order of the locks matters too: the region list has to
    // be locked before the buildings, or the lock check ends the process.
    CompanyRegistry& companies = CompanyRegistry::instance();
    FactionRegistry& factions = FactionRegistry::instance();
    BuildingRegistry& buildings = BuildingRegistry::instance();
    WorldWriteLock companyGuard{companies.lock};
    WorldWriteLock factionGuard{factions.lock};
    WorldReadLock regionGuard{regionListLock()};
    WorldWriteLock buildingGuard{buildings.lock};
    // Two regions, so that region 1 is free for a second settlement and an index such as 5 lies
    // outside the world.
    std::vector<WorldRegion> regions = std::vector<WorldRegion>(2);
    Faction* settlement = nullptr;
};

TEST_F(SettlementQueryWorld, OwnedBuildingsCountOverFamiliesSettlementAndCompany)
{
    Faction& first = family();
    build("farm", first.buildings);
    build("farm", family().buildings);
    build("mill", settlement->buildings);
    Company& company = companies.createCompany("Guard");
    company.settlementId = settlement->id;
    build("barracks", company.buildings);
    // This company belongs to another settlement id, so its tower must be missing from the counts.
    Company& elsewhere = companies.createCompany("Elsewhere");
    elsewhere.settlementId = settlement->id + 1;
    build("tower", elsewhere.buildings);

    const std::map<std::string, int> expected{{"barracks", 1}, {"farm", 2}, {"mill", 1}};
    EXPECT_EQ(settlementBuildingCounts(*settlement), expected);
    // The collected counts come unordered; copying them into a std::map allows the comparison with
    // the same expected value.
    const QueryCounts collected = collectSettlementBuildings(*settlement);
    EXPECT_EQ((std::map<std::string, int>(collected.begin(), collected.end())), expected);
    EXPECT_EQ(countCompanyBuildings(company), (QueryCounts{{"barracks", 1}}));

    // No building was created under 999, so it stands for an id without a record. The two queries
    // differ here: counting skips it in a family, while collecting throws.
    first.buildings.insert(999);
    EXPECT_EQ(settlementBuildingCounts(*settlement), expected) << "a family building without record is passed over";
    EXPECT_THROW(collectSettlementBuildings(*settlement), std::out_of_range);
    // Taken out again so that in the loop below a single owner at a time holds the bad id, and the
    // throw can come from nowhere else.
    first.buildings.erase(999);
    for (std::set<unsigned>* owner : {&settlement->buildings, &company.buildings}) {
        owner->insert(999);
        EXPECT_THROW(settlementBuildingCounts(*settlement), std::out_of_range);
        EXPECT_THROW(collectSettlementBuildings(*settlement), std::out_of_range);
        owner->erase(999);
    }
    company.buildings.insert(999);
    EXPECT_THROW(countCompanyBuildings(company), std::out_of_range);
}

TEST_F(SettlementQueryWorld, AnInputIsOnHandWhenTheStockLastsOrAnyOfItsTypeIsHeld)
{
    // Clay at 0.0 still has an entry in the stock, and that is enough for an input that asks for
    // type 7.
    settlement->resources = {{"query_flour", 50.0}, {"query_clay", 0.0}};
    struct InputCase
    {
        const char* why;
        int days;
        QueryIds extra;
        std::vector<ProductInput> inputs;
        bool onHand;
    };
    // An input names an id, a type and an amount per day. With 50 flour and an amount of 2, 25
    // days need 25 * 2 = 50, which fails because the stock must be larger; 24 days need 48 and
    // pass. A type is not measured at all: clay at 0 satisfies an amount of 100. An entry without
    // inputs answers false, so gathering has to be judged elsewhere.
    for (const InputCase& asked : std::vector<InputCase>{
             {"exactly days times the amount is not enough", 25, {}, {{"query_flour", -1, 2}}, false},
             {"more than that is", 24, {}, {{"query_flour", -1, 2}}, true},
             {"an extra input is on hand whatever the stock", 25, {"query_salt"}, {{"query_salt", -1, 9}}, true},
             {"a type is held even at amount 0", 25, {}, {{"", 7, 100}}, true},
             {"a type nobody holds", 25, {}, {{"", 9, 1}}, false},
             {"neither id nor type is passed over", 25, {}, {{"", 0, 1}, {"query_flour", -1, 1}}, true},
             {"no inputs at all", 25, {}, {}, false},
         }) {
        const ProductionEntry entry{{{"query_bread", 1.0}}, asked.inputs};
        EXPECT_EQ(settlement->hasInputFor(asked.days, asked.extra, entry), asked.onHand) << asked.why;
    }
}

TEST_F(SettlementQueryWorld, BuildableBuildingsPassRaceTierLimitUseAndAMapAndPreferTheUnbuilt)
{
    settlement->resources = {{"query_flour", 50.0}, {"query_clay", 0.0}};
    // The definitions each meet a different rule: manor has tier 3 against level 2, hut has no
    // race, smithy may exist once, and pier wants the fish that is used up.
    define("farm", {queryGatherWheat});
    define("pier", {{{{"query_fish", 1.0}}, {}}}).enables = {"boats"};
    define("bakery", {{{{"query_bread", 1.0}}, {{"query_flour", -1, 2}}}});
    define("manor", {queryGatherWheat}, 3);
    define("hut", {queryGatherWheat}, 0, -1, "");
    define("smithy", {queryGatherWheat}, 0, 1);
    // An entry with neither products nor inputs asks nothing of region or stock, so quarry stays
    // buildable in all the cases below.
    define("quarry", {{{}, {}}});
    define("kiln", {{{{"query_brick", 1.0}}, {{"", 7, 1}}}});
    // Tower produces nothing and is worth building for what it enables. Its map costs 5 of type 9,
    // which the stock lacks, so it appears once granite is passed as an extra.
    define("tower", {}).enables = {"walls"};
    buildings.buildingMaps["tower_a"].costByResourceType = {{9, 5}};
    const QueryIds candidates{"farm", "pier", "bakery", "manor", "hut", "smithy", "quarry", "kiln", "tower"};

    struct BuildableCase
    {
        const char* why;
        int days;
        QueryIds extra;
        QueryCounts counts;
        QueryIds buildable;
    };
    // The counts do two jobs. A count that reaches the limit removes a type, as 1 smithy does with
    // a limit of 1. Then, if some of the remaining types have no count, those alone are returned:
    // with farm at 2, quarry and kiln are left. A type listed with count 0 is treated as built
    // here; otherwise the last case would return smithy alone.
    for (const BuildableCase& asked : std::vector<BuildableCase>{
             {"fish is used up even though the pier enables; flour lasts only exactly", 25, {}, {},
              {"farm", "smithy", "quarry", "kiln"}},
             {"one day less and the flour lasts", 24, {}, {}, {"farm", "bakery", "smithy", "quarry", "kiln"}},
             {"granite at hand pays the tower's map", 25, {"query_granite"}, {},
              {"farm", "smithy", "quarry", "kiln", "tower"}},
             {"the limit reached stops the smithy; the unbuilt come alone", 25, {}, {{"smithy", 1}, {"farm", 2}},
              {"quarry", "kiln"}},
             {"all built: all come back", 25, {}, {{"farm", 1}, {"quarry", 1}, {"kiln", 4}, {"smithy", 0}},
              {"farm", "smithy", "quarry", "kiln"}},
         }) {
        EXPECT_EQ(listBuildableBuildings(*settlement, regions, candidates, asked.days, asked.extra, asked.counts),
                  asked.buildable)
            << asked.why;
    }
    // Hut also has an empty race, yet it is not offered: the settlement's missing race ends the
    // query before races could match. The company query below behaves differently.
    settlement->race.clear();
    EXPECT_TRUE(listBuildableBuildings(*settlement, regions, candidates, 25, {}, {}).empty())
        << "a settlement without race builds nothing";
}

TEST_F(SettlementQueryWorld, AGatheringBuildingIsUsableOnlyWhereTheRegionOffersEveryProductOfAnEntry)
{
    // The region offers wheat and no more fish: neither order of the two products makes a usable entry.
    define("dock", {{{{"query_fish", 1.0}, {"query_wheat", 1.0}}, {}}});
    // Dock and weir hold the same two products in opposite order, so a check that stopped at the
    // first or looked at just the last product would let one of them through.
    define("weir", {{{{"query_wheat", 1.0}, {"query_fish", 1.0}}, {}}});
    // One usable entry is enough: the fish entry fails, and the wheat entry after it makes the
    // field buildable.
    define("field", {{{{"query_fish", 1.0}}, {}}, queryGatherWheat});
    define("farm", {queryGatherWheat});
    EXPECT_EQ(listBuildableBuildings(*settlement, regions, {"dock", "weir", "field", "farm"}, 25, {}, {}),
              (QueryIds{"field", "farm"}));
}

TEST_F(SettlementQueryWorld, TheCompanyBuildsWhatTheSettlementCanPayUnderItsLimits)
{
    // Barracks is at its limit of 1 once the company owns one, keep is above level 2, camp is for
    // another race and tower costs a type the settlement does not hold. Stable passes with no
    // productions and nothing enabled.
    define("barracks", {}, 0, 1);
    define("stable", {});
    define("keep", {}, 3);
    define("camp", {}, 0, -1, "elf");
    define("tower", {});
    buildings.buildingMaps["tower_a"].costByResourceType = {{9, 5}};
    Company& company = companies.createCompany("Guard");
    build("barracks", company.buildings);
    const QueryIds candidates{"barracks", "stable", "keep", "camp", "tower"};
    EXPECT_EQ(listBuildableCompanyBuildings(company, *settlement, candidates), (QueryIds{"stable"}));

    settlement->race.clear();
    // Redefining camp changes its race in place. With the settlement's race empty too, camp
    // matches and stable, still "human", drops out.
    define("camp", {}, 0, -1, "");
    EXPECT_EQ(listBuildableCompanyBuildings(company, *settlement, candidates), (QueryIds{"camp"}))
        << "an empty race matches an empty race here";
}

TEST_F(SettlementQueryWorld, MainProductsAreTheOneOrTwoMadeByMostBuildingTypes)
{
    // Nothing is built yet, so there is no product to name.
    EXPECT_EQ(joinSettlementEntityNames(*settlement, regions), "");
    define("farm", {queryGatherWheat});
    define("pier", {{{{"query_pearl", 1.0}}, {}}});
    build("pier", settlement->buildings);
    build("farm", settlement->buildings);
    build("farm", family().buildings);
    EXPECT_EQ(joinSettlementEntityNames(*settlement, regions), "Wheat") << "a type counts once; the region has no pearls";

    // Bread is made from an input, so the region need not offer it, and it counts although the
    // test gives the settlement no flour.
    define("bakery", {{{{"query_bread", 1.0}}, {{"query_flour", -1, 2}}}});
    build("bakery", settlement->buildings);
    EXPECT_EQ(joinSettlementEntityNames(*settlement, regions), "Bread, Wheat") << "ties go in id order";
    // Wheat is now made by two types, farm and field, against one for bread, so it moves to the
    // front.
    define("field", {queryGatherWheat});
    build("field", settlement->buildings);
    EXPECT_EQ(joinSettlementEntityNames(*settlement, regions), "Wheat, Bread");
}

TEST_F(SettlementQueryWorld, AvailableFoodCountsWholeUnitsOfFood)
{
    FactionStatistics statistics;
    // A value other than 0 at the start shows that the result replaces the old figure and is not
    // added to it.
    statistics.availableFood = 77;
    Faction owner;
    // Amounts are cut to whole units before they are multiplied: 2.9 bread gives 2 * 5 = 10. The
    // negative rot adds nothing instead of taking 12 away, stone has no food value, and straw is
    // worth 0, so the sum is 10.
    owner.resources = {{"bread", 2.9}, {"rot", -3.0}, {"stone", 10.0}, {"straw", 4.0}};
    computeAvailableFood({{"bread", 5}, {"rot", 4}, {"straw", 0}}, statistics, owner);
    EXPECT_EQ(statistics.availableFood, 10u);
}

// People of one settlement, in the year 100, of a race whose childhood ends at 16.
class SettlementPeopleWorld : public SettlementQueryWorld
{
  protected:
    // The base fixture is complete by now, so the settlement exists and the locks are held.
    SettlementPeopleWorld()
    {
        Race race;
        race.id = "query_human";
        // The pairs hold an age stage and the age at which it ends; stage 0 ends at 16, which is
        // the boundary the tests probe at 15, 16 and 17.
        race.ages = {{0, 16}, {1, 50}, {3, 90}};
        CharacterDatabase::instance().setRace(race);
        manager.registerComponents();
    }
    // The race and the player's id live outside the fixture and have to be put back by hand. This
    // body runs before the base destructor empties the registries.
    ~SettlementPeopleWorld() override
    {
        CharacterDatabase::instance().races.erase("query_human");
        playerEntityId = 0;
    }

    // Makes an entity with the name, persona and humanoid parts that the people queries look at.
    // The age is stored as a birth year, so age 3 in the year 100 means born in 97.
    unsigned person(int age, bool dead = false, const std::string& race = "query_human")
    {
        const int entity = manager.createEntity();
        manager.addComponent(entity, Name{});
        Persona persona;
        persona.birthYear = year - age;
        persona.dead = dead;
        manager.addComponent(entity, persona);
        Humanoid humanoid;
        humanoid.race = race;
        manager.addComponent(entity, humanoid);
        return static_cast<unsigned>(entity);
    }

    const int year = 100;
    Manager manager;
};

TEST_F(SettlementPeopleWorld, ChildrenAreYoungLivingMembersAndTheGoneLeaveTheirFamilies)
{
    Faction& home = family();
    const unsigned nameless = static_cast<unsigned>(manager.createEntity());
    // Ages 3 and 15 count. Age 16, the dead child and the one without a race do not, but they stay
    // members. The 0, the entity without a Name and the unused id 987 are removed during the
    // count: 8 - 3 = 5.
    home.members = {person(3), person(15), person(16), person(4, true), person(2, false, ""), 0, nameless, 987};
    Company& company = companies.createCompany("Guard");
    company.settlementId = settlement->id;
    // For company members the boundary is inclusive: 16 counts and 17 does not. That gives 2 + 1 =
    // 3 children in total.
    company.members = {person(16), person(17), person(5, true), 0};
    EXPECT_EQ(manager.countSettlementChildren(settlement->id, year), 3)
        << "two family children and a company member at the very age";
    EXPECT_EQ(home.members.size(), 5u) << "0, the nameless and the missing leave the family";
    EXPECT_EQ(company.members.size(), 4u) << "the company keeps its members";

    // An empty race is passed over above, but a race that is named and not known makes the lookup
    // throw.
    home.members.insert(person(5, false, "query_unknown"));
    EXPECT_THROW(manager.countSettlementChildren(settlement->id, year), std::out_of_range)
        << "a race without a childhood age";
}

// The ruin's question stops at the first grown person, but the gone still leave their families.
TEST_F(SettlementPeopleWorld, PeopleBeyondChildrenAreTheGrownTheDeadAndTheGone)
{
    Faction& home = family();
    Company& company = companies.createCompany("Guard");
    company.settlementId = settlement->id;
    struct Case
    {
        const char* what;
        std::vector<int> familyAges;
        std::vector<int> companyAges;
        bool goneLast;
        bool beyond;
    };
    for (const Case& asked : std::vector<Case>{
             {"children alone", {3, 15}, {}, false, false},
             {"a soldier at the very age is a child", {3}, {16}, false, false},
             {"a family member at that age is not", {16}, {}, false, true},
             {"a grown soldier", {3}, {17}, false, true},
             {"a gone member counts, and leaves", {3}, {}, true, true},
             {"a grown member first, and the gone behind still leave", {40, 3}, {}, true, true},
         }) {
        // The same family and company serve all cases, so their members are cleared before the
        // next ages are filled in.
        home.members.clear();
        company.members.clear();
        for (const int age : asked.familyAges)
            home.members.insert(person(age));
        for (const int age : asked.companyAges)
            company.members.insert(person(age));
        // Without a Name this entity counts as gone. It is created after the people because the
        // last case needs it behind the grown member, where an early stop would miss it.
        const unsigned gone = static_cast<unsigned>(manager.createEntity());
        if (asked.goneLast)
            home.members.insert(gone);
        EXPECT_EQ(hasPeopleBeyondChildren(manager, settlement->id, year), asked.beyond) << asked.what;
        EXPECT_EQ(home.members.count(gone), 0u) << asked.what;
        // The people with a name all stay, the grown ones included; just the gone one is taken
        // out.
        EXPECT_EQ(home.members.size(), asked.familyAges.size()) << asked.what;
    }
}

TEST_F(SettlementPeopleWorld, ThePlayerIsAtHomeOnlyInState6InTheirOwnGrownSettlement)
{
    Faction& own = factions.createSettlement("Home", 1, 0, factions.playerFactionName);
    // The player's position holds a region, and the region names its settlement, so both links are
    // needed to tell whose settlement the player is in.
    regions[1].settlementId = own.id;
    regions[0].settlementId = settlement->id;
    const int player = manager.createEntity();
    playerEntityId = player;
    manager.addComponent(player, Player{});
    manager.addComponent(player, Position2D({0, 0, 0}, 1));
    struct HomeCase
    {
        const char* why;
        int state;
        int region;
        int level;
        bool home;
    };
    // The first case meets all conditions and the others break one each. Region 5 is beyond the
    // two regions and must give false, not a read past the end.
    for (const HomeCase& asked : std::vector<HomeCase>{
             {"at home", 6, 1, 2, true},
             {"another state", 0, 1, 2, false},
             {"a level-1 settlement", 6, 1, 1, false},
             {"someone else's settlement", 6, 0, 2, false},
             {"off the world", 6, 5, 2, false},
         }) {
        manager.getComponent<Player>(player).state = asked.state;
        manager.getComponent<Position2D>(player).region = asked.region;
        own.level = asked.level;
        // Both settlements get the same level, so the case in region 0 can fail on ownership alone
        // and not on size.
        settlement->level = asked.level;
        EXPECT_EQ(manager.isPlayerInOwnSettlement(regions), asked.home) << asked.why;
    }
}

} // namespace
