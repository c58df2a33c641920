// A yearly copy of the saved world beside the three newest, made whole or not at all, and never of a
// folder it should not touch.

#include "history/simulators/BackupSimulator.h"

#include <fstream>
#include <typeinfo>

#include <gtest/gtest.h>

#include "core/save/SaveGameIO.h"
#include "core/save/SaveTransaction.h"
#include "history/HistoryTestSupport.h"
#include "history/SimulatorTable.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a small world in year 13 with a few files on disk, and points the backups at a
// folder of its own. Tests lay out that folder, call run() and look at what is left, mostly
// through kept().
class Backup : public historytest::HistoryWorld
{
  protected:
    void SetUp() override
    {
        HistoryWorld::SetUp();
        savedBackups = SaveGameIO::instance().backupsFolder;
        // A sibling of the saves folder with "_backups" added to its name. It is emptied first, so
        // nothing from an earlier run is taken for a backup.
        backups = saved.saves.parent_path() / (saved.saves.filename().string() + "_backups");
        fs::remove_all(backups);
        SaveGameIO::instance().backupsFolder = backups.string();
        landWorld(4);
        playerEntityId = person(family(settlement()), 1, 30);
        std::ofstream(saved.world / worldManifestName) << "tolvren manifest 1\n";
        std::ofstream(saved.world / "regions" / "region_4.sav") << "region";
        clock.year = 13;
    }

    void TearDown() override
    {
        // The save settings are one shared instance, so the old folder must come back before other
        // tests use it.
        SaveGameIO::instance().backupsFolder = savedBackups;
        // With an error code a failed removal does not throw, and the base TearDown still runs.
        std::error_code ignored;
        fs::remove_all(backups, ignored);
        HistoryWorld::TearDown();
    }

    // The given number stands in for the disk's free space, whatever path is asked about. The
    // default, 2 to the power of 40 bytes, is far above the least that a backup needs, so space
    // stops only the tests that ask for it.
    void run(std::uintmax_t free = 1ull << 40)
    {
        BackupSimulator(clock, [free](const fs::path&) {
            return std::optional<std::uintmax_t>(free);
        }).run(1);
    }

    // The names in the world's backup folder.
    std::set<std::string> kept(const std::string& world = "Vale")
    {
        std::set<std::string> names;
        // If the world has no backup folder yet, the error code makes this an empty range instead
        // of an exception.
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(backups / world, error))
            names.insert(entry.path().filename().string());
        return names;
    }

    void makeYears(const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
            fs::create_directories(backups / "Vale" / name);
    }

    historytest::SavedWorldFolder saved;
    fs::path backups;
    std::string savedBackups;
};

// googletest does not let a plain TEST share a suite name with TEST_F, so this one cannot be
// called Backup.
TEST(HistorySimulationRunner, TheBackupHasItsUpkeepRow)
{
    const auto row = std::find_if(simulatorTable.begin(), simulatorTable.end(), [](const SimulatorRow& r) {
        return r.name == std::string("BackupSimulator");
    });
    ASSERT_NE(row, simulatorTable.end());
    EXPECT_EQ(row->group, HistoryGroup::Upkeep);
    ASSERT_NE(row->make, nullptr);
    const std::unique_ptr<SimulatorInterface> made = row->make();
    const SimulatorInterface& simulator = *made;
    // Through a reference to the base, typeid gives the type of the object itself, so a row that
    // makes another simulator fails here.
    EXPECT_EQ(typeid(simulator), typeid(BackupSimulator));
}

TEST_F(Backup, TheThreeNewestYearsStayByNumberAndNothingElseIsTouched)
{
    // Year 13 joins these, and the three newest before it stay, so 9 goes. Compared as text, "9"
    // would come after "12" and be kept. "notes" and "007x" are not plain numbers, so they neither
    // count as years nor get deleted.
    makeYears({"9", "10", "11", "12", "notes", "007x"});
    std::ofstream(backups / "Vale" / "stray.txt") << "mine";
    std::ofstream(saved.world / "world.sav.tmp77.1") << "half a save";
    run();
    EXPECT_EQ(kept(), (std::set<std::string>{"10", "11", "12", "13", "notes", "007x", "stray.txt"}));
    const fs::path copy = backups / "Vale" / "13";
    EXPECT_EQ(historytest::readWholeFile(copy / "world.sav"), "world");
    EXPECT_EQ(historytest::readWholeFile(copy / "regions" / "region_4.sav"), "region");
    EXPECT_TRUE(fs::exists(copy / worldManifestName)) << "the manifest goes with the files it names";
    EXPECT_FALSE(fs::exists(copy / "world.sav.tmp77.1")) << "a save's temporaries stay behind";
}

