/*
 * Checks that a save of several world files lands whole or not at all. The fixture fills a World
 * folder with the old generation; the tests then run SaveTransaction occasions on it, whose writes
 * and removals show only after commit, and compare the folder's contents and manifest listing with
 * what is expected. Kills are played out without ending the process: some tests copy the folder at
 * each onStep call, others lay down a commit record and temporaries by hand, and recovery then
 * runs on the result. Whole folders are compared, so a leftover temporary or commit record fails a
 * test just as a wrong text does.
 */
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "Kelvane/io/ConfinedFiles.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "core/save/SaveTransaction.h"

namespace {

namespace fs = std::filesystem;

using FolderContents = std::map<std::string, std::string>;

// Every file under the folder but the manifest, by path relative to it.
FolderContents folderContents(const fs::path& folder)
{
    FolderContents contents;
    // The iterator does not descend into linked folders, but is_regular_file follows a link to a
    // file, so a linked file shows up with the text it points to.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().filename() != worldManifestName)
            contents[fs::relative(entry.path(), folder).generic_string()] = readTestFile(entry.path());
    return contents;
}

// The files the folder's manifest lists, with the size and checksum each would have.
std::map<std::string, ManifestEntry> listedFiles(const fs::path& folder)
{
    std::string problem;
    const auto manifest = WorldManifest::fromText(readTestFile(folder / worldManifestName), problem);
    // A manifest that does not read becomes one entry named after the problem, so it can never
    // pass for an empty listing, and the failed comparison prints the reason.
    return manifest ? manifest->files : std::map<std::string, ManifestEntry>{{"unreadable: " + problem, {}}};
}

std::map<std::string, ManifestEntry> entriesOf(const FolderContents& contents)
{
    std::map<std::string, ManifestEntry> entries;
    for (const auto& [name, text] : contents)
        entries[name] = manifestEntryOf(text);
    return entries;
}

// Builds one rename line of a commit record: for "new cycle" as cycle.sav.tmp1.3 it is
// rename|cycle.sav.tmp1.3|9| and the checksum as 16 hex digits. The text is what the temporary
// ought to hold, so a test can record one text and put another on disk.
std::string recordLine(const std::string& temporary, const std::string& text)
{
    return fmt::format("rename|{}|{}|{:016x}\n", temporary, text.size(), Kelvane::contentChecksum(text));
}

const FolderContents oldGeneration{
    {"cycle.sav", "old cycle"}, {"factions.sav", "old factions"}, {"regions/region_4.sav", "old region"}};
// Replaces all three old files and adds general.json, so a mix of the two generations equals
// neither map.
const FolderContents newGeneration{{"cycle.sav", "new cycle"},
                                   {"factions.sav", "new factions"},
                                   {"regions/region_4.sav", "new region"},
                                   {"general.json", "{}"}};

class SaveTransactionTest : public ::testing::Test
{
  protected:
    // The members' initializers run before this body, so world is already set when the old files
    // go in. No manifest is written: the tests start from a world that has none.
    SaveTransactionTest()
    {
        for (const auto& [name, text] : oldGeneration)
            writeTestFile(world / name, text);
    }

    // Writes the new generation in one occasion.
    bool saveNewGeneration(SaveTransaction& occasion)
    {
        bool wrote = true;
        // The write stands left of && so that the remaining files are still written after one
        // fails; commit below is called first for the same reason, and has to refuse by itself.
        for (const auto& [name, text] : newGeneration)
            wrote = occasion.write(name, text) && wrote;
        return occasion.commit() && wrote;
    }

