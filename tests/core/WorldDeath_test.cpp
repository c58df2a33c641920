// Every death leaves the families, offices, companies, caravans and the chronicle in step.

#include "core/WorldDeath.h"

#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Equipment.h"
#include "components/Health.h"
#include "components/LocationObjective.h"
#include "core/maps/RegionMap.h"
#include "data/history/DeathLocks.h"
#include "data/locations/LocationDatabase.h"
#include "history/HistoryTestSupport.h"

namespace {

using historytest::HistoryInvariants;

// Adds two shortcuts to the shared history world: a death booked under the locks it needs, and a
// question to the heir search.
class WorldDeath : public historytest::HistoryWorld
{
  protected:
    // recordWorldDeath() expects its caller to hold the locks, so DeathLocks is taken first and
    // kept until it returns. The age passed is 40, whatever age the person was created with. The
    // tests close their own lock scopes before calling this.
    void die(int entity, int cause = 2)
    {
        DeathLocks locks(manager);
        manager.recordWorldDeath(entity, clock.year, 40, cause);
    }

    // findHeir() reads components, so the manager is locked for reading. The kind picks which
    // relations are searched, and 0 means that nobody qualifies.
    int heirAmong(int dead, int familyId, int kind)
    {
        WorldReadLock guard(manager.mutex);
        return manager.findHeir(manager.getComponent<Relations>(dead), familyId, kind);
    }
};

TEST_F(WorldDeath, APersonStaysAsADatedRecordOutOfFamilyWorkplaceAndCompany)
{
    const int town = settlement();
    const int home = family(town);
    const int smith = person(home, 1, 60);
    const int wife = person(home, 2, 55);
    const unsigned forge = building(home, "forge", 2, {smith});
    {
        WorldLockSet locks{{CompanyRegistry::instance().lock, LockMode::Exclusive}, {manager.mutex, LockMode::Exclusive}};
        // Membership is kept on both sides, in the company's member set and in the Member
        // component, so the set-up fills both.
        Company& company = CompanyRegistry::instance().createCompany("Guard");
        company.settlementId = town;
        company.members = {static_cast<unsigned>(smith), static_cast<unsigned>(wife)};
        company.leader = static_cast<unsigned>(smith);
        manager.getComponent<Member>(smith).company = company.id;
        manager.getComponent<Member>(wife).company = company.id;
        Health& health = manager.getComponent<Health>(smith);
        // recordWorldDeath() is given the year, age and cause but no killer; that and the damage
        // type have to come from Health, and end up in the Persona as value5 and value6.
        health.killer = wife;
        health.killingDamageType = 3;
    }
    HistoryInvariants invariants;

    die(smith, 3);

    const Persona persona = component<Persona>(smith);
    EXPECT_TRUE(persona.dead);
    EXPECT_EQ(persona.value2, clock.year);
    // The age handed to recordWorldDeath(), not the 60 the smith was created with.
    EXPECT_EQ(persona.value3, 40);
    EXPECT_EQ(persona.value7, 3) << "the cause";
    EXPECT_EQ(persona.value5, wife) << "the killer";
    EXPECT_EQ(persona.value6, 3) << "the damage type";
    EXPECT_FALSE(has<Member>(smith));
    EXPECT_FALSE(has<Position2D>(smith));
    EXPECT_TRUE(has<Name>(smith)) << "the dead record keeps its name";
    EXPECT_EQ(familyRecord(home).members, (std::set<unsigned>{static_cast<unsigned>(wife)}));
    {
        WorldReadLock guard(BuildingRegistry::instance().lock);
        EXPECT_TRUE(BuildingRegistry::instance().buildings.at(forge).workerIds.empty());
    }
    {
        WorldReadLock guard(CompanyRegistry::instance().lock);
        const Company& company = CompanyRegistry::instance().companies.begin()->second;
        EXPECT_EQ(company.members, (std::set<unsigned>{static_cast<unsigned>(wife)}));
        EXPECT_EQ(company.leader, static_cast<unsigned>(wife)) << "the one left leads";
    }
    // Kind 2 is a death. Its event names the family and the town, although the smith's Member
    // component is gone by now.
    const std::vector<HistoryEvent> deaths = eventsOfKind(2);
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(deaths[0].subject, static_cast<unsigned>(smith));
    EXPECT_EQ(deaths[0].family, home);
    EXPECT_EQ(deaths[0].settlementId, town);

    // The wife is now both the sole member and the leader, so nobody is left to take over.
    die(wife);
    {
        WorldReadLock guard(CompanyRegistry::instance().lock);
        EXPECT_TRUE(CompanyRegistry::instance().companies.empty()) << "the last member ends the company";
    }
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

TEST_F(WorldDeath, TheHeirIsTheOldestSonElseTheOldestDaughterOutsideCompanies)
{
    const int home = family(settlement());
    const int elder = person(home, 1, 70);
    struct Child
    {
        int gender;
        int age;
        bool inCompany;
    };
    struct Case
    {
        const char* what;
        std::vector<Child> children;
        int heirIndex;
    };
    // Gender 1 is a son and 2 a daughter. In the first case the daughter of 40 loses to both sons
    // of 30, and the tie goes to the second son, index 1. In the third the son of 35 is passed
    // over because of his company, so the one of 30 inherits. Index -1 stands for no heir.
    const std::vector<Case> cases{
        {"two sons of 30: the later listed", {{1, 30, false}, {1, 30, false}, {2, 40, false}}, 1},
        {"no son: the daughter", {{2, 40, false}, {2, 20, false}}, 0},
        {"the older son serves in a company", {{1, 35, true}, {1, 30, false}}, 1},
        {"nobody eligible", {{1, 30, true}}, -1},
    };
    for (const Case& c : cases) {
        std::vector<int> made;
        {
            WorldWriteLock guard(manager.mutex);
            // Children of earlier cases stay in the family but lose their tie to the elder, so a
            // later case cannot find them as heirs.
            manager.getOrAdd<Relations>(elder).relations.clear();
        }
        for (const Child& child : c.children) {
            const int entity = person(home, child.gender, child.age);
            if (child.inCompany) {
                WorldWriteLock guard(manager.mutex);
                // The number in Member is enough to rule the child out; no company 99 is made.
                manager.getComponent<Member>(entity).company = 99;
            }
            relate(elder, RelationKind::children, entity);
            made.push_back(entity);
        }
        const int expected = c.heirIndex < 0 ? 0 : made[static_cast<std::size_t>(c.heirIndex)];
        EXPECT_EQ(heirAmong(elder, home, RelationKind::children), expected) << c.what;
    }
}

TEST_F(WorldDeath, OfficesPassToTheHeirAndASettlementsStaysVacant)
{
    const int town = settlement();
    const int home = family(town);
    const int chief = person(home, 1, 70);
    const int son = person(home, 1, 40);
    const int brother = person(home, 1, 65);
    // Children come before siblings: the son is to inherit although the brother is older.
    relate(chief, RelationKind::children, son);
    relate(chief, RelationKind::siblings, brother);
    {
        WorldLockSet locks{{CompanyRegistry::instance().lock, LockMode::Exclusive},
                           {FactionRegistry::instance().lock, LockMode::Exclusive},
                           {manager.mutex, LockMode::Exclusive}};
        FactionRegistry& factions = FactionRegistry::instance();
        // The last argument is the office, 1 for the head of a family and 2 for that of a
        // settlement. Member::values uses it as the key.
        manager.setOfficeHolder(static_cast<unsigned>(chief), factions.getFamily(home), 1);
        manager.setOfficeHolder(static_cast<unsigned>(chief), factions.getSettlement(town), 2);
    }
    HistoryInvariants invariants;

    die(chief);

    EXPECT_EQ(familyRecord(home).leader, static_cast<unsigned>(son));
    EXPECT_EQ(settlementRecord(town).leader, 0u);
    // A single entry for office 1: the settlement's office 2 must not have come along.
    EXPECT_EQ(component<Member>(son).values, (std::map<int, int>{{1, home}}));
    // Kind 8 tells of a family's new head, with the heir as subject and the dead as related; kind
    // 10 is the settlement's counterpart.
    const std::vector<HistoryEvent> family = eventsOfKind(8);
    ASSERT_EQ(family.size(), 1u);
    EXPECT_EQ(family[0].subject, static_cast<unsigned>(son));
    EXPECT_EQ(family[0].related, static_cast<unsigned>(chief));
    const std::vector<HistoryEvent> town10 = eventsOfKind(10);
    ASSERT_EQ(town10.size(), 1u) << "the settlement's succession is told although it stays vacant";
    EXPECT_EQ(town10[0].settlementId, town);

    // Without children of his own the son leaves the family to his uncle, listed as his sibling here.
    relate(son, RelationKind::siblings, brother);
    die(son);
    EXPECT_EQ(familyRecord(home).leader, static_cast<unsigned>(brother));
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

TEST_F(WorldDeath, ACaravanLeadersDeathDisbandsTheCaravanUnderItsLock)
{
    const int home = family(settlement());
    const int trader = person(home, 1, 30);
    unsigned caravan = 0;
    {
        WorldLockSet locks{{CaravanRegistry::instance().lock, LockMode::Exclusive}, {manager.mutex, LockMode::Exclusive}};
        Caravan& made = CaravanRegistry::instance().createCaravan();
        made.leader = static_cast<unsigned>(trader);
        // The id is kept apart because the reference is of no use once the death has removed the
        // caravan.
        caravan = made.id;
        manager.getComponent<Member>(trader).caravan = caravan;
    }
    die(trader);
    WorldReadLock guard(CaravanRegistry::instance().lock);
    EXPECT_EQ(CaravanRegistry::instance().caravans.count(caravan), 0u);
}

TEST_F(WorldDeath, ThingsAndCreaturesGoOthersStay)
{
    const int home = family(settlement());
    const int villager = person(home, 2, 30);
    int wolf = 0;
    int objective = 0;
    int placeless = 0;
    RegionMap& map = RegionMap::instance();
    // Three regions, so that index 2, where the wolf and the objective stand, exists.
    map.worldRegions.regions.assign(3, WorldRegion{});
    map.worldRegions.regions[2].specialLocation = "barrow";
    {
        WorldWriteLock guard(manager.mutex);
        wolf = manager.createEntity();
        manager.addComponent(wolf, Position2D({3, 3, 0}, 2));
        objective = manager.createEntity();
        manager.addComponent(objective, Position2D({4, 4, 0}, 2));
        manager.addComponent(objective, LocationObjective{});
        placeless = manager.createEntity();
        manager.addComponent(placeless, Persona{});
        // Without Health the person has no killer: nothing is read that is not there.
        manager.removeComponentIfPresent(villager, Kelvane::componentTypeId<Health>);
    }
    // Neither the wolf nor the objective has a Persona, and both entities are removed outright,
    // while the villager is kept as a dead record.
    die(wolf);
    die(objective);
    die(villager);
    EXPECT_FALSE(manager.entities.contains(wolf));
    EXPECT_FALSE(manager.entities.contains(objective));
    EXPECT_EQ(map.worldRegions.regions[2].specialLocationState, 3) << "the last objective completed its location";
    // With no Health to read, value5 is 0 for no killer and value6 comes out as 8.
    EXPECT_EQ(component<Persona>(villager).value5, 0);
    EXPECT_EQ(component<Persona>(villager).value6, 8);

    // A second booking of the same person changes nothing: the dead record stays.
    const std::size_t events = eventsOfKind(2).size();
    die(villager);
    EXPECT_EQ(eventsOfKind(2).size(), events);
    EXPECT_TRUE(manager.entities.contains(villager));
    EXPECT_TRUE(has<Name>(villager));

    // The region map and the location database outlive the test, so what it left there is undone.
    map.worldRegions.regions.clear();
    LocationDatabase::instance().setLastCompletedLocation("");
}

TEST_F(WorldDeath, ADeathCauseWithoutTextIsWrittenByNumberAndToldOnce)
{
    // A process-wide setting, so it is switched back once the two deaths are booked.
    GlobalSettings::instance().debugEnabled = true;
    const int home = family(settlement());
    LogCapture errors;
    die(person(home, 1, 30), 77);
    die(person(home, 1, 31), 77);
    GlobalSettings::instance().debugEnabled = false;
    const std::string told = errors.text();
    std::size_t lines = 0;
    // Each search starts one character past the last hit, so no occurrence is counted twice.
    for (std::size_t at = told.find("Death cause 77 has no"); at != std::string::npos;
         at = told.find("Death cause 77 has no", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << told;
}

TEST(WorldDeathLocks, ADeathWithoutItsGuardStopsACheckedBuild)
{
    // Without the checks the call would not stop with this message, and EXPECT_DEATH would fail.
    if (!Kelvane::lockChecks)
        GTEST_SKIP() << "lock checks are off in this build";
    // This style starts the test program afresh for the child process instead of carrying on from
    // a fork, which matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Holding the manager's own mutex is not enough: a death also changes companies, and the
    // message must name that registry's lock. The block runs in a child process, so the test
    // itself survives the stop.
    EXPECT_DEATH(
        {
            Manager manager;
            manager.registerComponents();
            const int entity = manager.createEntity();
            WorldWriteLock guard(manager.mutex);
            manager.recordWorldDeath(entity, 1, 1, 2);
        },
        "Lock not held: changing under 'CompanyRegistry'");
}

} // namespace
