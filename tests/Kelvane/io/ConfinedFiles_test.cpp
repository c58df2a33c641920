/*
 * Checks reading, listing, writing, renaming, syncing, removing and folder making below a given
 * folder, where a path that leads through a symbolic link must be turned down. The fixture builds
 * the same small tree for each test that uses it, with ordinary files, links, a link loop, a pipe
 * and a folder beside it that stands for the outside. Tests compare the returned status, then look
 * at the disk directly to see that the outside is unchanged. The last test stands apart from the
 * tree and checks that contentChecksum gives different sums for many near-identical texts.
 */
#include "Kelvane/io/ConfinedFiles.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Kelvane/io/Files.h"
#include "Kelvane/io/TempWorkFolder.h"

namespace fs = std::filesystem;

using Kelvane::ConfinedStatus;

namespace {

// A world-like folder with every kind of entry a reader may meet, and a folder outside it that only
// a link could reach.
class ConfinedFilesTest : public ::testing::Test
{
  protected:
    ConfinedFilesTest()
    {
        writeTestFile("world/cycle.sav", "1|2");
        writeTestFile("world/regions/region_4.sav", "NAME:");
        writeTestFile("outside/secret.sav", "outside");
        fs::create_directories("world/empty");
        // The target is made absolute because a relative one is resolved from the link's own
        // folder. Written as "outside/secret.sav" it would mean world/outside/secret.sav, and the
        // link would dangle instead of reaching the file outside.
        fs::create_symlink(fs::absolute("outside/secret.sav"), "world/linked.sav");
        // This target resolves to world/cycle.sav, so the link never leaves the folder. It is
        // there to show that a link is turned down for being a link, wherever it leads.
        fs::create_symlink("cycle.sav", "world/inner_link.sav");
        fs::create_symlink(fs::absolute("outside"), "world/linked_folder");
        // A link may be created before its target exists, so the two can point at each other.
        // Following either one would never arrive at a file.
        fs::create_symlink("loop_b", "world/loop_a");
        fs::create_symlink("loop_a", "world/loop_b");
        ::mkfifo("world/pipe.sav", 0600);
    }

    // As a member it is constructed before the constructor's body runs, so it is already in place
    // when the relative paths there are used.
    TempWorkFolder folder;
};

} // namespace

TEST_F(ConfinedFilesTest, ReadsOnlyFilesReachedWithoutALink)
{
    struct Case
    {
        std::string name;
        ConfinedStatus status;
    };
    // The long names pass common Linux limits of 255 bytes for one name and 4096 for a path: 300
    // letters are too many for a name, and the name of slashes is 2100 + 9 + 2100 = 4209
    // characters, although without the repeated slashes it would be short. Where a link comes
    // before the last part, as in "loop_a/x.sav", the answer is Link and not Missing.
    const Case cases[] = {
        {"cycle.sav", ConfinedStatus::Done},
        {"regions/region_4.sav", ConfinedStatus::Done},
        {"./regions//region_4.sav", ConfinedStatus::Done},
        {"missing.sav", ConfinedStatus::Missing},
        {"missing/region_4.sav", ConfinedStatus::Missing},
        {"linked.sav", ConfinedStatus::Link},
        {"inner_link.sav", ConfinedStatus::Link},
        {"linked_folder/secret.sav", ConfinedStatus::Link},
        {"loop_a", ConfinedStatus::Link},
        {"loop_a/x.sav", ConfinedStatus::Link},
        {"cycle.sav/x", ConfinedStatus::WrongKind},
        {"empty", ConfinedStatus::WrongKind},
        {"pipe.sav", ConfinedStatus::WrongKind},
        {"../outside/secret.sav", ConfinedStatus::Refused},
        {fs::absolute("outside/secret.sav").string(), ConfinedStatus::Refused},
        {"", ConfinedStatus::Refused},
        {std::string(300, 'a'), ConfinedStatus::Refused},
        {"regions/" + std::string(5000, 'b'), ConfinedStatus::Refused},
        {std::string(2100, '/') + "cycle.sav" + std::string(2100, '/'), ConfinedStatus::Refused},
    };
    for (const Case& c : cases) {
        // Filled beforehand so that the emptiness check below proves a failed read clears the
        // caller's text.
        std::string text = "left over";
        // The limit of 1000 bytes is far above the size of the files here, so TooLarge cannot hide
        // the status a case is meant to show.
        const Kelvane::ConfinedResult read = Kelvane::readConfinedFile("world", c.name, text, 1000);
        // Only the first 60 characters go into the message, as some names run to thousands.
        EXPECT_EQ(read.status, c.status) << c.name.substr(0, 60) << ": " << read.reason;
        if (c.status != ConfinedStatus::Done) {
            EXPECT_TRUE(text.empty()) << c.name.substr(0, 60);
            EXPECT_NE(read.reason.find("world"), std::string::npos) << read.reason;
        }
    }
    std::string text;
    ASSERT_TRUE(Kelvane::readConfinedFile("world", "regions/region_4.sav", text, 1000));
    EXPECT_EQ(text, "NAME:");
    // "NAME:" is five bytes, so a limit of 1000 lets it through and a limit of 4 does not. The
    // file is reported as too large, not cut to four bytes.
    EXPECT_EQ(Kelvane::readConfinedFile("world", "regions/region_4.sav", text, 4).status, ConfinedStatus::TooLarge);
    EXPECT_EQ(Kelvane::readConfinedFile("no_such_world", "cycle.sav", text, 4).status, ConfinedStatus::Missing);

    // Told without reading: the same answers.
    for (const Case& c : cases)
        EXPECT_EQ(Kelvane::confinedFileStatus("world", c.name).status, c.status) << c.name.substr(0, 60);
}

