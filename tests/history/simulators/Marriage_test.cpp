// The unmarried of a settlement are paired: she joins his family and name.

#include "history/simulators/FamilyMarriageSimulator.h"

#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/app/ThreadPool.h"
#include "components/Party.h"
#include "history/HistoryParallel.h"
#include "history/HistoryTestSupport.h"

namespace {

using historytest::HistoryInvariants;

class Marriages : public historytest::HistoryWorld
{
  protected:
    // Two families of one settlement: a man of `groomAge` in the first, a woman of `brideAge` in the
    // second, and as many other bachelors as asked (too far off to marry).
    void meet(int groomAge, int brideAge)
    {
        town = settlement();
        hisFamily = family(town);
        herFamily = family(town);
        groom = person(hisFamily, 1, groomAge);
        bride = person(herFamily, 2, brideAge);
    }

    int spouseOf(int entity)
    {
        const std::vector<int> spouses = relations(entity, RelationKind::spouse);
        return spouses.empty() ? 0 : spouses.front();
    }

    int town = 0;
    int hisFamily = 0;
    int herFamily = 0;
    int groom = 0;
    int bride = 0;
};

TEST_F(Marriages, AManMarriesAWomanOfHisRaceAtMostTwoYearsOlder)
{
    struct Case
    {
        const char* what;
        int groomAge;
        int brideAge;
        bool wed;
    };
    const std::vector<Case> cases{
        {"he is 15", 15, 16, false}, {"he is 16", 16, 16, true},     {"she is 15", 20, 15, false},
        {"she is 22, he 20", 20, 22, true}, {"she is 23, he 20", 20, 23, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        meet(c.groomAge, c.brideAge);
        // A second bachelor, too old for her and too far for anyone: one groom is tried a run, so
        // several runs try both.
        person(family(settlement(9)), 1, 70);
        HistoryInvariants invariants;

        for (int run = 0; run < 8; ++run)
            FamilyMarriageSimulator().run(10);

        EXPECT_EQ(spouseOf(groom), c.wed ? bride : 0);
        EXPECT_EQ(spouseOf(bride), c.wed ? groom : 0);
        if (c.wed) {
            EXPECT_EQ(component<Member>(bride).family, hisFamily);
            EXPECT_EQ(component<Name>(bride).suffix, familyRecord(hisFamily).name);
            EXPECT_EQ(familyRecord(herFamily).members.count(static_cast<unsigned>(bride)), 0u);
            EXPECT_EQ(familyRecord(hisFamily).members.count(static_cast<unsigned>(bride)), 1u);
            const std::vector<HistoryEvent> weddings = eventsOfKind(3);
            ASSERT_EQ(weddings.size(), 1u);
            EXPECT_EQ(weddings[0].subject, static_cast<unsigned>(groom));
            EXPECT_EQ(weddings[0].related, static_cast<unsigned>(bride));
            EXPECT_EQ(weddings[0].relatedFamily, herFamily);
            EXPECT_EQ(weddings[0].family, hisFamily);
        }
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

TEST_F(Marriages, SomeWomenAreNeverChosen)
{
    struct Case
    {
        const char* what;
        int change;
    };
    const std::vector<Case> cases{
        {"of his own family", 0}, {"of another race", 1}, {"in a company", 2}, {"married", 3},
        {"the player", 4},        {"in a party", 5},      {"dead", 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        meet(20, 20);
        person(family(settlement(9)), 1, 70);
        {
            WorldLockSet locks{{FactionRegistry::instance().lock, LockMode::Exclusive},
                               {manager.mutex, LockMode::Exclusive},
                               {BuildingRegistry::instance().lock, LockMode::Exclusive}};
            FactionRegistry& factions = FactionRegistry::instance();
            const auto id = static_cast<unsigned>(bride);
            switch (c.change) {
            case 0:
                factions.removeFamilyMember(id, herFamily);
                factions.addFamilyMember(id, hisFamily);
                manager.getComponent<Member>(bride).family = hisFamily;
                // Her old family keeps a member, so that the town still has another family.
                break;
            case 1:
                manager.getComponent<Humanoid>(bride).race = "grub";
                break;
            case 2:
                manager.getComponent<Member>(bride).company = 3;
                break;
            case 3:
                break;
            case 5:
                manager.addComponent(bride, Party{});
                break;
            case 6:
                manager.getComponent<Persona>(bride).dead = true;
                break;
            default:
                playerEntityId = bride;
                break;
            }
        }
        if (c.change == 0)
            person(herFamily, 2, 50);
        if (c.change == 3)
            marry(bride, person(herFamily, 1, 22));
        for (int run = 0; run < 8; ++run)
            FamilyMarriageSimulator().run(10);
        EXPECT_NE(spouseOf(groom), bride);
    }
}

TEST_F(Marriages, OnlyHalfTheGroomsAreTriedAndOneWithoutAPlaceIsDropped)
{
    struct Case
    {
        int bachelors;
        std::size_t tried;
    };
    // Each bachelor has his own bride waiting: as many weddings as grooms tried.
    for (const Case& c : std::vector<Case>{{1, 0}, {2, 1}, {3, 1}, {10, 3}}) {
        SCOPED_TRACE(c.bachelors);
        TearDown();
        SetUp();
        for (int i = 0; i < c.bachelors; ++i) {
            const int town2 = settlement(10 + i);
            person(family(town2), 1, 20);
            person(family(town2), 2, 20);
        }
        FamilyMarriageSimulator().run(10);
        EXPECT_EQ(eventsOfKind(3).size(), c.tried);
    }

    // Two bachelors, one of them off every list for want of a place: nobody is tried at all.
    TearDown();
    SetUp();
    meet(20, 20);
    const int placeless = person(family(settlement(9)), 1, 20);
    {
        WorldWriteLock guard(manager.mutex);
        manager.removeComponent(placeless, Kelvane::componentTypeId<Position2D>);
    }
    FamilyMarriageSimulator().run(10);
    EXPECT_TRUE(eventsOfKind(3).empty());
}

// Several grooms of one town in one run: each takes the first woman still free, in the order of the
// town's families and their members, and none is taken twice.
TEST_F(Marriages, TheGroomsOfOneRunShareTheTownsWomenInTurn)
{
    const int home = settlement();
    const int bachelors = family(home);
    for (int i = 0; i < 10; ++i)
        person(bachelors, 1, 30);
    const int first = family(home);
    const int second = family(home);
    const int tooOld = person(first, 2, 40);
    const int a = person(first, 2, 25);
    const int b = person(second, 2, 25);
    const int c = person(second, 2, 25);
    const int left = person(second, 2, 25);

    // Ten grooms: three are tried.
    FamilyMarriageSimulator().run(10);

    std::vector<int> brides;
    for (const HistoryEvent& wedding : eventsOfKind(3))
        brides.push_back(static_cast<int>(wedding.related));
    EXPECT_EQ(brides, (std::vector<int>{a, b, c}));
    for (const int bride : {a, b, c}) {
        EXPECT_EQ(component<Member>(bride).family, bachelors);
        EXPECT_EQ(relations(bride, RelationKind::spouse).size(), 1u);
    }
    EXPECT_TRUE(relations(tooOld, RelationKind::spouse).empty());
    EXPECT_TRUE(relations(left, RelationKind::spouse).empty());
}

// Also where the lists of records no longer share one order: the widow's own ties are the ones read.
TEST_F(Marriages, AYoungWidowIsFreeToMarryAgainAnOlderOneKeepsHerTie)
{
    for (const auto& [age, listsApart] : {std::pair{39, false}, {40, false}, {39, true}, {40, true}}) {
        SCOPED_TRACE(age);
        SCOPED_TRACE(listsApart ? "lists apart" : "lists in one order");
        TearDown();
        SetUp();
        const int home = family(settlement());
        const int husband = person(home, 1, age + 3);
        const int widow = person(home, 2, age);
        marry(husband, widow);
        if (listsApart)
            moveLastInList<Relations>(husband);
        {
            WorldWriteLock guard(manager.mutex);
            manager.getComponent<Persona>(husband).dead = true;
        }
        FamilyMarriageSimulator().run(10);
        EXPECT_EQ(relations(widow, RelationKind::spouse), age < 40 ? std::vector<int>{} : std::vector<int>{husband});
        EXPECT_EQ(relations(widow, RelationKind::lateSpouses),
                  age < 40 ? std::vector<int>{husband} : std::vector<int>{});
    }
}

// The walk over the people frees the widow before the grooms are tried: she may wed in the same run,
// while a wife, a child and a widow past forty stay passed over.
TEST_F(Marriages, AWidowFreedInARunMayWedInIt)
{
    const int town = settlement();
    const int home = family(town);
    const int husband = person(home, 1, 42);
    const int widow = person(home, 2, 39);
    marry(husband, widow);
    const int elder = person(home, 2, 41);
    const int elderHusband = person(home, 1, 44);
    marry(elderHusband, elder);
    const int wife = person(home, 2, 38);
    marry(wife, person(family(settlement(9)), 1, 38));
    const int girl = person(home, 2, 15);
    const int bachelors = family(town);
    const int first = person(bachelors, 1, 40);
    const int second = person(bachelors, 1, 40);
    {
        WorldWriteLock guard(manager.mutex);
        manager.getComponent<Persona>(husband).dead = true;
        manager.getComponent<Persona>(elderHusband).dead = true;
    }

    FamilyMarriageSimulator().run(10);

    const std::vector<HistoryEvent> weddings = eventsOfKind(3);
    ASSERT_EQ(weddings.size(), 1u);
    EXPECT_EQ(weddings[0].related, static_cast<unsigned>(widow));
    EXPECT_TRUE(weddings[0].subject == static_cast<unsigned>(first) ||
                weddings[0].subject == static_cast<unsigned>(second));
    EXPECT_EQ(relations(elder, RelationKind::spouse), std::vector<int>{elderHusband});
    EXPECT_TRUE(relations(girl, RelationKind::spouse).empty());
    EXPECT_EQ(relations(wife, RelationKind::spouse).size(), 1u);
}

// Enough people that the walk is read in pieces: on four workers the same grooms are drawn in the
// same order and wed the same brides, and the same widows are freed, as on one.
TEST_F(Marriages, FourWorkersWedWhomOneWeds)
{
    const auto weddings = [this](std::size_t workers) {
        TearDown();
        SetUp();
        {
            // Ids from the start again, so that both runs' people and lines compare.
            WorldWriteLock guard(manager.mutex);
            manager.entityCounter = 1;
        }
        std::vector<int> widows;
        for (int town = 0; town < 60; ++town) {
            const int id = settlement(town + 1);
            const int home = family(id);
            const int other = family(id);
            for (int i = 0; i < 8; ++i) {
                person(home, 1, 20 + i);
                person(other, 2, 18 + i);
            }
            const int husband = person(other, 1, 30);
            widows.push_back(person(other, 2, 28));
            marry(husband, widows.back());
            WorldWriteLock guard(manager.mutex);
            manager.getComponent<Persona>(husband).dead = true;
        }
        {
            Kelvane::ThreadPool pool(workers);
            const history::ParallelScope scope(pool);
            FamilyMarriageSimulator().run(10);
        }
        std::vector<std::pair<unsigned, unsigned>> couples;
        for (const HistoryEvent& wedding : eventsOfKind(3))
            couples.emplace_back(wedding.subject, wedding.related);
        std::vector<std::vector<int>> late;
        for (const int widow : widows)
            late.push_back(relations(widow, RelationKind::lateSpouses));
        return std::pair{couples, late};
    };
    const auto [one, oneFreed] = weddings(1);
    const auto [four, fourFreed] = weddings(4);
    EXPECT_GT(one.size(), 100u);
    EXPECT_EQ(four, one);
    EXPECT_EQ(fourFreed, oneFreed);
    EXPECT_EQ(oneFreed.front().size(), 1u);
}

} // namespace
