/*
 * Checks whole-file reading and writing, line reading, read-only opening, temporary names and the
 * cutting of file stems. Writing is tested in two forms: one puts the content in place at once,
 * the other leaves it in a temporary that the caller moves over the target with renameFile.
 * Failure tests look at the return value, the output argument, the log and the disk, since a
 * failed write must leave the target as it was.
 */
#include "Kelvane/io/Files.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/log/LogCapture.h"

namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test
{
  protected:
    TempWorkFolder folder;
};

} // namespace

TEST_F(FilesTest, ReadFileReturnsEveryByte)
{
    // The length is given because the text contains a zero byte, at which a plain C string would
    // end. It counts 4 + 2 + 3 + 1 + 4 + 1 = 15 bytes.
    const std::string bytes("line\r\nnul\0byte\xff", 15);
    writeTestFile("shader.frag", bytes);

    std::string text = "old";
    EXPECT_TRUE(Kelvane::readFile("shader.frag", text));
    EXPECT_EQ(text, bytes);
}

TEST_F(FilesTest, ReadFileFailsOnWhatIsNotAReadableFile)
{
    fs::create_directories("folder");
    // A folder is worth its own case: on Linux it can be opened for reading, and only the read
    // itself fails.
    for (const char* path : {"missing.vert", "folder"}) {
        SCOPED_TRACE(path);
        std::string text = "old";
        EXPECT_FALSE(Kelvane::readFile(path, text));
        EXPECT_EQ(text, "");
    }
}

TEST_F(FilesTest, WriteFileCreatesAndReplacesLeavingNoTemporaryFile)
{
    fs::create_directories("data");
    ASSERT_TRUE(Kelvane::writeFile("first", "data/keymap.json"));
    ASSERT_TRUE(Kelvane::writeFile("second\n", "data/keymap.json"));

    EXPECT_EQ(readTestFile("data/keymap.json"), "second\n");
    // The listing must match exactly, so a temporary left by either write would show up here.
    EXPECT_EQ(Kelvane::listFiles("data"), std::vector<std::string>{"data/keymap.json"});
}

TEST_F(FilesTest, WriteFileReportsFailureAndKeepsTheTarget)
{
    // A folder with the target's name blocks the write, since a file cannot be renamed over a
    // folder.
    fs::create_directories("data/occupied.json");
    LogCapture log;

    EXPECT_FALSE(Kelvane::writeFile("text", "no_folder/settings.json"));
    EXPECT_FALSE(Kelvane::writeFile("text", "data/occupied.json"));

    EXPECT_TRUE(fs::is_directory("data/occupied.json"));
    EXPECT_EQ(Kelvane::listFiles("data"), std::vector<std::string>{"data/occupied.json"});
    EXPECT_FALSE(fs::exists("no_folder"));
    EXPECT_NE(log.text().find("[error] Unable to write file no_folder/settings.json, reason: "),
              std::string::npos);
    EXPECT_NE(log.text().find("Unable to write file data/occupied.json, reason: "), std::string::npos);
}

TEST_F(FilesTest, AKeptTemporaryLeavesTheTargetUntilRenamed)
{
    fs::create_directories("world");
    writeTestFile("world/cycle.sav", "old");
    std::string temporary;
    ASSERT_TRUE(Kelvane::writeFile("new", "world/cycle.sav", temporary));

    EXPECT_EQ(readTestFile("world/cycle.sav"), "old");
    EXPECT_EQ(readTestFile(temporary), "new");
    EXPECT_TRUE(Kelvane::isTemporaryFileName(fs::path(temporary).filename().string()));
    ASSERT_TRUE(Kelvane::renameFile(temporary, "world/cycle.sav"));
    EXPECT_EQ(Kelvane::listFiles("world"), std::vector<std::string>{"world/cycle.sav"});
    EXPECT_EQ(readTestFile("world/cycle.sav"), "new");

    LogCapture log;
    // The variable still holds the name from the earlier write. It must come back empty, or the
    // caller could go on to rename a file that this call never made.
    EXPECT_FALSE(Kelvane::writeFile("new", "no_folder/cycle.sav", temporary));
    EXPECT_TRUE(temporary.empty());
    EXPECT_NE(log.text().find("Unable to write file no_folder/cycle.sav, reason: "), std::string::npos);
}