TEST_F(ConfinedFilesTest, ListsEntriesSortedWithTheirKinds)
{
    std::vector<Kelvane::ConfinedEntry> entries;
    ASSERT_TRUE(Kelvane::listConfinedFolder("world", "", entries));
    std::vector<std::pair<std::string, Kelvane::ConfinedEntry::Kind>> seen;
    for (const auto& entry : entries)
        seen.emplace_back(entry.name, entry.kind);
    using Kind = Kelvane::ConfinedEntry::Kind;
    // The order goes by character code: '.' comes before '_', which puts linked.sav ahead of
    // linked_folder. Links are listed as links even when they lead to a folder or round in a loop,
    // and region_4.sav is absent because the listing does not descend.
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, Kind>>{{"cycle.sav", Kind::File},
                                                                {"empty", Kind::Folder},
                                                                {"inner_link.sav", Kind::Link},
                                                                {"linked.sav", Kind::Link},
                                                                {"linked_folder", Kind::Link},
                                                                {"loop_a", Kind::Link},
                                                                {"loop_b", Kind::Link},
                                                                {"pipe.sav", Kind::Other},
                                                                {"regions", Kind::Folder}}));
    // The vector still holds the nine entries of the listing above, so finding it empty afterwards
    // shows that a failed listing clears it.
    EXPECT_EQ(Kelvane::listConfinedFolder("world", "linked_folder", entries).status, ConfinedStatus::Link);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(Kelvane::listConfinedFolder("world", "cycle.sav", entries).status, ConfinedStatus::WrongKind);
}

TEST_F(ConfinedFilesTest, WritesNothingOutsideTheFolder)
{
    const std::map<std::string, std::string> outsideBefore = {{"outside/secret.sav", "outside"}};
    struct Case
    {
        std::string name;
        ConfinedStatus status;
    };
    // A name of 250 characters would itself fit a limit of 255, but the shortest suffix
    // isTemporaryFileName accepts, such as ".tmp1.2", adds seven and makes 257. The name is
    // refused here even though the target alone would fit.
    const Case cases[] = {
        {"regions/region_5.sav", ConfinedStatus::Done},
        {"linked_folder/secret.sav", ConfinedStatus::Link},
        {"linked_folder/new.sav", ConfinedStatus::Link},
        {"loop_a/new.sav", ConfinedStatus::Link},
        {"../outside/secret.sav", ConfinedStatus::Refused},
        {"missing/new.sav", ConfinedStatus::Missing},
        {"empty", ConfinedStatus::WrongKind},
        {std::string(250, 'c'), ConfinedStatus::Refused},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Kelvane::writeConfinedFile("world", c.name, "new").status, c.status) << c.name.substr(0, 60);
    EXPECT_EQ(readTestFile("world/regions/region_5.sav"), "new");
    EXPECT_EQ(readTestFile("outside/secret.sav"), "outside");
    // Counts the entries outside: a single one means new.sav was not created through
    // linked_folder. The content check above could not show that.
    EXPECT_EQ(std::distance(fs::directory_iterator("outside"), fs::directory_iterator()), 1);

    // A link in a file's place is replaced by the file; what it pointed at is left alone.
    ASSERT_TRUE(Kelvane::writeConfinedFile("world", "linked.sav", "mine"));
    // Reading the file back would also give "mine" had the write gone through the link, so the
    // path itself must be shown to be a link no longer.
    EXPECT_FALSE(fs::is_symlink("world/linked.sav"));
    EXPECT_EQ(readTestFile("world/linked.sav"), "mine");
    EXPECT_EQ(readTestFile("outside/secret.sav"), "outside");

    // No temporary is left beside any target, written or refused.
    for (const auto& entry : fs::recursive_directory_iterator("world"))
        EXPECT_FALSE(Kelvane::isTemporaryFileName(entry.path().filename().string())) << entry.path();
}

