// Children are born to couples, as often as the settlement's food, wealth and crowding allow.

#include "history/simulators/BirthSimulator.h"

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "Kelvane/app/ThreadPool.h"
#include "Kelvane/log/LogCapture.h"
#include "history/HistoryParallel.h"
#include "history/HistoryTestSupport.h"

namespace {

using historytest::HistoryInvariants;

// Calls birthOdds directly with hand-made statistics, so no world or random draw is involved. Most
// rows differ from the first in one input, which ties the changed chance or refusal to that input.
TEST(BirthOdds, FallWithAgeHungerAndCrowding)
{
    struct Case
    {
        const char* what;
        int age;
        int children;
        std::uint32_t consumed;
        std::uint32_t produced;
        int population;
        std::int64_t wealth;
        double chance;
        BirthRefusal refusal;
    };
    // Age 21 with 40 of 100 food eaten gives 0.25. Eating 60 halves it to 0.125, a population of
    // 450 leaves 0.25 / 8 = 0.03125, and a wealth of 19 instead of 20 refuses. The row with three
    // children is certain in spite of age 45, 99 of 100 food eaten and no wealth, so that rule
    // outranks the others.
    const std::vector<Case> cases{
        {"at 21", 21, 4, 40, 100, 150, 20, 0.25, BirthRefusal::None},
        {"at 20", 20, 4, 40, 100, 150, 20, 0.23, BirthRefusal::None},
        {"at 30", 30, 4, 40, 100, 150, 20, 0.16, BirthRefusal::None},
        {"fewer than four children: certain", 45, 3, 99, 100, 150, 0, 1.0, BirthRefusal::None},
        {"food eaten past half", 21, 4, 60, 100, 150, 20, 0.125, BirthRefusal::None},
        {"food eaten past three quarters", 21, 4, 76, 100, 150, 20, 0.0, BirthRefusal::LowFood},
        {"no food made", 21, 4, 0, 0, 150, 20, 0.0, BirthRefusal::LowFood},
        {"poor family", 21, 4, 40, 100, 150, 19, 0.0, BirthRefusal::LowWealth},
        {"population 450: an eighth", 21, 4, 40, 100, 450, 20, 0.25 / 8, BirthRefusal::None},
        {"population 501", 21, 4, 40, 100, 501, 20, 0.00001, BirthRefusal::None},
        {"more children than people", 21, 20, 40, 100, 15, 20, 0.0, BirthRefusal::TooManyChildren},
    };
    for (const Case& c : cases) {
        FactionStatistics statistics;
        statistics.children = c.children;
        statistics.consumedFood = c.consumed;
        statistics.producedFood = c.produced;
        statistics.population = c.population;
        const BirthOdds odds = birthOdds(c.age, statistics, c.wealth);
        // The tolerance absorbs floating-point rounding yet stays far below 0.00001, so the tiny
        // chance at a population of 501 is still told apart from zero.
        EXPECT_NEAR(odds.chance, c.chance, 1e-12) << c.what;
        EXPECT_EQ(odds.refusal, c.refusal) << c.what;
    }
}

// Fixture for the tests that run BirthSimulator on a whole world. They build couples, run some
// days, then read the births back as events of kind 1, whose subject is the child.
class Births : public historytest::HistoryWorld
{
  protected:
    // A couple of the family: the wife `age` years old.
    std::pair<int, int> couple(int familyId, int age = 25)
    {
        // The husband is two years older than the wife, so a test that sets the age at a limit
        // sets hers and not his.
        const int husband = person(familyId, 1, age + 2);
        const int wife = person(familyId, 2, age);
        marry(husband, wife);
        return {husband, wife};
    }
};

// Follows one birth through everything it touches: the event, the child's components, the
// relations on both sides, the portrait and the family's member list.
TEST_F(Births, ACoupleHasAChildOfItsFamilyAndItsRelations)
{
    const int town = settlement();
    const int home = family(town);
    const auto [father, mother] = couple(home);
    const int elder = person(home, 2, 5, "kin_child");
    parentOf(father, elder);
    parentOf(mother, elder);
    // The elder starts with a sibling entry of 0. The birth must append to that list and keep the
    // 0, while the child's own list gets the elder alone.
    relate(elder, RelationKind::siblings, 0);
    {
        // The father's skin is his own; the child's takes one parent's.
        WorldWriteLock guard(manager.mutex);
        // The father's layers get a colour of their own so that his differ from the mother's; the
        // components are written under the exclusive world lock.
        for (PortraitLayer& layer : manager.getComponent<Glyph>(father).layers)
            layer.color = Kelvane::Color(10, 20, 30, 255);
    }
    HistoryInvariants invariants;

    BirthSimulator().run(10);

    const std::vector<HistoryEvent> births = eventsOfKind(1);
    // An assertion that stops the test, because the lines below index the first event.
    ASSERT_EQ(births.size(), 1u);
    const int child = static_cast<int>(births[0].subject);
    EXPECT_EQ(births[0].family, home);
    EXPECT_EQ(births[0].settlementId, town);
    EXPECT_EQ(component<Name>(child).definitionId, "kin_child");
    EXPECT_EQ(component<Name>(child).suffix, familyRecord(home).name);
    EXPECT_EQ(component<Member>(child).family, home);
    EXPECT_FALSE(has<Actor>(child));
    EXPECT_EQ(component<Persona>(child).value1, town);
    EXPECT_EQ(component<Persona>(mother).value4, clock.year) << "her last birth";
    // The mother comes before the father. The test of the walk's order relies on this when it
    // takes the front of the list as the mother.
    EXPECT_EQ(relations(child, RelationKind::parents), (std::vector<int>{mother, father}));
    EXPECT_EQ(relations(child, RelationKind::siblings), (std::vector<int>{elder}));
    EXPECT_EQ(relations(elder, RelationKind::siblings), (std::vector<int>{0, child}));
    EXPECT_EQ(relations(mother, RelationKind::children), (std::vector<int>{elder, child}));
    // Skin and face share one colour, hair and brows another, each of one parent.
    const std::vector<PortraitLayer> layers = component<Glyph>(child).layers;
    // Stops the test before layers up to index 3 are read from a shorter list.
    ASSERT_EQ(layers.size(), 4u);
    EXPECT_EQ(layers[0].color, layers[1].color);
    EXPECT_EQ(layers[2].color, layers[3].color);
    EXPECT_EQ(familyRecord(home).members.count(static_cast<unsigned>(child)), 1u);
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

// Three couples are on hand, so the cap and not a lack of wives sets the count. A started period
// of ten days counts as a whole one: 10 days allow one birth, 11 allow two.
TEST_F(Births, ASettlementHasAtMostOneBirthInTenDays)
{
    for (const int days : {10, 11}) {
        SCOPED_TRACE(days);
        TearDown();
        SetUp();
        const int home = family(settlement());
        for (int i = 0; i < 3; ++i)
            couple(home, 20 + i);
        BirthSimulator().run(days);
        EXPECT_EQ(eventsOfKind(1).size(), days == 10 ? 1u : 2u);
    }
}

// Both age limits are inclusive: 16 and 50 give a child, 15 and 51 do not. The clock stands in
// year 100, so a last birth in 98 is two years back and too recent, while 97 is three and far
// enough.
TEST_F(Births, ThoseWhoMayNotHaveChildrenHaveNone)
{
    struct Case
    {
        const char* what;
        int age;
        int lastBirth;
        bool widowed;
        bool away;
        bool born;
        // The log tells her age kept her from it.
        bool ageTold = false;
    };
    const std::vector<Case> cases{
        {"at the race's childhood age", 16, 0, false, false, true},
        {"at the race's adult age", 50, 0, false, false, true},
        {"one year too young", 15, 0, false, false, false, true},
        {"one year too old", 51, 0, false, false, false, true},
        {"a child two years ago", 25, 98, false, false, false},
        {"a child three years ago", 25, 97, false, false, true},
        {"a dead husband", 25, 0, true, false, false},
        {"in a company on the road", 25, 0, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const int town = settlement(4);
        const auto [husband, wife] = couple(family(town), c.age);
        {
            // The block changes a company and components together, so it takes both locks as one
            // set and holds them until the links between wife and company agree.
            WorldLockSet locks{{CompanyRegistry::instance().lock, LockMode::Exclusive},
                               {manager.mutex, LockMode::Exclusive}};
            manager.getComponent<Persona>(wife).value4 = c.lastBirth;
            if (c.widowed)
                manager.getComponent<Persona>(husband).dead = true;
            Company& company = CompanyRegistry::instance().createCompany("Band");
            company.settlementId = town;
            company.members.insert(static_cast<unsigned>(wife));
            // The town was made with 4, so a path of 4 has the company at home and 9 has it
            // elsewhere. The wife is a member in every case, which shows that being away bars her
            // and not membership itself.
            company.path = {c.away ? 9 : 4};
            manager.getComponent<Member>(wife).company = company.id;
        }
        const int home = component<Member>(wife).family;
        LogCapture lines("settlements.log");
        BirthSimulator().run(10);
        EXPECT_EQ(eventsOfKind(1).size(), c.born ? 1u : 0u);
        // The whole line is compared, with woman, family and age. The cases refused for another
        // reason must not log it, so the check below runs both ways.
        const std::string told = "[info] Birth from woman " + std::to_string(wife) + " [family " +
                                 std::to_string(home) + "], discarded due to age " + std::to_string(c.age) +
                                 ".\n";
        EXPECT_EQ(lines.text().find(told) != std::string::npos, c.ageTold) << lines.text();
    }
}

// Enough couples that the walk is read in pieces, on four workers as on one. Each settlement's
// couples come together, so the wife its cap lets have the run's one child lies in every piece; the
// last of each settlement is too old, and the log tells those in the walk's order.
TEST_F(Births, TheWalksOrderDecidesWhoHasTheChildOnAnyWorkers)
{
    // What one run leaves behind for comparison: per settlement the mother of its child, per
    // settlement the wife expected to be that mother, and the log text.
    struct Outcome
    {
        std::map<int, int> mothers;
        std::map<int, int> firstMet;
        std::string log;
    };
    // Builds the same world from scratch and runs it on the given number of workers. Whatever
    // differs between two calls can then come from the worker count alone.
    const auto births = [this](std::size_t workers) {
        TearDown();
        SetUp();
        {
            // Ids from the start again, so that both runs' people and lines compare.
            WorldWriteLock guard(manager.mutex);
            manager.entityCounter = 1;
        }
        std::map<int, int> settlementOf;
        for (int town = 0; town < 30; ++town) {
            const int id = settlement(town + 1);
            const int home = family(id);
            // Wives 0 to 18 are aged 20 to 38 and the last is 60, past the limit of 50. The pair's
            // second member is the wife, the one the map must hold.
            for (int i = 0; i < 20; ++i)
                settlementOf[couple(home, i == 19 ? 60 : 20 + i).second] = id;
        }
        Outcome outcome;
        {
            WorldReadLock guard(manager.mutex);
            // Works out the expected mother by walking the same kind of view on one thread.
            // Husbands drop out because the map lacks them, and emplace keeps the first wife met
            // for a settlement and ignores later ones.
            for (const int entity : manager.view<Persona, Humanoid, Relations>()) {
                const auto wife = settlementOf.find(entity);
                if (wife != settlementOf.end() &&
                    clock.year - manager.getComponent<Persona>(entity).birthYear <= 50)
                    outcome.firstMet.emplace(wife->second, entity);
            }
        }
        LogCapture lines("settlements.log");
        {
            Kelvane::ThreadPool pool(workers);
            // Declared after the pool, so it is destroyed first and does not outlive the pool it
            // was given.
            const history::ParallelScope scope(pool);
            BirthSimulator().run(10);
        }
        for (const HistoryEvent& birth : eventsOfKind(1))
            outcome.mothers[birth.settlementId] =
                relations(static_cast<int>(birth.subject), RelationKind::parents).front();
        outcome.log = lines.text();
        return outcome;
    };
    const Outcome one = births(1);
    const Outcome four = births(4);
    // Ten days allow one birth per settlement, so 30 settlements give 30 mothers. The map has one
    // entry per settlement and would hide a second birth there.
    EXPECT_EQ(one.mothers.size(), 30u);
    EXPECT_EQ(one.mothers, one.firstMet);
    EXPECT_EQ(four.mothers, four.firstMet);
    // Makes sure the runs did log refusals; without it, two empty logs would compare equal and
    // prove nothing.
    EXPECT_NE(one.log.find("discarded due to age 60"), std::string::npos);
    EXPECT_EQ(four.log, one.log);
}

TEST_F(Births, ABirthLongAgoInTheRunIsDatedInTheYearItHappened)
{
    clock.day = 5;
    const auto [husband, wife] = couple(family(settlement()));
    (void)husband;
    (void)wife;
    // Some 20 days back from day 5 lies in the year before.
    for (int attempt = 0; attempt < 20 && eventsOfKind(1).empty(); ++attempt)
        BirthSimulator().run(20);
    const std::vector<HistoryEvent> births = eventsOfKind(1);
    ASSERT_EQ(births.size(), 1u);
    // Turns the date back into a distance. With 100 days a year, a birth on day 90 of the year
    // before is 100 + 5 - 90 = 15 days ago.
    const int daysAgo = (clock.year - births[0].year) * clock.daysPerYear + clock.day - births[0].day;
    EXPECT_GE(daysAgo, 0);
    EXPECT_LE(daysAgo, 20);
    // The distance alone would accept day -10 of the current year, which is also 15 days ago; this
    // demands that the date was carried into the year before.
    EXPECT_GE(births[0].day, 0);
}

} // namespace