TEST_F(Backup, AWorldFolderNameThatCouldLeaveItsFolderCopiesAndDeletesNothing)
{
    // Joined to the backups path, these would mean the backups folder itself, its parent and a
    // folder nested two deep.
    for (const std::string name : {"", "..", "a/b"}) {
        // Four years, so that pruning would show: with 13 added, year 1 would be dropped.
        makeYears({"1", "2", "3", "4"});
        RegionMap::instance().worldFolderName = name;
        run();
        EXPECT_EQ(kept(), (std::set<std::string>{"1", "2", "3", "4"})) << name;
        // Looks one level up as well, where a copy made under "a/b" would leave a folder "a"
        // beside "Vale".
        std::set<std::string> top;
        for (const auto& entry : fs::directory_iterator(backups))
            top.insert(entry.path().filename().string());
        EXPECT_EQ(top, (std::set<std::string>{"Vale"})) << name;
    }
}

TEST_F(Backup, NoBackupWithoutRoomOrOfAWorldThatIsDamagedOrHalfSaved)
{
    struct Case
    {
        const char* what;
        std::uintmax_t free;
        bool damaged;
        bool unfinishedSave;
        bool copied;
    };
    // The first case shows that the limit itself is enough. Each of the others changes one
    // condition, and that alone must prevent the copy.
    const Case cases[] = {
        {"exactly 300 MB free", leastBackupFreeBytes, false, false, true},
        {"a byte less", leastBackupFreeBytes - 1, false, false, false},
        {"a damaged world", 1ull << 40, true, false, false},
        {"a save left unfinished", 1ull << 40, false, true, false},
    };
    for (const Case& c : cases) {
        // The first case leaves a real backup of year 13, which would make the later ones look
        // copied.
        fs::remove_all(backups);
        SaveGameIO::instance().worldDamaged = c.damaged;
        // A commit record in the world folder marks a save that has not finished. The other branch
        // removes it, so no case inherits it from the one before.
        if (c.unfinishedSave)
            std::ofstream(saved.world / saveCommitRecordName) << "rename|world.sav.tmp1.1|5|0\n";
        else
            fs::remove(saved.world / saveCommitRecordName);
        run(c.free);
        EXPECT_EQ(fs::exists(backups / "Vale" / "13" / "world.sav"), c.copied) << c.what;
        EXPECT_FALSE(fs::exists(backups / "Vale" / "13.partial")) << c.what;
    }
    // The flag is on the shared instance and would stop the backups of later tests.
    SaveGameIO::instance().worldDamaged = false;
}

TEST_F(Backup, AYearIsCopiedOnceAndAHalfCopyIsReplaced)
{
    makeYears({"13"});
    // The folder for year 13 exists but lacks world.sav, so the second check can tell an untouched
    // folder from one that was copied again.
    std::ofstream(backups / "Vale" / "13" / "older.sav") << "kept";
    run();
    EXPECT_TRUE(fs::exists(backups / "Vale" / "13" / "older.sav"));
    EXPECT_FALSE(fs::exists(backups / "Vale" / "13" / "world.sav")) << "one backup a year";

    fs::remove_all(backups / "Vale" / "13");
    // A copy is built under this name and becomes "13" when whole. A leftover must be cleared
    // first, or torn.sav would end up in the finished backup.
    makeYears({"13.partial"});
    std::ofstream(backups / "Vale" / "13.partial" / "torn.sav") << "half";
    run();
    EXPECT_EQ(kept(), (std::set<std::string>{"13"}));
    EXPECT_FALSE(fs::exists(backups / "Vale" / "13" / "torn.sav"));
    EXPECT_TRUE(fs::exists(backups / "Vale" / "13" / "world.sav"));
}

TEST_F(Backup, ALinkInTheWorldFolderIsNotFollowed)
{
    const fs::path outside = saved.saves / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "secret.txt") << "not the world's";
    fs::create_directory_symlink(outside, saved.world / "escape");
    // The link's name ends like a world file's, so the name alone cannot be what keeps it out.
    fs::create_symlink(outside / "secret.txt", saved.world / "secret.sav");
    run();
    // The links are left out one by one; they do not stop the rest of the backup.
    EXPECT_TRUE(fs::exists(backups / "Vale" / "13" / "world.sav"));
    EXPECT_FALSE(fs::exists(backups / "Vale" / "13" / "escape"));
    EXPECT_FALSE(fs::exists(backups / "Vale" / "13" / "secret.sav"));
}

} // namespace
