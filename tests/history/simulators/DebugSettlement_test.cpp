// Each world year is closed once: the yearly counters start again, "year.sav" remembers the year, and
// with the debug setting the year's report and snapshot land in the world's own folders.

#include "history/simulators/DebugSettlementSimulator.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>

#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "core/maps/RegionMap.h"
#include "core/save/WorldFolderCheck.h"
#include "data/history/CompanyRegistry.h"
#include "history/HistoryTestSupport.h"

namespace {

namespace fs = std::filesystem;
using historytest::HistoryInvariants;

// Drives the closing of a year against a small saved world and judges it by three traces: the
// settlement's counters, year.sav in the world folder and the files under the log folder. SetUp
// fills the counters, close() runs the simulator, and spendAgain() then dirties one counter so
// that a skipped second closing can be told from a repeated one: 5 left means skipped, 0 means
// closed again. Tests with several cases call TearDown() and then SetUp() themselves, so each case
// gets a new world and the framework's own pair stays balanced.
class YearClose : public historytest::HistoryWorld
{
  protected:
    void SetUp() override
    {
        HistoryWorld::SetUp();
        saved.emplace();
        // The settings are shared by the whole process, so the old value is kept and put back in
        // TearDown; reports stay off unless a test turns them on after SetUp.
        savedDebug = GlobalSettings::instance().debugEnabled;
        GlobalSettings::instance().debugEnabled = false;
        town = settlement();
        home = family(town);
        person(home, 1, 30);
        changeFactions([&](FactionRegistry& factions) {
            // Each counter the closing resets starts away from zero, so a forgotten one shows in
            // countersAreReset(). The population is a head count, not a yearly sum, and has to
            // stay 1.
            FactionStatistics& statistics = factions.getSettlementStatistics(town);
            statistics.consumedFood = 40;
            statistics.producedFood = 50;
            statistics.spoiledFood = 3;
            statistics.wealthTaxes = 7;
            statistics.wealthWages = -9;
            statistics.wealthSales = 11;
            statistics.conversionDays = 25;
            statistics.population = 1;
        });
    }

    void TearDown() override
    {
        GlobalSettings::instance().debugEnabled = savedDebug;
        saved.reset();
        HistoryWorld::TearDown();
    }

    fs::path yearFile() const { return saved->world / "year.sav"; }
    fs::path logs() const { return saved->saves / "logs"; }

    // Builds a new simulator for each call, so nothing kept inside the object can stop a second
    // closing; that has to come from year.sav or from a memory outside the instance.
    void close() { DebugSettlementSimulator(manager, clock, logs().string()).run(1); }

    FactionStatistics statistics()
    {
        WorldReadLock guard(FactionRegistry::instance().lock);
        return std::as_const(FactionRegistry::instance()).getSettlementStatistics(town);
    }

    bool countersAreReset()
    {
        const FactionStatistics now = statistics();
        return now.consumedFood == 0 && now.producedFood == 0 && now.spoiledFood == 0 &&
               now.wealthTaxes == 0 && now.wealthWages == 0 && now.wealthSales == 0 &&
               now.conversionDays == 0 && now.population == 1;
    }

    void spendAgain()
    {
        changeFactions(
            [&](FactionRegistry& factions) { factions.getSettlementStatistics(town).consumedFood = 5; });
    }

