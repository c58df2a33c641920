// A seeded settlement lives through a year of the economy's simulators, day by day, and through one run
// of a thousand days: its people eat and pay, its stock spoils and sells, taxes and wages move, its
// counts are kept and its years closed, and every invariant of the world holds throughout.

#include <gtest/gtest.h>

#include "Kelvane/settings/GlobalSettings.h"
#include "components/Crafter.h"
#include "data/world/RegionListLock.h"
#include "history/HistoryTestSupport.h"
#include "history/simulators/CompanyWagesSimulator.h"
#include "history/simulators/ConsumptionSimulator.h"
#include "history/simulators/DebugSettlementSimulator.h"
#include "history/simulators/FactionStatsSimulator.h"
#include "history/simulators/RegionRemovalSimulator.h"
#include "history/simulators/ResourcesToWealthSimulator.h"
#include "history/simulators/SettlementBirthResourcePriority.h"
#include "history/simulators/SettlementFoodPrioritySimulator.h"
#include "history/simulators/SettlementProductionSimulator.h"
#include "history/simulators/SpecialLocationSpawnSimulator.h"
#include "history/simulators/StorageLimitationSimulator.h"
#include "history/simulators/TaxesSimulator.h"
#include "history/simulators/TrainingSimulator.h"

namespace {

namespace fs = std::filesystem;
using historytest::HistoryInvariants;

// Seeds one town and lets the simulators from economy() work on it, then looks at the stock, the
// wealth and the head counts they leave behind. SetUp installs the definitions and the map before
// buildTown() fills the town with people, buildings and goods. A test runs the whole list in
// order, for one day or for a long span, and only then moves the clock with nextDay(), so all
// simulators of a pass see the same date.
class EconomyYear : public historytest::HistoryWorld
{
  protected:
    void SetUp() override
    {
        HistoryWorld::SetUp();
        saved.emplace();
        savedDebug = GlobalSettings::instance().debugEnabled;
        // The reports of the closed years are looked for at the end of the day-by-day test, so the
        // setting has to be on.
        GlobalSettings::instance().debugEnabled = true;
        addDefinitions({
            {"stew", historytest::foodDefinition("stew", 10, 10)},
            {"root", historytest::foodDefinition("root", 8, 2, true)},
            {"firewood", historytest::fuelDefinition("firewood", 120, 100)},
            {"cloth", historytest::resourceDefinition("cloth", 5, 200)},
            {"timber", historytest::goodsDefinition("timber", 300)},
            {"cap", historytest::orderedItemDefinition("cap", 2, 500, {{"cloth", 1}})},
            {"kin_tailor", historytest::craftingPersonDefinition("kin_tailor", "kin")},
        });
        std::vector<WorldRegion> regions(16);
        regions[1].biome = 8;
        regions[1].features.entries = {NamedCount{"root", 400, 0, false, 0},
                                       NamedCount{"timber", 400, 0, false, 0}};
        RegionMap::instance().installWorld(4, regions);
        buildTown();
    }

    void TearDown() override
    {
        GlobalSettings::instance().debugEnabled = savedDebug;
        // The map is a shared instance, so an empty one replaces the sixteen regions before the
        // next test.
        RegionMap::instance().installWorld(0, {});
        saved.reset();
        HistoryWorld::TearDown();
    }

    // Three families of five and a family of tailors, a company of five, a food stock far above what the
    // town makes and more timber than it uses.
    void buildTown()
    {
        town = settlement(1, "kin", 3000);
        for (int f = 0; f < 3; ++f) {
            const int home = family(town, 5000);
            homes.push_back(home);
            for (const int age : {40, 38, 16, 12, 6})
                person(home, age % 2 == 0 ? 1 : 2, age, age > 10 ? "kin_tailor" : "");
            building(home, "hut", 2);
        }
        // Starts with no wealth and is kept out of homes; otherwise its 0 would satisfy the check
        // for a family below 5000 without any tax being paid.
        tailors = family(town, 0);
        const int tailor = person(tailors, 1, 35, "kin_tailor");
        building(tailors, "workshop", 2, {tailor});
        {
            WorldWriteLock guard(manager.mutex);
            manager.getComponent<Crafter>(tailor).knownRecipes = {"cap"};
        }
        std::vector<int> soldiers;
        // The remainder runs 0, 1, 2, 0, 1, so the first two homes give two soldiers each and the
        // third gives one.
        for (int s = 0; s < 5; ++s)
            soldiers.push_back(person(homes[s % 3], 1, 20, "kin_recruit"));
        // The company, the families and the members change together, so all three locks are held
        // as one set until the town is stocked.
        WorldLockSet locks{{CompanyRegistry::instance().lock, LockMode::Exclusive},
                           {FactionRegistry::instance().lock, LockMode::Exclusive},
                           {manager.mutex, LockMode::Exclusive}};
        Company& company = CompanyRegistry::instance().createCompany("Guard");
        company.kind = 2;
        company.settlementId = town;
        company.leader = static_cast<unsigned>(soldiers.front());
        guard = company.id;
        FactionRegistry& factions = FactionRegistry::instance();
        for (const int soldier : soldiers) {
            company.members.insert(static_cast<unsigned>(soldier));
            Member& member = manager.getComponent<Member>(soldier);
            member.company = company.id;
            // A soldier leaves the family's member list but keeps the family id in Member. The
            // population check adds up families only, and the five appear as military instead.
            factions.getFamily(member.family).members.erase(static_cast<unsigned>(soldier));
        }
        Faction& stocked = factions.getSettlement(town);
        stocked.resources = {{"stew", 100000.0}, {"firewood", 500.0}, {"cloth", 200.0}, {"timber", 1000.0}};
        // A use of 100 timber against a stock of 1000 leaves a surplus for sale.
        stocked.consumed = {{"timber", 100}, {"cloth", 20}};
    }

