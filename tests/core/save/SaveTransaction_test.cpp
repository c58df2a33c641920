#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/io/TempWorkFolder.h"
#include "core/save/SaveTransaction.h"

namespace {

namespace fs = std::filesystem;

using FolderContents = std::map<std::string, std::string>;

// Every file under the folder, by path relative to it.
FolderContents folderContents(const fs::path& folder)
{
    FolderContents contents;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            contents[fs::relative(entry.path(), folder).generic_string()] = readTestFile(entry.path());
    return contents;
}

const FolderContents oldGeneration{
    {"cycle.sav", "old cycle"}, {"factions.sav", "old factions"}, {"regions/region_4.sav", "old region"}};
const FolderContents newGeneration{{"cycle.sav", "new cycle"},
                                   {"factions.sav", "new factions"},
                                   {"regions/region_4.sav", "new region"},
                                   {"general.json", "{}"}};

class SaveTransactionTest : public ::testing::Test
{
  protected:
    SaveTransactionTest()
    {
        for (const auto& [name, text] : oldGeneration)
            writeTestFile(world / name, text);
    }

    // Writes the new generation in one occasion.
    bool saveNewGeneration(SaveTransaction& occasion)
    {
        bool wrote = true;
        for (const auto& [name, text] : newGeneration)
            wrote = occasion.write(name, text) && wrote;
        return occasion.commit() && wrote;
    }

    TempWorkFolder temp;
    fs::path world = temp.root() / "World";
};

TEST_F(SaveTransactionTest, CommitPutsEveryFileInPlaceAndLeavesNothingElse)
{
    SaveTransaction occasion(world.string());
    bool ranAfterCommit = false;
    occasion.afterCommit([&] { ranAfterCommit = true; });
    EXPECT_TRUE(saveNewGeneration(occasion));
    EXPECT_EQ(folderContents(world), newGeneration);
    EXPECT_TRUE(ranAfterCommit);
}

TEST_F(SaveTransactionTest, AFileWrittenTwiceKeepsTheLastText)
{
    SaveTransaction occasion(world.string());
    occasion.write("cycle.sav", "first");
    occasion.write("cycle.sav", "second");
    EXPECT_TRUE(occasion.commit());
    FolderContents expected = oldGeneration;
    expected["cycle.sav"] = "second";
    EXPECT_EQ(folderContents(world), expected);
}

TEST_F(SaveTransactionTest, AnyFailedFileLeavesEveryPreviousFile)
{
    for (std::size_t failing = 0; failing < newGeneration.size(); ++failing) {
        SaveTransaction occasion(world.string());
        std::size_t written = 0;
        occasion.writeSeam = [&](const std::string&) { return written++ != failing; };
        bool ranAfterCommit = false;
        occasion.afterCommit([&] { ranAfterCommit = true; });
        EXPECT_FALSE(saveNewGeneration(occasion)) << "file " << failing;
        EXPECT_FALSE(ranAfterCommit) << "file " << failing;
        EXPECT_EQ(folderContents(world), oldGeneration) << "file " << failing;
    }
}

TEST_F(SaveTransactionTest, AnOccasionLeftWithoutCommitLeavesNoTemporaries)
{
    {
        SaveTransaction occasion(world.string());
        occasion.write("cycle.sav", "new cycle");
    }
    EXPECT_EQ(folderContents(world), oldGeneration);
}

TEST_F(SaveTransactionTest, WithoutAFolderNothingIsWritten)
{
    SaveTransaction occasion(std::nullopt);
    EXPECT_FALSE(occasion.write("cycle.sav", "x"));
    EXPECT_FALSE(occasion.commit());
    EXPECT_EQ(folderContents(temp.root()), (FolderContents{{"World/cycle.sav", "old cycle"},
                                                           {"World/factions.sav", "old factions"},
                                                           {"World/regions/region_4.sav", "old region"}}));
}

// What a kill at each step would leave on disk, copied aside at that instant, then opened: the
// world is always one whole generation.
TEST_F(SaveTransactionTest, RecoveryAfterAKillAtAnyStepGivesOneWholeGeneration)
{
    std::vector<fs::path> snapshots;
    std::vector<SaveStep> steps;
    SaveTransaction occasion(world.string());
    occasion.onStep = [&](SaveStep step, const std::string&) {
        fs::path copy = temp.root() / ("killed_" + std::to_string(snapshots.size()));
        fs::copy(world, copy, fs::copy_options::recursive);
        snapshots.push_back(copy);
        steps.push_back(step);
    };
    ASSERT_TRUE(saveNewGeneration(occasion));
    // Four temporaries, the record, four renames.
    ASSERT_EQ(snapshots.size(), 9u);

    for (std::size_t i = 0; i < snapshots.size(); ++i) {
        ASSERT_TRUE(recoverSaveTransaction(snapshots[i].string())) << "step " << i;
        const bool committed = steps[i] != SaveStep::TemporaryWritten;
        EXPECT_EQ(folderContents(snapshots[i]), committed ? newGeneration : oldGeneration) << "step " << i;
    }
}

TEST_F(SaveTransactionTest, RecoveryRefusesRecordLinesThatLeaveTheFolder)
{
    writeTestFile(temp.root() / "outside.sav.tmp1.2", "stranger");
    writeTestFile(world / "cycle.sav.tmp1.3", "new cycle");
    writeTestFile(world / saveCommitRecordName, "../outside.sav.tmp1.2\nfactions.sav\ncycle.sav.tmp1.3\n");
    ASSERT_TRUE(recoverSaveTransaction(world.string()));
    FolderContents expected = oldGeneration;
    expected["cycle.sav"] = "new cycle";
    EXPECT_EQ(folderContents(world), expected);
    EXPECT_EQ(readTestFile(temp.root() / "outside.sav.tmp1.2"), "stranger");
}

TEST_F(SaveTransactionTest, ARecordLeftByAFailedRenameIsFinishedByTheNextOccasion)
{
    writeTestFile(world / "cycle.sav.tmp7.1", "middle cycle");
    writeTestFile(world / saveCommitRecordName, "cycle.sav.tmp7.1\n");
    SaveTransaction occasion(world.string());
    occasion.write("factions.sav", "new factions");
    ASSERT_TRUE(occasion.commit());
    FolderContents expected = oldGeneration;
    expected["cycle.sav"] = "middle cycle";
    expected["factions.sav"] = "new factions";
    EXPECT_EQ(folderContents(world), expected);
}

} // namespace