    // Must stay declared before world, whose initializer calls temp.root().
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
    EXPECT_EQ(listedFiles(world), entriesOf(newGeneration));
    EXPECT_TRUE(ranAfterCommit);
}

TEST_F(SaveTransactionTest, TheManifestKeepsTheFilesAnOccasionDidNotWrite)
{
    // A world from before the manifest: its first occasion lists the files it found beside its own.
    SaveTransaction first(world.string());
    first.write("cycle.sav", "new cycle");
    ASSERT_TRUE(first.commit());
    // The second and third files were not touched, yet they must be listed with the size and
    // checksum of the texts found on disk.
    FolderContents expected = oldGeneration;
    expected["cycle.sav"] = "new cycle";
    EXPECT_EQ(listedFiles(world), entriesOf(expected));

    SaveTransaction second(world.string());
    second.write("regions/region_9.sav", "region 9");
    second.remove("factions.sav");
    ASSERT_TRUE(second.commit());
    expected["regions/region_9.sav"] = "region 9";
    expected.erase("factions.sav");
    EXPECT_EQ(folderContents(world), expected);
    EXPECT_EQ(listedFiles(world), entriesOf(expected));
}

TEST_F(SaveTransactionTest, AManifestThatDoesNotReadStopsTheOccasion)
{
    // The size 9 does fit "old cycle"; only zz fails to read as a checksum. The occasion may not
    // take such a manifest for a missing one and replace it, which the last check of this test
    // pins down.
    writeTestFile(world / worldManifestName, "tolvren manifest 1\ncycle.sav|9|zz\n");
    SaveTransaction occasion(world.string());
    occasion.write("cycle.sav", "new cycle");
    bool ranAfterCommit = false;
    occasion.afterCommit([&] { ranAfterCommit = true; });
    EXPECT_FALSE(occasion.commit());
    EXPECT_FALSE(ranAfterCommit);
    EXPECT_EQ(folderContents(world), oldGeneration);
    EXPECT_EQ(readTestFile(world / worldManifestName), "tolvren manifest 1\ncycle.sav|9|zz\n");
}

TEST_F(SaveTransactionTest, NothingIsWrittenThroughALinkedFolder)
{
    // The real folder moves out of the world and a link takes its place, so a write that followed
    // the link would change region_4.sav outside.
    const fs::path outside = temp.root() / "outside";
    fs::rename(world / "regions", outside);
    fs::create_symlink(outside, world / "regions");
    SaveTransaction occasion(world.string());
    EXPECT_FALSE(occasion.write("regions/region_4.sav", "new region"));
    // A later write to a proper path does not make up for the refused one: commit still fails and
    // cycle.sav keeps its old text.
    occasion.write("cycle.sav", "new cycle");
    EXPECT_FALSE(occasion.commit());
    EXPECT_EQ(folderContents(outside), (FolderContents{{"region_4.sav", "old region"}}));
    EXPECT_EQ(readTestFile(world / "cycle.sav"), "old cycle");
    EXPECT_FALSE(fs::exists(world / worldManifestName));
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
    // Fails each of the four files in turn. The folder is not reset between rounds, as every round
    // has to leave the old generation for the next to start from.
    for (std::size_t failing = 0; failing < newGeneration.size(); ++failing) {
        SaveTransaction occasion(world.string());
        std::size_t written = 0;
        // Answers false only on the call whose number equals failing: with failing at 2, calls 0
        // and 1 pass, call 2 fails and later ones pass again.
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
    // Reads the temporary root rather than the world, so a file written beside the world would
    // show too.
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
    // The copies go beside the world, not into it, or each would contain the earlier ones and the
    // final state would hold them as well. The save waits while the hook copies, so nothing moves
    // during a copy.
    occasion.onStep = [&](SaveStep step, const std::string&) {
        fs::path copy = temp.root() / ("killed_" + std::to_string(snapshots.size()));
        fs::copy(world, copy, fs::copy_options::recursive);
        snapshots.push_back(copy);
        steps.push_back(step);
    };
    ASSERT_TRUE(saveNewGeneration(occasion));
    // Four temporaries and the manifest's, the record, five renames.
    ASSERT_EQ(snapshots.size(), 11u);

    for (std::size_t i = 0; i < snapshots.size(); ++i) {
        ASSERT_TRUE(recoverSaveTransaction(snapshots[i].string())) << "step " << i;
        // The commit record is the dividing line. Snapshots 0 to 4 hold temporaries only and must
        // fall back to the old files; snapshot 5 has the record but no rename yet, and it and 6 to
        // 10 must be carried forward to the new ones.
        const bool committed = steps[i] != SaveStep::TemporaryWritten;
        EXPECT_EQ(folderContents(snapshots[i]), committed ? newGeneration : oldGeneration) << "step " << i;
        if (committed)
            EXPECT_EQ(listedFiles(snapshots[i]), entriesOf(newGeneration)) << "step " << i;
        else
            EXPECT_FALSE(fs::exists(snapshots[i] / worldManifestName)) << "step " << i;
    }
}

// A record read back from disk moves nothing unless every file it names is whole and inside the folder:
// otherwise the whole change is dropped and the folder stays as the occasion before left it.
TEST_F(SaveTransactionTest, RecoveryFinishesOnlyARecordOfWholeTemporaries)
{
    // The part shared by all rows but the last: two lines whose temporaries are whole, so a row's
    // outcome depends on what its extra line adds. The record names only temporaries; the target
    // is that name without its .tmp ending.
    const std::string good =
        recordLine("cycle.sav.tmp1.3", "new cycle") + recordLine("manifest.txt.tmp1.9", "tolvren manifest 1\n");
    // An empty factionsTemporary means that no such temporary is written; in a row that is
    // finished it also means that factions.sav is expected to be gone.
    struct Case
    {
        const char* what;
        std::string extraLine;
        std::string factionsTemporary;
        bool finished;
    };
    // The record promises 12 bytes for "new factions". The cut row has 7 on disk and the grown row
    // 21, so the size gives them away, while "new fictions" is also 12 long and only the checksum
    // tells. The escaping and absolute rows name a file that exists with exactly the recorded
    // text, so only its place can rule it out.
    const Case cases[] = {
        {"whole", recordLine("factions.sav.tmp1.4", "new factions"), "new factions", true},
        {"removal", "remove|factions.sav\n", "", true},
        {"cut", recordLine("factions.sav.tmp1.4", "new factions"), "new fac", false},
        {"grown", recordLine("factions.sav.tmp1.4", "new factions"), "new factions and more", false},
        {"changed", recordLine("factions.sav.tmp1.4", "new factions"), "new fictions", false},
        {"missing", recordLine("factions.sav.tmp1.4", "new factions"), "", false},
        {"old form", "factions.sav.tmp1.4\n", "new factions", false},
        {"escaping", recordLine("../outside.sav.tmp1.2", "stranger"), "", false},
        {"absolute", recordLine((temp.root() / "outside.sav.tmp1.2").string(), "stranger"), "", false},
        {"no file of a save", recordLine("notes.txt.tmp1.4", "x"), "", false},
        {"removal of no save", "remove|../outside.sav.tmp1.2\n", "", false},
        {"long line", recordLine(std::string(600, 'r') + ".sav.tmp1.4", "x"), "", false},
        {"too many lines", std::string(400, '\n') + recordLine("factions.sav.tmp1.4", "new factions"),
         "new factions", false},
        {"linked temporary", recordLine("factions.sav.tmp1.4", "new factions"), "", false},
        {"without the manifest", "", "", false},
    };
    for (const Case& c : cases) {
        // Recovery changes the folder, so every row starts again from the old generation.
        fs::remove_all(world);
        for (const auto& [name, text] : oldGeneration)
            writeTestFile(world / name, text);
        writeTestFile(temp.root() / "outside.sav.tmp1.2", "stranger");
        writeTestFile(temp.root() / "whole_factions", "new factions");
        // Setup is chosen by the row's name here and for the row without the manifest below, so
        // renaming either row means changing its comparison too. The link leads to the full
        // recorded text, which leaves its being a link as the only ground for refusal.
        if (std::string(c.what) == "linked temporary")
            fs::create_symlink(temp.root() / "whole_factions", world / "factions.sav.tmp1.4");
        writeTestFile(world / "cycle.sav.tmp1.3", "new cycle");
        writeTestFile(world / "manifest.txt.tmp1.9", "tolvren manifest 1\n");
        if (!c.factionsTemporary.empty())
            writeTestFile(world / "factions.sav.tmp1.4", c.factionsTemporary);
        const bool withoutManifest = std::string(c.what) == "without the manifest";
        writeTestFile(world / saveCommitRecordName,
                      withoutManifest ? recordLine("cycle.sav.tmp1.3", "new cycle") : good + c.extraLine);

        // True is expected for the refused rows as well: dropping a record and clearing its
        // temporaries counts as a successful recovery, not as an error.
        ASSERT_TRUE(recoverSaveTransaction(world.string())) << c.what;
        FolderContents expected = oldGeneration;
        if (c.finished) {
            expected["cycle.sav"] = "new cycle";
            if (c.factionsTemporary.empty())
                expected.erase("factions.sav");
            else
                expected["factions.sav"] = c.factionsTemporary;
        }
        EXPECT_EQ(folderContents(world), expected) << c.what;
        EXPECT_EQ(readTestFile(temp.root() / "outside.sav.tmp1.2"), "stranger") << c.what;
    }
}

TEST_F(SaveTransactionTest, RecoveryFinishesARecordWhoseRenamesWereHalfDone)
{
    // State after a kill between renames: cycle.sav and the manifest are in place and their
    // temporaries are gone, only the factions' rename is left. Recovery must accept a missing
    // temporary when the target already holds the recorded text, unlike the "missing" row above,
    // where factions.sav still has its old text.
    writeTestFile(world / "cycle.sav", "new cycle");
    writeTestFile(world / "factions.sav.tmp1.4", "new factions");
    writeTestFile(world / worldManifestName, "tolvren manifest 1\n");
    writeTestFile(world / saveCommitRecordName, recordLine("cycle.sav.tmp1.3", "new cycle") +
                                                    recordLine("factions.sav.tmp1.4", "new factions") +
                                                    recordLine("manifest.txt.tmp1.5", "tolvren manifest 1\n"));
    ASSERT_TRUE(recoverSaveTransaction(world.string()));
    FolderContents expected = oldGeneration;
    expected["cycle.sav"] = "new cycle";
    expected["factions.sav"] = "new factions";
    EXPECT_EQ(folderContents(world), expected);
}

TEST_F(SaveTransactionTest, ARecordLeftByAFailedRenameIsFinishedByTheNextOccasion)
{
    FolderContents middle = oldGeneration;
    middle["cycle.sav"] = "middle cycle";
    // A real listing is needed here, not just the header line, because the next occasion carries
    // over the entries of files it does not write.
    const std::string manifest = WorldManifest{entriesOf(middle)}.toText();
    writeTestFile(world / "cycle.sav.tmp7.1", "middle cycle");
    writeTestFile(world / "manifest.txt.tmp7.2", manifest);
    writeTestFile(world / saveCommitRecordName,
                  recordLine("cycle.sav.tmp7.1", "middle cycle") + recordLine("manifest.txt.tmp7.2", manifest));
    // The occasion never mentions cycle.sav. That "middle cycle" ends up both in the folder and in
    // the manifest shows that the earlier record was finished before the new change was built on
    // it.
    SaveTransaction occasion(world.string());
    occasion.write("factions.sav", "new factions");
    ASSERT_TRUE(occasion.commit());
    FolderContents expected = oldGeneration;
    expected["cycle.sav"] = "middle cycle";
    expected["factions.sav"] = "new factions";
    EXPECT_EQ(folderContents(world), expected);
    EXPECT_EQ(listedFiles(world), entriesOf(expected));
}

// A file whose text is the one an occasion of this run committed to it stays as it is: the occasions
// that leave it alone, killed at any step, still open to one whole generation with the file listed as
// it stands; and it is written again once its text, the file or the manifest says otherwise.
TEST_F(SaveTransactionTest, AFileFoundAsTheLastOccasionLeftItStaysUntilItsTextChanges)
{
    std::string damage;
    {
        SaveTransaction first(world.string());
        ASSERT_TRUE(first.writeUnlessUnchanged("factions.sav", "kept factions", damage));
        ASSERT_TRUE(first.commit());
    }
    FolderContents expected = oldGeneration;
    expected["factions.sav"] = "kept factions";

    std::vector<fs::path> snapshots;
    std::vector<std::string> written;
    SaveTransaction second(world.string());
    // Every step adds its file name, and the commit record's is taken off again since it is not a
    // world file. The copy is still made for that step, so there are five snapshots for four
    // names.
    second.onStep = [&](SaveStep step, const std::string& path) {
        written.push_back(fs::path(path).filename().string());
        fs::path copy = temp.root() / ("killed_" + std::to_string(snapshots.size()));
        fs::copy(world, copy, fs::copy_options::recursive);
        snapshots.push_back(copy);
        if (step == SaveStep::CommitRecordWritten)
            written.pop_back();
    };
    EXPECT_TRUE(second.writeUnlessUnchanged("factions.sav", "kept factions", damage));
    EXPECT_TRUE(second.write("cycle.sav", "new cycle"));
    ASSERT_TRUE(second.commit());
    EXPECT_TRUE(damage.empty());
    // The cycle's and the manifest's temporaries and renames: nothing of the factions.
    EXPECT_EQ(written, (std::vector<std::string>{"cycle.sav", "manifest.txt", "cycle.sav", "manifest.txt"}));
    FolderContents after = expected;
    after["cycle.sav"] = "new cycle";
    EXPECT_EQ(folderContents(world), after);
    EXPECT_EQ(listedFiles(world), entriesOf(after));
    for (std::size_t i = 0; i < snapshots.size(); ++i) {
        ASSERT_TRUE(recoverSaveTransaction(snapshots[i].string())) << "step " << i;
        const FolderContents recovered = folderContents(snapshots[i]);
        // Steps are not kept here, so either generation is accepted, but never a mixture; the
        // listing is compared when the new one came out.
        EXPECT_TRUE(recovered == expected || recovered == after) << "step " << i;
        if (recovered == after)
            EXPECT_EQ(listedFiles(snapshots[i]), entriesOf(after)) << "step " << i;
    }

    // What else may have put other bytes there since: a plain write, a removal, a changed text.
    const std::function<void(SaveTransaction&)> changes[] = {
        [](SaveTransaction& occasion) { occasion.write("factions.sav", "other factions"); },
        [](SaveTransaction& occasion) { occasion.remove("factions.sav"); },
        [&](SaveTransaction& occasion) { occasion.writeUnlessUnchanged("factions.sav", "new factions", damage); },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        SaveTransaction change(world.string());
        changes[i](change);
        ASSERT_TRUE(change.commit()) << "change " << i;
        SaveTransaction again(world.string());
        EXPECT_TRUE(again.writeUnlessUnchanged("factions.sav", "kept factions", damage)) << "change " << i;
        ASSERT_TRUE(again.commit()) << "change " << i;
        EXPECT_EQ(folderContents(world), after) << "change " << i;
        EXPECT_EQ(listedFiles(world), entriesOf(after)) << "change " << i;
    }
}

// A file that is missing, cut or grown since its last save, or a link now, is damage: it is named and
// the occasion changes nothing, the damaged file least of all.
TEST_F(SaveTransactionTest, AFileDamagedSinceItWasLeftIsNamedAndNotWrittenOver)
{
    // Each entry acts behind the occasions' back. "kept factions" has 13 bytes: the resize leaves
    // 4, the longer text has 22, and the link leads to the very same 13, so there only the kind of
    // file differs.
    const std::function<void(const fs::path&)> damages[] = {
        [](const fs::path& file) { fs::remove(file); },
        [](const fs::path& file) { fs::resize_file(file, 4); },
        [](const fs::path& file) { writeTestFile(file, "kept factions and more"); },
        [&](const fs::path& file) {
            writeTestFile(temp.root() / "elsewhere", "kept factions");
            fs::remove(file);
            fs::create_symlink(temp.root() / "elsewhere", file);
        },
    };
    for (std::size_t i = 0; i < std::size(damages); ++i) {
        // From the second round on this swaps the world for one without a manifest, although this
        // run has already committed the kept text to the same path; the first occasion must still
        // commit.
        fs::remove_all(world);
        for (const auto& [name, text] : oldGeneration)
            writeTestFile(world / name, text);
        std::string damage;
        {
            SaveTransaction first(world.string());
            first.writeUnlessUnchanged("factions.sav", "kept factions", damage);
            ASSERT_TRUE(first.commit()) << "damage " << i;
        }
        damages[i](world / "factions.sav");
        // The damaged state is the reference, not the old generation: nothing may be repaired or
        // overwritten.
        const FolderContents damaged = folderContents(world);
        const std::string manifest = readTestFile(world / worldManifestName);

        SaveTransaction occasion(world.string());
        EXPECT_FALSE(occasion.writeUnlessUnchanged("factions.sav", "kept factions", damage)) << "damage " << i;
        EXPECT_NE(damage.find("factions.sav"), std::string::npos) << "damage " << i << ": " << damage;
        occasion.write("cycle.sav", "new cycle");
        EXPECT_FALSE(occasion.commit()) << "damage " << i;
        EXPECT_EQ(folderContents(world), damaged) << "damage " << i;
        // Compared separately because folderContents leaves the manifest out.
        EXPECT_EQ(readTestFile(world / worldManifestName), manifest) << "damage " << i;
        damage.clear();
    }
}

} // namespace
