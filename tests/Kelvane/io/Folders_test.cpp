/*
 * Checks listing, removing, clearing and creating folders, along with existence checks and
 * absolute paths. The tests build small trees, call one operation and compare what is left, often
 * through listFiles, whose sorted result allows exact comparison. They also pin down how each
 * operation fails: lookups answer quietly, removeFile throws, clearDirectory logs and goes on, and
 * createDirectories ends the process.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "Kelvane/io/Files.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/log/LogCapture.h"

namespace fs = std::filesystem;

namespace {

class FoldersTest : public ::testing::Test
{
  protected:
    TempWorkFolder folder;
};

using Paths = std::vector<std::string>;

} // namespace

TEST_F(FoldersTest, ListFilesIsSortedByName)
{
    for (const char* name : {"b.json", "a.json", "C.json", "sub/x.json"})
        writeTestFile(fs::path("mods") / name, "{}");

    // Upper case sorts first because the order goes by character code, 'C' being 67 and 'a' 97.
    // The subfolder is listed as an entry, but its x.json is not.
    EXPECT_EQ(Kelvane::listFiles("mods"), (Paths{"mods/C.json", "mods/a.json", "mods/b.json", "mods/sub"}));
    EXPECT_EQ(Kelvane::listFiles("mods/"), (Paths{"mods/C.json", "mods/a.json", "mods/b.json", "mods/sub"}));
}

TEST_F(FoldersTest, ListFilesOfMissingFolderIsEmpty)
{
    writeTestFile("plain.txt", "");
    EXPECT_TRUE(Kelvane::listFiles("missing").empty());
    EXPECT_TRUE(Kelvane::listFiles("plain.txt").empty());
}

TEST_F(FoldersTest, RemoveFileRemovesFilesAndEmptyFolders)
{
    writeTestFile("save.txt", "x");
    writeTestFile("full/file.txt", "x");
    fs::create_directories("empty");

    EXPECT_NO_THROW(Kelvane::removeFile("missing"));
    Kelvane::removeFile("save.txt");
    Kelvane::removeFile("empty");
    // A folder with content is not removed along with what it holds; the caller gets an exception.
    // A missing path, by contrast, passes without one.
    EXPECT_THROW(Kelvane::removeFile("full"), fs::filesystem_error);

    // Shows that both save.txt and the empty folder are gone, and that paths carry the folder name
    // just as it was passed in.
    EXPECT_EQ(Kelvane::listFiles("."), Paths{"./full"});
}

TEST_F(FoldersTest, ClearDirectoryWithoutKeepNameRemovesTheFolder)
{
    writeTestFile("logs/settlements/3/settlements_3.log", "x");
    Kelvane::clearDirectory("logs/settlements", "", true);
    Kelvane::clearDirectory("missing", "", false);

    EXPECT_FALSE(fs::exists("logs/settlements"));
    EXPECT_TRUE(fs::exists("logs"));
}

TEST_F(FoldersTest, ClearDirectoryKeepsNameAndEmptiesSubfoldersWhenAsked)
{
    for (const char* file : {".gitkeep", "deaths.log", "3/.gitkeep", "3/settlements_3.log"})
        writeTestFile(fs::path("logs/settlements") / file, "x");

    // With the last argument true, subfolders are emptied by the same rule. Folder 3 has its own
    // .gitkeep, so it stays with that file alone.
    Kelvane::clearDirectory("logs/settlements", ".gitkeep", true);

    EXPECT_EQ(Kelvane::listFiles("logs/settlements"),
              (Paths{"logs/settlements/.gitkeep", "logs/settlements/3"}));
    EXPECT_EQ(Kelvane::listFiles("logs/settlements/3"), Paths{"logs/settlements/3/.gitkeep"});
}

TEST_F(FoldersTest, ClearDirectoryLogsFolderItCannotRemoveAndGoesOn)
{
    // The loose logs have names on both sides of "nested", so their absence below shows that one
    // failed removal does not end the clearing.
    for (const char* file : {".gitkeep", "a.log", "nested/b.log", "z.log"})
        writeTestFile(fs::path("logs/logs") / file, "x");
    LogCapture log;

    // With false, the subfolder is not emptied first. It still holds b.log, so it cannot be
    // removed and the failure goes to the log.
    Kelvane::clearDirectory("logs/logs", ".gitkeep", false);

    EXPECT_EQ(Kelvane::listFiles("logs/logs"), (Paths{"logs/logs/.gitkeep", "logs/logs/nested"}));
    EXPECT_TRUE(fs::exists("logs/logs/nested/b.log"));
    EXPECT_NE(log.text().find("[error] Unable to delete nested, reason: "), std::string::npos);
}

TEST_F(FoldersTest, ClearDirectoryRemovesLinksWithoutFollowingThem)
{
    writeTestFile("outside/precious.txt", "x");
    fs::create_directories("logs/settlements");
    // The target is absolute because a relative one would be looked up from logs/settlements,
    // where there is no such folder.
    fs::create_directory_symlink(fs::absolute("outside"), "logs/settlements/link");

    Kelvane::clearDirectory("logs/settlements", ".gitkeep", true);

    // Uses symlink_status to ask about the link itself. A plain exists follows links and would
    // also say false for a link left behind with its target deleted.
    EXPECT_FALSE(fs::exists(fs::symlink_status("logs/settlements/link")));
    EXPECT_TRUE(fs::exists("outside/precious.txt"));
}

TEST_F(FoldersTest, FileExistsForFilesAndFolders)
{
    writeTestFile("data/file.json", "{}");
    EXPECT_TRUE(Kelvane::fileExists("data"));
    EXPECT_TRUE(Kelvane::fileExists("data/file.json"));
    EXPECT_FALSE(Kelvane::fileExists("data/missing.json"));
    // A path that goes on below a plain file counts as absent, not as an error.
    EXPECT_FALSE(Kelvane::fileExists("data/file.json/below"));
}

TEST_F(FoldersTest, PathsThatCannotBeLookedAtAreAbsentWithoutAnError)
{
    fs::create_symlink("loop_b", "loop_a");
    fs::create_symlink("loop_a", "loop_b");
    // The three paths fail in different ways: a name too long, a whole path too long and a link
    // loop. The throwing form of std::filesystem::exists would raise an error for such paths.
    for (const std::string& path : {std::string(300, 'n'), "data/" + std::string(5000, 'n'), std::string("loop_a/x")}) {
        EXPECT_FALSE(Kelvane::fileExists(path)) << path.substr(0, 20);
        EXPECT_TRUE(Kelvane::listFiles(path).empty()) << path.substr(0, 20);
        EXPECT_NO_THROW(Kelvane::clearDirectory(path, "keep", true)) << path.substr(0, 20);
    }
}

TEST_F(FoldersTest, CreateDirectoriesMakesMissingParents)
{
    Kelvane::createDirectories("saves/World/entities");
    // Repeated on purpose: since failure is fatal here, an existing folder must count as success.
    Kelvane::createDirectories("saves/World/entities");
    EXPECT_TRUE(fs::is_directory("saves/World/entities"));
}

TEST_F(FoldersTest, CreateDirectoriesFailureIsFatal)
{
    writeTestFile("blocker", "a file where a folder should be");
    // The exit code is 2, as with fatalError, and the death test keeps that exit in a child
    // process.
    EXPECT_EXIT(Kelvane::createDirectories("blocker/sub"), testing::ExitedWithCode(2),
                "Unable to create directory blocker/sub, reason: ");
}

TEST_F(FoldersTest, AbsolutePath)
{
    EXPECT_EQ(Kelvane::absolutePath(""), "");
    // The expected path is built from the current folder, which differs from run to run.
    EXPECT_EQ(Kelvane::absolutePath("data/mods"), (fs::current_path() / "data/mods").string());
}
