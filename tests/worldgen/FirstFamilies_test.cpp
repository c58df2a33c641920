/*
 * Checks how the first families of a new world are made from its settlements, their race and their
 * buildings. The fixture puts person, food and rock definitions into the shared databases, and
 * settleFolk then prepares the race, the world and two settlements, which has to happen before
 * createFirstFamilies runs. Results are read back from two places: families and buildings from the
 * shared registries under their locks, and the members' components from the fixture's own manager.
 * One test skips the world and calls createFirstFamilyMembers directly, to control exactly which
 * buildings a family has.
 */
#include "worldgen/FirstFamilies.h"

#include <set>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "components/Actor.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "components/Position2D.h"
#include "components/Relations.h"
#include "data/manager/Manager.h"
#include "worldgen/NewWorldTestSupport.h"

namespace {

// The id doubles as the name, so a test can tell from a component which definition a person was
// made from. The humanoid block carries the race, while the component list decides what the entity
// is built with.
nlohmann::json personDefinition(const std::string& id, const std::string& race)
{
    return {{"id", id},
            {"name", id},
            {"description", ""},
            {"components", nlohmann::json::array({"name", "position_2d", "persona", "humanoid", "actor"})},
            {"humanoid", {{"race", race}}}};
}

class FirstFamilies : public FirstWorldTest
{
  protected:
    // Components are registered before the definitions that name them are loaded. The berry has a
    // nutrition of 7 and so can serve as food, and the rock has no components at all, which makes
    // it a definition that exists but cannot yield a person.
    FirstFamilies()
    {
        manager.registerComponents();
        EntityDatabase::instance().loadDefinitions({
            {"villager", personDefinition("villager", "folk")},
            {"farmer", personDefinition("farmer", "folk")},
            {"berry", {{"id", "berry"}, {"name", "Berry"}, {"description", ""}, {"components", nlohmann::json::array({"food"})},
                       {"food", {{"nutrition", 7}}}}},
            {"rock", {{"id", "rock"}, {"name", "Rock"}, {"description", ""}, {"components", nlohmann::json::array()}}},
        });
    }

    // The folk settle region 4 of a 3 x 3 world with berries; `single` folk live as one family.
    void settleFolk(bool single, const std::string& adult = "villager")
    {
        // The culture goes in first, because the race fetched on the next line is the one it sets
        // up.
        addCulture("folk", 1.0f, {}, single);
        // This is a copy, so the changed adult definition takes effect only once setRace puts it
        // back. The adult parameter lets a test name a definition that cannot work.
        Race race = CharacterDatabase::instance().getRaceById("folk");
        race.baseEntities = {{static_cast<int>(MemberType::Adult), adult}};
        CharacterDatabase::instance().setRace(race);
        world = grassWorld(3, {{4, 3}});
        FactionRegistry& factions = FactionRegistry::instance();
        // Held to the end of the function, so that both settlements are created under one write
        // lock.
        WorldWriteLock guard(factions.lock);
        // The order matters: region 4 gets settlement 1 and region 8 gets settlement 2, and the
        // tests rely on those ids. Region 4 is the centre of the 3 x 3 grid and region 8 its last
        // corner.
        for (int region : {4, 8}) {
            Faction& settlement = factions.createSettlement("Town", region, 500, "folk");
            // The settlement was given its region when created; this is the link back from the
            // region to the settlement.
            world.getRegion(region).settlementId = settlement.id;
        }
    }

    // A farm gathering berries for two workers, with one map that costs nothing.
    static void addFarm()
    {
        // To be called after settleFolk and before createFirstFamilies, so that the farm is known
        // when the families look for a building. Race, occupation and product must match the folk
        // race, the farmer definition and the berry of the fixture.
        BuildingRegistry& registry = BuildingRegistry::instance();
        WorldWriteLock guard(registry.lock);
        BuildingDefinition farm;
        farm.id = "farm";
        farm.name = "Farm";
        farm.race = "folk";
        // The second number is the one the tests see as the count of workers taken: 2 here, 1 for
        // the small buildings further down.
        farm.workers = {0, 2};
        farm.occupation = "farmer";
        farm.productions = {ProductionEntry{{ProductOutput{"berry", 1.0}}, {}}};
        registry.definitions["farm"] = farm;
        registry.foodList = {"farm"};
        BuildingMap map;
        map.key = "farm_map";
        // Ties the map to the building definition by its id, while the key is what a finished
        // instance reports as its mapName.
        map.third = "farm";
        registry.buildingMaps["farm_map"] = map;
    }

    // Returns copies in id order, so a test can go on looking at them after the lock is released
    // and may take the lock again itself.
    std::vector<Faction> families()
    {
        FactionRegistry& registry = FactionRegistry::instance();
        WorldReadLock guard(registry.lock);
        const FactionRegistry& factions = registry;
        std::vector<Faction> found;
        for (const auto& [id, family] : factions.families)
            found.push_back(family);
        return found;
    }

