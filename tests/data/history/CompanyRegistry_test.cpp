/*
 * Checks company lookups, what is handed out for ids that have no record, and the save text of
 * companies, wars and battles. A missed company gives an empty record outside the map, while
 * asking for a war by id gives one with that id and leaves the counter alone. The text tests
 * compare exact lines and read records that are short, repeated or oddly written.
 */
#include <gtest/gtest.h>

#include "data/history/CompanyRegistry.h"

namespace {

TEST(CompanyRegistry, IdsLookupsAndRecordsMadeOnDemand)
{
    CompanyRegistry registry;
    WorldWriteLock guard(registry.lock);
    EXPECT_EQ(registry.createCompany("Red Band").id, 1u);
    registry.createCompany("Blue Band").settlementId = 4;
    registry.createCompany("Green Band").settlementId = 4;
    registry.companies.at(1).stateId = 2;
    // Two companies share settlement 4; the lookup gives the one with the lower id.
    EXPECT_EQ(registry.findCompanyOfSettlement(4).name, "Blue Band");
    EXPECT_TRUE(registry.hasCompanyOfSettlement(4));
    EXPECT_FALSE(registry.hasCompanyOfSettlement(5));
    EXPECT_EQ(registry.countCompaniesOfState(2), 1);
    // Blue Band and Green Band were given no state, so they still hold -1 and are counted under
    // it.
    EXPECT_EQ(registry.countCompaniesOfState(-1), 2);

    // A miss gives an empty record that a write cannot spoil for the next lookup.
    registry.getCompany(0).wealth = 500;
    EXPECT_EQ(registry.companies.size(), 3u);
    EXPECT_EQ(std::as_const(registry).getCompany(0).wealth, 0);
    EXPECT_EQ(std::as_const(registry).getCompany(0).stateId, -1);
    EXPECT_EQ(registry.getCompany(9).battleId, -1);
    registry.removeCompany(9);
    EXPECT_EQ(registry.companies.size(), 3u);

    const War& war = registry.war(5);
    EXPECT_EQ(war.id, 5);
    EXPECT_EQ(war.startYear, -1);
    EXPECT_EQ(war.endYear, -1);
    EXPECT_EQ(registry.warCounter, 0);
    EXPECT_EQ(registry.createWar().id, 1);
    EXPECT_EQ(registry.createBattle().id, 1);
}

std::string writeCompaniesOf(CompanyRegistry& registry)
{
    WorldReadLock guard(registry.lock);
    return registry.serialize();
}

TEST(CompanySaveText, WritesTheExactLinesOfSmallRegistries)
{
    CompanyRegistry registry;
    EXPECT_EQ(writeCompaniesOf(registry), "0|0|0|0|0|0");
    {
        WorldWriteLock guard(registry.lock);
        Company& band = registry.createCompany("Red Band");
        band.kind = 2;
        band.leader = 17;
        band.members = {17, 23};
        band.settlementId = 4;
        band.stateId = 2;
        band.wealth = 150;
        band.path = {880};
        band.buildings = {9};
    }
    // Members, path and buildings are each written as a count followed by the values: 2*17*23,
    // 1*880 and 1*9.
    EXPECT_EQ(writeCompaniesOf(registry), "1|0|0|1|1*2*Red Band*17*2*17*23*4*2*-1*150*1*880*0*1*9|0|0");
}

TEST(CompanySaveText, ReadsOlderAndOddRecords)
{
    CompanyRegistry registry;
    WorldWriteLock guard(registry.lock);
    // The first record ends before its building count, and the second repeats id 1 and is dropped.
    // The wealth of 9000000000 does not fit in 32 bits. The battles end in true and 01, neither of
    // which reads as a siege. New ids go on from the counter, 7.
    registry.deserialize("7|2|2|3|"
                         "1*2*Red Band*0*0*4*2*-1*-40*0*0|"
                         "1*2*Copy*0*0*4*2*-1*0*0*0|"
                         "3*2*Rich*0*0*4*2*-1*9000000000*0*0*0|"
                         "1|2*War*1*2*0*3*4*1*5*-1*-1|"
                         "2|1*Ford*2*1*3*0*12*1*5*true|2*Hill*2*1*3*0*12*1*5*01");
    EXPECT_EQ(registry.companies.at(1).name, "Red Band");
    EXPECT_EQ(registry.companies.at(1).wealth, -40);
    EXPECT_TRUE(registry.companies.at(1).buildings.empty());
    EXPECT_EQ(registry.companies.at(3).wealth, 9000000000);
    EXPECT_EQ(registry.wars.at(2).score, 4);
    EXPECT_FALSE(registry.battles.at(1).siege);
    EXPECT_FALSE(registry.battles.at(2).siege);
    EXPECT_EQ(registry.createCompany("Next").id, 8u);
}

} // namespace