TEST_F(FilesTest, OnlyWriteFilesOwnTemporaryNamesCountAsTemporaries)
{
    // An accepted name has something before ".tmp", then digits, a dot and more digits up to the
    // end. The rejected names below each break one part of that: ".tmp1.2" has nothing in front,
    // "x.tmp1." lacks the last number and "x.tmp1.2b" has a letter after it.
    for (const char* name : {"cycle.sav.tmp12.0", "a.tmp1.22"})
        EXPECT_TRUE(Kelvane::isTemporaryFileName(name)) << name;
    for (const char* name : {"cycle.sav", ".tmp1.2", "x.tmp", "x.tmp1", "x.tmp1.", "x.tmpa.1", "x.tmp1.2b"})
        EXPECT_FALSE(Kelvane::isTemporaryFileName(name)) << name;
}

TEST_F(FilesTest, ReadLinesEndsEachLineWithOneLineFeed)
{
    struct Case
    {
        std::string content;
        std::string expected;
    };
    // A missing final line feed is added, while blank lines are kept: "\r\n\n" is two empty lines
    // and gives two line feeds.
    const Case cases[] = {
        {"first\r\nsecond\r\n", "first\nsecond\n"},
        {"first\nsecond", "first\nsecond\n"},
        {"\r\n\n", "\n\n"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        writeTestFile("names.txt", c.content);
        EXPECT_EQ(Kelvane::readLines("names.txt"), c.expected);
    }
    EXPECT_EQ(Kelvane::readLines("missing.txt"), "");
}

TEST_F(FilesTest, ReadersWorkOnReadOnlyFiles)
{
    writeTestFile("names.txt", "Ala\n");
    fs::permissions("names.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    std::string text;
    EXPECT_EQ(Kelvane::readLines("names.txt"), "Ala\n");
    EXPECT_TRUE(Kelvane::readFile("names.txt", text));
}

TEST_F(FilesTest, OpenInputFileNeverOpensForWriting)
{
    writeTestFile("names.txt", "abc");

    std::ifstream stream;
    Kelvane::openInputFile("names.txt", stream, std::ios_base::out);
    ASSERT_TRUE(stream.is_open());
    // An ifstream has no writing methods of its own, so the test goes to its buffer, which would
    // accept the bytes if the file had been opened for output. The close that follows would push
    // them to disk before the content is checked.
    stream.rdbuf()->sputn("XYZ", 3);
    stream.close();

    std::ifstream missing;
    // Truncating for output would normally create a missing file, so this also shows that the
    // caller's flags cannot bring one into being.
    Kelvane::openInputFile("new.txt", missing, std::ios_base::out | std::ios_base::trunc);

    EXPECT_EQ(readTestFile("names.txt"), "abc");
    EXPECT_FALSE(missing.is_open());
    EXPECT_FALSE(fs::exists("new.txt"));
}

TEST(FileStem, CutsTheNameBeforeItsLastDot)
{
    struct Case
    {
        const char* path;
        const char* stem;
    };
    // Both kinds of slash and a drive colon end the folder part, so "C:save.txt" gives "save".
    // Just the last dot of the name counts, and the dot in "saves.d/world" belongs to the folder.
    const Case cases[] = {
        {"data/mods/core.tar.gz", "core.tar"},
        {"logs/.gitkeep", ""},
        {"readme", "readme"},
        {"mods\\core\\assets.json", "assets"},
        {"C:save.txt", "save"},
        {"saves.d/world", "world"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Kelvane::fileStem(c.path), c.stem) << c.path;
}