    // A kind that is absent gives an empty list. Looking it up with find instead of the index
    // operator avoids adding an empty entry to the component under test.
    std::vector<int> relationsOf(int entity, int kind)
    {
        const auto& relations = manager.getComponent<Relations>(entity).relations;
        const auto found = relations.find(kind);
        return found == relations.end() ? std::vector<int>{} : found->second;
    }

    // The manager belongs to the test, unlike the registries, which are shared singletons. The
    // world stays empty until settleFolk fills it.
    Manager manager;
    WorldRegions world;
};

// Two settlements with three families each give six families, numbered straight through: 1 to 3
// belong to settlement 1 in region 4, 4 to 6 to settlement 2 in region 8.
TEST_F(FirstFamilies, ThreeFamiliesOfFourWithTheThirdMemberLeadingAndAPairAtTheHead)
{
    settleFolk(false);

    createFirstFamilies(world, manager);

    const std::vector<Faction> made = families();
    ASSERT_EQ(made.size(), 6u);
    for (std::size_t i = 0; i < made.size(); ++i) {
        const Faction& family = made[i];
        EXPECT_EQ(family.id, static_cast<int>(i) + 1);
        EXPECT_EQ(family.parentId, i < 3 ? 1 : 2);
        EXPECT_EQ(family.region, i < 3 ? 4 : 8);
        EXPECT_EQ(family.kind, static_cast<int>(FactionKind::Family));
        EXPECT_GE(family.wealth, 50);
        EXPECT_LE(family.wealth, 100);
        ASSERT_EQ(family.members.size(), 4u);
        // Copied into a vector to reach members by position; the leader, relation and workplace
        // checks all count in this order.
        const std::vector<int> members(family.members.begin(), family.members.end());
        EXPECT_EQ(family.leader, static_cast<unsigned>(members[2]));
        for (int member : members) {
            EXPECT_EQ(manager.getComponent<Member>(member).family, family.id);
            EXPECT_EQ(manager.getComponent<Name>(member).suffix, family.name);
            EXPECT_EQ(manager.getComponent<Position2D>(member).region, family.region);
            // Members belong to a region but stand on no tile yet.
            EXPECT_EQ(manager.getComponent<Position2D>(member).grid(), Kelvane::noPosition);
            EXPECT_EQ(manager.getComponent<Persona>(member).birthYear, 25 - 16);
            EXPECT_EQ(manager.getComponent<Persona>(member).value1, family.parentId);
            // The definition lists the actor component, yet a family member must come out without
            // it.
            EXPECT_FALSE(manager.has<Actor>(member));
        }
        // Only the leader holds the family's office.
        EXPECT_EQ(manager.getComponent<Member>(members[2]).values, (std::map<int, int>{{1, family.id}}));
        EXPECT_TRUE(manager.getComponent<Member>(members[0]).values.empty());
        // Kind 1 runs both ways between the first two members. Kind 5 runs from the third and
        // fourth to the second only, so neither of them lists the other or the first member.
        EXPECT_EQ(relationsOf(members[0], 1), (std::vector<int>{members[1]}));
        EXPECT_EQ(relationsOf(members[1], 1), (std::vector<int>{members[0]}));
        EXPECT_EQ(relationsOf(members[2], 5), (std::vector<int>{members[1]}));
        EXPECT_EQ(relationsOf(members[3], 5), (std::vector<int>{members[1]}));
    }
    FactionRegistry& registry = FactionRegistry::instance();
    WorldReadLock guard(registry.lock);
    const FactionRegistry& factions = registry;
    EXPECT_EQ(factions.getSettlement(1).childIds, (std::set<int>{1, 2, 3}));
    // The counter stands at the highest id handed out, 6, across both settlements and not per
    // settlement.
    EXPECT_EQ(factions.lastFamilyId, 6);
}

// With the single flag each settlement gets one family instead of three, so two settlements make
// two families.
TEST_F(FirstFamilies, ASingleFamilyRaceMakesOneLargeFamilyAllSiblings)
{
    settleFolk(true);

    createFirstFamilies(world, manager);

    const std::vector<Faction> made = families();
    ASSERT_EQ(made.size(), 2u);
    for (const Faction& family : made) {
        const std::vector<int> members(family.members.begin(), family.members.end());
        ASSERT_GE(members.size(), 8u);
        ASSERT_LE(members.size(), 14u);
        // Integer division rounds down to the last even position: 8 members give 7 / 2 * 2 = 6,
        // and 9 members give 8 / 2 * 2 = 8. The member at that position must lead.
        const std::size_t lastEven = (members.size() - 1) / 2 * 2;
        EXPECT_EQ(family.leader, static_cast<unsigned>(members[lastEven]));
        for (int member : members) {
            // The lists are compared as vectors, so the relations must name everybody else once,
            // in member order, and never the member itself.
            std::vector<int> others;
            for (int other : members)
                if (other != member)
                    others.push_back(other);
            EXPECT_EQ(relationsOf(member, 5), others);
        }
    }
}

TEST_F(FirstFamilies, TheFarmTakesTwoWorkersAndClaimsItsBerries)
{
    settleFolk(false);
    addFarm();

    createFirstFamilies(world, manager);

    // The first family belongs to settlement 1 in region 4. It is copied because the vector it
    // comes from is gone after this line.
    const Faction family = families().front();
    ASSERT_EQ(family.buildings.size(), 1u);
    const unsigned farm = *family.buildings.begin();
    const std::vector<int> members(family.members.begin(), family.members.end());
    BuildingRegistry& registry = BuildingRegistry::instance();
    // Must stay held to the end of the test, since record refers straight into the registry.
    WorldReadLock guard(registry.lock);
    const BuildingDefinition& record = registry.buildings.at(farm);
    EXPECT_EQ(record.workerIds, (std::set<unsigned>{static_cast<unsigned>(members[0]),
                                                    static_cast<unsigned>(members[1])}));
    EXPECT_EQ(record.givenName, family.name + "'s Farm");
    EXPECT_EQ(registry.instances.at(farm).mapName, "farm_map");
    EXPECT_EQ(registry.instances.at(farm).region, 4);
    // The first two members fill the farm's two places, and the other two keep workplace 0, which
    // stands for no workplace.
    for (std::size_t k = 0; k < members.size(); ++k)
        EXPECT_EQ(manager.getComponent<Member>(members[k]).workplace, k < 2 ? farm : 0u) << k;
    // Everyone is made from the farm's occupation while the farm is the family's building.
    EXPECT_EQ(manager.getComponent<Name>(members[3]).definitionId, "farmer");
    // Three farms on three berries use them all.
    EXPECT_EQ(world.getRegion(4).features.entries.front().count, 3);
}

// Both buildings take one worker each, so the second member has to move on to another building or
// stay without work.
TEST_F(FirstFamilies, ANextBuildingTakesTheOverflowAndWithoutOneMembersStayIdle)
{
    settleFolk(false);
    BuildingDefinition small;
    small.workers = {0, 1};
    small.occupation = "farmer";
    // Keys are building ids, and the higher one is filled first: the first member goes to 7, the
    // second to 3, and the last two find no place left.
    std::map<unsigned, BuildingDefinition> two{{3, small}, {7, small}};
    std::map<unsigned, BuildingDefinition> one{{7, small}};
    Faction settlement;
    settlement.id = 1;
    settlement.race = "folk";

    Faction first;
    first.id = 1;
    {
        // Called directly, the function gets the write lock from its caller. The block releases it
        // before the checks begin.
        FactionRegistry& factions = FactionRegistry::instance();
        WorldWriteLock guard(factions.lock);
        createFirstFamilyMembers(manager, settlement, first, two);
    }
    const std::vector<int> firstMembers(first.members.begin(), first.members.end());
    const std::vector<unsigned> firstPlaces{7, 3, 0, 0};
    for (std::size_t k = 0; k < firstMembers.size(); ++k)
        EXPECT_EQ(manager.getComponent<Member>(firstMembers[k]).workplace, firstPlaces[k]) << k;

    Faction second;
    second.id = 2;
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldWriteLock guard(factions.lock);
        createFirstFamilyMembers(manager, settlement, second, one);
    }
    const std::vector<int> secondMembers(second.members.begin(), second.members.end());
    // With building 7 alone only the first member works, and the other three stay at 0.
    const std::vector<unsigned> secondPlaces{7, 0, 0, 0};
    for (std::size_t k = 0; k < secondMembers.size(); ++k)
        EXPECT_EQ(manager.getComponent<Member>(secondMembers[k]).workplace, secondPlaces[k]) << k;
}

TEST_F(FirstFamilies, AMemberOfAMissingOrPersonlessDefinitionIsLeftOutWithAnError)
{
    // One definition is unknown to the database and the other is known but has no components; both
    // must end the same way.
    for (const char* adult : {"nobody", "rock"}) {
        // Clears what the previous round registered, so that each round settles its folk afresh.
        emptyWorldRegistries();
        settleFolk(false, adult);
        // The manager is kept between rounds, so the counter is noted to check only the entities
        // of this round.
        const int before = manager.entityCounter;
        // Opened after the settling, so it holds only what createFirstFamilies reports.
        LogCapture errors("errors.log");

        createFirstFamilies(world, manager);

        EXPECT_THAT(errors.text(), testing::HasSubstr("race folk"));
        EXPECT_THAT(errors.text(), testing::HasSubstr(std::string("definition ") + adult));
        for (const Faction& family : families()) {
            EXPECT_TRUE(family.members.empty());
            EXPECT_EQ(family.leader, 0u);
        }
        // The counter may have moved on, but no entity numbered in this round may be left behind
        // half made.
        for (int entity = before + 1; entity <= manager.entityCounter; ++entity)
            EXPECT_FALSE(manager.entities.contains(entity)) << adult;
    }
}

} // namespace