TEST_F(ConfinedFilesTest, TemporariesAreRenamedAndRemovedInsideTheFolder)
{
    std::string temporary;
    // The path is given untidily on purpose. The returned name starts with plain "regions/" and is
    // relative to the folder, so it can be passed straight to renameConfined.
    ASSERT_TRUE(Kelvane::writeConfinedTemporary("world", ".//regions/region_4.sav", "fresh", temporary));
    EXPECT_TRUE(temporary.starts_with("regions/region_4.sav.tmp")) << temporary;
    EXPECT_TRUE(Kelvane::isTemporaryFileName(fs::path(temporary).filename().string()));
    // Until the rename, the new content exists only under the temporary name and readers of the
    // target still get the old text.
    EXPECT_EQ(readTestFile("world/regions/region_4.sav"), "NAME:");
    ASSERT_TRUE(Kelvane::renameConfined("world", temporary, "regions/region_4.sav"));
    EXPECT_EQ(readTestFile("world/regions/region_4.sav"), "fresh");
    // The first rename used up the temporary, so repeating it finds no source.
    EXPECT_EQ(Kelvane::renameConfined("world", temporary, "regions/region_4.sav").status, ConfinedStatus::Missing);
    EXPECT_EQ(Kelvane::renameConfined("world", "cycle.sav", "linked_folder/x").status, ConfinedStatus::Link);
    EXPECT_TRUE(Kelvane::syncConfinedFolder("world", "regions"));
    EXPECT_EQ(Kelvane::syncConfinedFolder("world", "linked_folder").status, ConfinedStatus::Link);

    // A removed link goes, not what it points at.
    EXPECT_TRUE(Kelvane::removeConfinedFile("world", "linked.sav"));
    EXPECT_TRUE(fs::exists("outside/secret.sav"));
    // Unlike the call above, the link is now in the middle of the path. A link as the last part is
    // removed itself, while one on the way stops the removal.
    EXPECT_EQ(Kelvane::removeConfinedFile("world", "linked_folder/secret.sav").status, ConfinedStatus::Link);
    EXPECT_TRUE(fs::exists("outside/secret.sav"));
    EXPECT_EQ(Kelvane::removeConfinedFile("world", "linked.sav").status, ConfinedStatus::Missing);
    EXPECT_EQ(Kelvane::removeConfinedFile("world", "empty").status, ConfinedStatus::WrongKind);
}

TEST_F(ConfinedFilesTest, MakesFoldersButNotThroughALink)
{
    EXPECT_TRUE(Kelvane::makeConfinedFolder("world", "a/b/c"));
    EXPECT_TRUE(fs::is_directory("world/a/b/c"));
    // Asking for a folder that already exists succeeds, so callers need not check first.
    EXPECT_TRUE(Kelvane::makeConfinedFolder("world", "a/b"));
    EXPECT_EQ(Kelvane::makeConfinedFolder("world", "linked_folder/d").status, ConfinedStatus::Link);
    EXPECT_FALSE(fs::exists("outside/d"));
    EXPECT_EQ(Kelvane::makeConfinedFolder("world", "cycle.sav/d").status, ConfinedStatus::WrongKind);
    EXPECT_EQ(Kelvane::makeConfinedFolder("world", "../d").status, ConfinedStatus::Refused);
}

TEST(ContentChecksum, TellsApartEveryByteChangedAndEveryLength)
{
    std::string text;
    // With 97 bytes the length is no multiple of 2, 4, 8 or 16, so a sum that works in blocks of
    // such a size would meet an incomplete last block.
    for (int i = 0; i < 97; ++i)
        text += static_cast<char>('a' + i % 26);
    // Holds each sum seen so far, and insert reports false for a repeat. Each new sum is thereby
    // compared with all earlier ones, 1 + 194 + 97 + 39 = 331 in total, not just with that of the
    // unchanged text.
    std::set<std::uint64_t> sums{Kelvane::contentChecksum(text)};
    for (std::size_t at = 0; at < text.size(); ++at)
        for (char flip : {'\x01', '\x80'}) {
            // Flips the lowest or the highest bit of one byte, starting from a fresh copy so that
            // changes do not add up.
            std::string changed = text;
            changed[at] = static_cast<char>(changed[at] ^ flip);
            EXPECT_TRUE(sums.insert(Kelvane::contentChecksum(changed)).second) << "byte " << at;
        }
    // Cut short, or grown by bytes of nothing, at every length.
    for (std::size_t length = 0; length < text.size(); ++length)
        EXPECT_TRUE(sums.insert(Kelvane::contentChecksum(text.substr(0, length))).second) << length;
    // Zero bytes are the hard case for growth: a sum that pads its last block with zeros and
    // leaves out the length would not notice them.
    for (std::size_t extra = 1; extra < 40; ++extra)
        EXPECT_TRUE(sums.insert(Kelvane::contentChecksum(text + std::string(extra, '\0'))).second) << extra;
    EXPECT_EQ(Kelvane::contentChecksum(text), Kelvane::contentChecksum(std::string(text)));
}