    std::optional<historytest::SavedWorldFolder> saved;
    bool savedDebug = false;
    int town = 0;
    int home = 0;
};

TEST_F(YearClose, WithoutTheDebugSettingTheYearIsClosedOnceAndNothingIsLogged)
{
    HistoryInvariants invariants;
    close();
    EXPECT_TRUE(countersAreReset());
    EXPECT_EQ(historytest::readWholeFile(yearFile()), "100");
    EXPECT_FALSE(fs::exists(logs() / "settlements" / "Vale"));
    EXPECT_FALSE(fs::exists(logs() / "settlement_dumps"));

    // The second run of the year does nothing; the next year closes again.
    spendAgain();
    close();
    EXPECT_EQ(statistics().consumedFood, 5u);
    // Only the clock moves on; the 5 from spendAgain() is cleared because 101 is later than the
    // 100 in the file.
    clock.year = 101;
    close();
    EXPECT_TRUE(countersAreReset());
    EXPECT_EQ(historytest::readWholeFile(yearFile()), "101");
    // The yearly write is one the world's own check takes for a file of the save, not for damage.
    for (const WorldFileDamage& damage : checkWorldFolder(saved->world.string()))
        ADD_FAILURE() << damage.file << ": " << damage.reason;
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

// A run inside a closed year waits for no holder of the companies or the entities; the run that closes
// the next year does.
TEST_F(YearClose, OnlyTheRunThatClosesAYearWaitsForTheOtherRegistries)
{
    close();
    spendAgain();
    {
        // Both locks are held by this thread while another runs close(). A skipped year must come
        // back without them, and 60 seconds is just a ceiling: the wait ends as soon as the run
        // does.
        WorldWriteLock companies(CompanyRegistry::instance().lock);
        WorldWriteLock entities(manager.mutex);
        auto run = std::async(std::launch::async, [this] { close(); });
        EXPECT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    }
    EXPECT_EQ(statistics().consumedFood, 5u);
    clock.year = 101;
    // Declared outside the block so that the lock is released before get() waits. A future from
    // std::async blocks in its destructor until the task ends, and this task needs the lock.
    std::future<void> run;
    {
        WorldWriteLock entities(manager.mutex);
        run = std::async(std::launch::async, [this] { close(); });
        // Year 101 is still open, so this run needs the entities and must be waiting when the 100
        // milliseconds are over.
        EXPECT_EQ(run.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    }
    run.get();
    EXPECT_TRUE(countersAreReset());
    EXPECT_EQ(historytest::readWholeFile(yearFile()), "101");
}

TEST_F(YearClose, TheYearFileDecidesWhetherTheYearIsClosedYetAndAMalformedOneIsTheYearBefore)
{
    struct Case
    {
        const char* text;
        bool closes;
        bool told;
    };
    // With the clock at 100, an equal or later year counts as closed, so 101 is skipped as well;
    // 99 is behind and closes. Text that is no year closes too, but is reported.
    const std::vector<Case> cases{
        {"100", false, false}, {"101", false, false}, {"99", true, false},
        {"abc", true, true},   {"", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TearDown();
        SetUp();
        // The temporary stream is closed at the end of the statement, so the text is written out
        // before close() reads it.
        std::ofstream(yearFile()) << c.text;
        LogCapture errors;
        close();
        EXPECT_EQ(countersAreReset(), c.closes);
        // Checked both ways: a well-formed year must not put the file's name in the log.
        EXPECT_EQ(errors.text().find("year.sav") != std::string::npos, c.told) << errors.text();
    }
}

TEST_F(YearClose, AYearThatCannotBeWrittenIsRememberedAndNeverClosedTwice)
{
    // Something other than a file under the name: the write is refused, never renamed over it.
    fs::create_directories(yearFile());
    LogCapture errors;
    close();
    EXPECT_TRUE(countersAreReset());
    EXPECT_NE(errors.text().find((fs::path("Vale") / "year.sav").string()), std::string::npos)
        << errors.text();
    EXPECT_TRUE(fs::is_directory(yearFile()));
    EXPECT_FALSE(fs::exists(saved->world / "save_commit.txt"));

    spendAgain();
    // The file cannot hold 100 and close() builds a new simulator, so a skip proves the year is
    // remembered outside both.
    close();
    EXPECT_EQ(statistics().consumedFood, 5u) << "the year is remembered";
}

TEST_F(YearClose, AWorldNotYetSavedOrDamagedKeepsTheYearInMemory)
{
    // Either state alone must keep year.sav from being written, while the counters still restart
    // and the second closing is still skipped.
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "not yet saved");
        TearDown();
        SetUp();
        if (damaged)
            SaveGameIO::instance().worldDamaged = true;
        else
            fs::remove(saved->world / "world.sav");
        close();
        EXPECT_TRUE(countersAreReset());
        EXPECT_FALSE(fs::exists(yearFile()));
        spendAgain();
        close();
        EXPECT_EQ(statistics().consumedFood, 5u);
    }
}

TEST_F(YearClose, WithTheDebugSettingTheReportAndSnapshotLandInTheWorldsFolders)
{
    GlobalSettings::instance().debugEnabled = true;
    building(home, "field", 3);
    changeFactions([&](FactionRegistry& factions) {
        Faction& family = factions.getFamily(home);
        family.resources["berry"] = 0.0;
        family.consumed["berry"] = 4;
        factions.getSettlement(town).resources["berry"] = 12.5;
        // A building without a record is left out; the year still closes.
        factions.getSettlement(town).buildings.insert(999);
    });
    close();
    // Taken out again so that the invariants checked at the end see no building without a record.
    changeFactions([&](FactionRegistry& factions) { factions.getSettlement(town).buildings.erase(999); });

    EXPECT_TRUE(countersAreReset());
    EXPECT_EQ(historytest::readWholeFile(yearFile()), "100");
    const std::string report =
        historytest::readWholeFile(logs() / "settlements" / "Vale" / "settlements_100.log");
    EXPECT_NE(report.find("[info] Settlement [1] Town 1 resources:"), std::string::npos) << report;
    EXPECT_NE(report.find("- 12.5x [berry] Berry"), std::string::npos) << report;
    EXPECT_NE(report.find("End of Settlement [1] Town 1"), std::string::npos) << report;
    const nlohmann::json snapshot = nlohmann::json::parse(
        historytest::readWholeFile(logs() / "settlement_dumps" / "Vale" / "year_100.json"));
    EXPECT_EQ(snapshot["year"], 100);
    // Hides the fixture's town id; from this line on the name means the settlement's JSON.
    const nlohmann::json& town = snapshot["settlements"][0];
    EXPECT_EQ(town["stats"]["consumed_food"], 40) << "written before the counters start again";
    ASSERT_EQ(town["buildings"].size(), 1u) << "no company: only the families' buildings";
    EXPECT_EQ(town["buildings"][0]["id"], "field");
    EXPECT_EQ(town["age"]["adults"], 1);
    // Held with nothing left and used up: listed with the stock, then once more with amount 0.
    const nlohmann::json& family = snapshot["families"][0];
    ASSERT_EQ(family["resources"].size(), 2u);
    EXPECT_EQ(family["resources"][1]["amount"], 0.0);
    EXPECT_EQ(family["resources"][1]["consumed"], 4);
    EXPECT_THAT(HistoryInvariants().faults(), ::testing::IsEmpty());
}

TEST_F(YearClose, AReportFolderReachedThroughALinkIsRefusedAndTheYearStillCloses)
{
    GlobalSettings::instance().debugEnabled = true;
    const fs::path elsewhere = saved->saves / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directories(logs());
    // A writer that followed the link would put the report into elsewhere, which must stay empty.
    // The snapshot's folder is not linked and is still written.
    fs::create_directory_symlink(elsewhere, logs() / "settlements");
    LogCapture errors;
    close();
    EXPECT_TRUE(countersAreReset());
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_NE(errors.text().find("settlements"), std::string::npos) << errors.text();
    EXPECT_TRUE(fs::exists(logs() / "settlement_dumps" / "Vale" / "year_100.json"));
    EXPECT_EQ(historytest::readWholeFile(yearFile()), "100");
}

TEST_F(YearClose, TheReportsFollowTheFolderNameInsideTheLogFolders)
{
    GlobalSettings::instance().debugEnabled = true;
    struct Case
    {
        const char* folder;
        const char* tag;
    };
    // A name the saves refuse makes no saved world; one that cleans to nothing writes no reports.
    const std::string umlauts = "a" + [] {
        std::string many;
        for (int i = 0; i < 40; ++i)
            many += "\xc3\x96";
        return many;
    }();
    // Capped at 64 bytes, never inside a letter: "a" and 31 of the two-byte letters.
    const std::string capped = umlauts.substr(0, 63);
    const std::vector<Case> cases{
        {":::", ""}, {"../x", "x"}, {"Vale\x01\x1b", "Vale"}, {umlauts.c_str(), capped.c_str()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        TearDown();
        SetUp();
        // SetUp has just switched the setting off, so each case turns it on again.
        GlobalSettings::instance().debugEnabled = true;
        RegionMap::instance().worldFolderName = c.folder;
        close();
        EXPECT_TRUE(countersAreReset());
        // Gathers every regular file under the log folder, so a report written to the wrong place
        // inside it fails the comparison too.
        std::vector<fs::path> written;
        if (fs::exists(logs()))
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(logs()))
                if (entry.is_regular_file())
                    written.push_back(fs::relative(entry.path(), logs()));
        if (std::string(c.tag).empty()) {
            EXPECT_TRUE(written.empty());
            continue;
        }
        // Directory iteration has no fixed order. Once sorted, settlement_dumps comes before
        // settlements, since '_' is less than 's'.
        std::sort(written.begin(), written.end());
        EXPECT_EQ(written, (std::vector<fs::path>{fs::path("settlement_dumps") / c.tag / "year_100.json",
                                                  fs::path("settlements") / c.tag / "settlements_100.log"}));
        // From logs/settlements, an uncleaned "../x" would lead to logs/x.
        EXPECT_FALSE(fs::exists(logs() / "x"));
    }
}

} // namespace