    // The order of the list is the order of work within a day: production before taxes and wages,
    // consumption before the statistics, and the closing of the year after storage and sales, so
    // that it works on figures that include that day.
    std::vector<std::unique_ptr<SimulatorInterface>> economy()
    {
        std::vector<std::unique_ptr<SimulatorInterface>> simulators;
        simulators.push_back(std::make_unique<SettlementFoodPrioritySimulator>());
        simulators.push_back(std::make_unique<SettlementBirthResourcePriority>());
        simulators.push_back(std::make_unique<SettlementProductionSimulator>());
        simulators.push_back(std::make_unique<TaxesSimulator>());
        simulators.push_back(std::make_unique<CompanyWagesSimulator>());
        simulators.push_back(std::make_unique<ConsumptionSimulator>());
        simulators.push_back(std::make_unique<FactionStatsSimulator>());
        simulators.push_back(std::make_unique<StorageLimitationSimulator>());
        simulators.push_back(std::make_unique<ResourcesToWealthSimulator>());
        simulators.push_back(std::make_unique<DebugSettlementSimulator>(manager, clock, logs().string()));
        simulators.push_back(std::make_unique<TrainingSimulator>());
        simulators.push_back(std::make_unique<RegionRemovalSimulator>());
        simulators.push_back(std::make_unique<SpecialLocationSpawnSimulator>());
        return simulators;
    }

    void nextDay(int days)
    {
        // A year includes day daysPerYear itself. With 50 days a year, day 50 plus 1 is 51 and
        // becomes day 1 of the next year; the loop carries over several years, 1000 days being
        // twenty of them.
        clock.day += days;
        while (clock.day > clock.daysPerYear) {
            clock.day -= clock.daysPerYear;
            ++clock.year;
        }
    }

    FactionStatistics statistics()
    {
        WorldReadLock guard(FactionRegistry::instance().lock);
        return std::as_const(FactionRegistry::instance()).getSettlementStatistics(town);
    }

    fs::path logs() const { return saved->saves / "logs"; }

    std::optional<historytest::SavedWorldFolder> saved;
    bool savedDebug = false;
    int town = 0;
    std::vector<int> homes;
    int tailors = 0;
    unsigned guard = 0;
};

TEST_F(EconomyYear, ASettlementLivesAYearDayByDay)
{
    HistoryInvariants invariants;
    // Built once and used for all the days, so whatever a simulator keeps between runs lasts
    // through the loop.
    const std::vector<std::unique_ptr<SimulatorInterface>> simulators = economy();
    std::uint32_t spoiled = 0;
    std::int64_t poorest = INT64_MAX;
    for (int day = 0; day < 100; ++day) {
        for (const auto& simulator : simulators)
            simulator->run(1);
        // The spoiled counter restarts when a year is closed, so its highest value in year 100 is
        // kept as the days pass; read at the end, it would cover only the time since the last
        // closing.
        if (clock.year == 100)
            spoiled = std::max(spoiled, statistics().spoiledFood);
        // The lowest wealth seen on any day is kept, since later income could lift a family back
        // above 5000.
        for (const int home : homes)
            poorest = std::min(poorest, familyRecord(home).wealth);
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty()) << "day " << day;
        nextDay(1);
    }

    const Faction after = settlementRecord(town);
    // at() throws when the resource has no entry, so food that was never recorded as eaten fails
    // the test too.
    EXPECT_GT(after.consumed.at("stew"), 0) << "the families ate";
    EXPECT_GT(after.consumed.at("firewood"), 0) << "and burnt fuel";
    EXPECT_GT(spoiled, 0u) << "a stock far above its making spoils";
    EXPECT_LT(after.resources.at("timber"), 1000.0) << "the surplus sold";
    EXPECT_LT(poorest, 5000) << "taxes were paid";
    {
        // The block releases the companies before statistics() locks the factions. The lock is
        // called companiesGuard because guard is the company's id.
        WorldReadLock companiesGuard(CompanyRegistry::instance().lock);
        EXPECT_GT(CompanyRegistry::instance().companies.at(guard).wealth, 0) << "wages were paid";
    }
    std::size_t people = 0;
    for (const int home : homes)
        people += familyRecord(home).members.size();
    people += familyRecord(tailors).members.size();
    EXPECT_EQ(statistics().population, static_cast<int>(people));
    EXPECT_EQ(statistics().military, 5);
    // Years 100 and 101 were closed, each once.
    EXPECT_EQ(historytest::readWholeFile(saved->world / "year.sav"), "101");
    for (const int year : {100, 101}) {
        EXPECT_TRUE(
            fs::exists(logs() / "settlements" / "Vale" / ("settlements_" + std::to_string(year) + ".log")));
        EXPECT_TRUE(
            fs::exists(logs() / "settlement_dumps" / "Vale" / ("year_" + std::to_string(year) + ".json")));
    }
}

TEST_F(EconomyYear, AThousandDaysInOneRunLeaveNoStockOrWealthBelowZero)
{
    HistoryInvariants invariants;
    // Each pass makes its own list, so the second starts without anything the first simulators
    // held. One call has to cover the whole span instead of a thousand calls of one day.
    for (const auto& simulator : economy())
        simulator->run(1000);
    nextDay(1000);
    for (const auto& simulator : economy())
        simulator->run(1000);
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    // Held for the whole loop, which walks the stock in the registry. Zero passes, since a
    // resource may be used up completely.
    WorldReadLock guard(FactionRegistry::instance().lock);
    for (const auto& [resource, amount] :
         std::as_const(FactionRegistry::instance()).getSettlement(town).resources)
        EXPECT_GE(amount, 0.0) << resource;
}

} // namespace
