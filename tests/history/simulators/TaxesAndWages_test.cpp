// Families pay taxes, settlements help their poor families and pay their armies.

#include "history/simulators/CompanyWagesSimulator.h"
#include "history/simulators/TaxesSimulator.h"

#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "history/HistoryTestSupport.h"

namespace {

using historytest::HistoryInvariants;

// Runs the tax and wage simulators on one settlement at a time and follows the gold between
// families, coffers and companies. Each case rebuilds the world, sets the starting wealth, runs a
// number of days in one call and compares the wealth on both sides with the amounts booked in the
// settlement's statistics. Taxes flow from families to the settlement and partly back to the poor,
// while wages flow from the settlement to its army.
class TaxesAndWages : public historytest::HistoryWorld
{
  protected:
    FactionStatistics statistics(int settlementId)
    {
        WorldReadLock guard(FactionRegistry::instance().lock);
        return std::as_const(FactionRegistry::instance()).getSettlementStatistics(settlementId);
    }

    unsigned army(int settlementId, int members, int kind = 2)
    {
        // The soldiers start in a penniless family of the settlement and are moved out of it
        // below, so that they belong to the company alone.
        const int home = family(settlementId, 0);
        std::vector<int> soldiers;
        for (int i = 0; i < members; ++i)
            soldiers.push_back(person(home, 1, 20));
        WorldLockSet locks{{CompanyRegistry::instance().lock, LockMode::Exclusive},
                           {FactionRegistry::instance().lock, LockMode::Exclusive},
                           {manager.mutex, LockMode::Exclusive}};
        Company& made = CompanyRegistry::instance().createCompany("Guard");
        made.kind = kind;
        made.settlementId = settlementId;
        for (const int soldier : soldiers) {
            made.members.insert(static_cast<unsigned>(soldier));
            manager.getComponent<Member>(soldier).company = made.id;
            FactionRegistry::instance().getFamily(home).members.erase(static_cast<unsigned>(soldier));
        }
        return made.id;
    }

    std::int64_t companyWealth(unsigned id)
    {
        WorldReadLock guard(CompanyRegistry::instance().lock);
        // at() throws for an unknown id, so a company that has disappeared fails the test.
        return CompanyRegistry::instance().companies.at(id).wealth;
    }
};

TEST_F(TaxesAndWages, AFamilyPaysADayForEveryFullThousandAndItsSettlementKeepsFortyPercent)
{
    struct Case
    {
        std::int64_t wealth;
        int days;
        std::int64_t tax;
        std::int64_t kept;
    };
    // The daily tax is one gold per full thousand of the starting wealth: 12345 over 3 days pays
    // 12 x 3 = 36, and 40 percent of that, 14.4, is cut to 14. In the last row 2000 would be due,
    // but the family has 1000 and pays no more.
    const std::vector<Case> cases{
        {999, 10, 0, 0}, {1000, 10, 10, 4},       {12345, 3, 36, 14},
        {1000, 1, 1, 0}, {1500, 1000, 1000, 400}, {1000, 2000, 1000, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.wealth) + " over " + std::to_string(c.days));
        TearDown();
        SetUp();
        const int town = settlement(1, "kin", 0);
        const int home = family(town, c.wealth);
        HistoryInvariants invariants;

        TaxesSimulator().run(c.days);

        EXPECT_EQ(familyRecord(home).wealth, c.wealth - c.tax) << "never below 0";
        EXPECT_EQ(settlementRecord(town).wealth, c.kept);
        EXPECT_EQ(statistics(town).wealthTaxes, c.kept);
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

TEST_F(TaxesAndWages, ARichSettlementGivesATenthInEqualSharesToItsPoorFamilies)
{
    // One amount above and one below the 1000 gold from which a settlement gives.
    for (const std::int64_t coffers : {5000, 999}) {
        SCOPED_TRACE(coffers);
        TearDown();
        SetUp();
        const int town = settlement(1, "kin", coffers);
        // The family of 1000 pays 1 first and then receives; so does one of exactly 1000 after it.
        const std::vector<int> families{family(town, 500), family(town, 1000), family(town, 1001),
                                        family(town, 2000)};
        TaxesSimulator().run(1);

        // A tenth of 5000 is 500, and split over four families it makes 125. Three of them are
        // poor and draw their share; the fourth share stays in the coffers.
        const std::int64_t share = coffers >= 1000 ? 125 : 0;
        EXPECT_EQ(familyRecord(families[0]).wealth, 500 + share);
        EXPECT_EQ(familyRecord(families[1]).wealth, 999 + share);
        EXPECT_EQ(familyRecord(families[2]).wealth, 1000 + share) << "poor once taxed";
        // This family pays 2 and remains above the limit of 1000, so it receives nothing.
        EXPECT_EQ(familyRecord(families[3]).wealth, 1998);
        // The taxes of 1 and 2 leave nothing for the settlement.
        EXPECT_EQ(settlementRecord(town).wealth, coffers - 3 * share);
    }
}

TEST_F(TaxesAndWages, AnArmyIsPaidOneADayASoldierChargedThriceToTheRich)
{
    struct Case
    {
        std::int64_t coffers;
        int kind;
        int days;
        std::int64_t paid;
        std::int64_t charged;
    };
    // Twelve soldiers over 5 days earn 60. Coffers above 1000000 are charged three times that,
    // 180, while the army still gets 60. In the last row the charge of 3600000 is cut to the
    // 1000001 held, and a third of it, rounded down, is 333333.
    const std::vector<Case> cases{
        {1000000, 2, 5, 60, 60},
        {1000001, 2, 5, 60, 180},
        {999, 2, 5, 0, 0},
        {5000, 1, 5, 0, 0},
        // A thousand days: what the coffers hold, the army getting its share.
        {5000, 2, 1000, 5000, 5000},
        {1000001, 2, 100000, 333333, 1000001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.coffers) + " over " + std::to_string(c.days));
        TearDown();
        SetUp();
        const int town = settlement(1, "kin", c.coffers);
        const unsigned guard = army(town, 12, c.kind);
        // Must exist before the run, so that the wage line is captured.
        LogCapture lines("settlements.log");
        HistoryInvariants invariants;

        CompanyWagesSimulator().run(c.days);

        EXPECT_EQ(companyWealth(guard), c.paid);
        EXPECT_EQ(settlementRecord(town).wealth, c.coffers - c.charged);
        // Wages are booked as a negative amount, and by what the settlement was charged rather
        // than by what the army received.
        EXPECT_EQ(statistics(town).wealthWages, -c.charged);
        if (c.paid > 0) {
            EXPECT_NE(lines.text().find("paid " + std::to_string(c.paid) + " gold wages"), std::string::npos);
        }
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

} // namespace
