/*
 * Checks where the per-user paths lead and what prepareUserFolders does at a start: it creates
 * folders, empties log folders and moves legacy files. The fixture points XDG_DATA_HOME into a
 * temporary folder, and SDL derives the user folder from that variable. Log folders and legacy
 * files are relative to the working folder instead, so both places lie within the same temporary
 * folder.
 */
#include "Kelvane/io/UserFolders.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "Kelvane/io/Files.h"
#include "Kelvane/io/TempWorkFolder.h"

namespace fs = std::filesystem;

namespace {

// Restores an environment variable when the test ends.
class ScopedEnv
{
  public:
    ScopedEnv(const char* name, const std::string& value) : name(name)
    {
        // The pointer from getenv may not survive the setenv below, so the old value is copied
        // first.
        if (const char* old = std::getenv(name))
            previous = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        // A variable that was not set before is removed again, which is not the same as leaving it
        // empty.
        if (previous)
            ::setenv(name, previous->c_str(), 1);
        else
            ::unsetenv(name);
    }

  private:
    // Only the pointer is kept, so the name has to outlive the object, as a literal does.
    const char* name;
    std::optional<std::string> previous;
};

class UserFoldersTest : public ::testing::Test
{
  protected:
    std::string userFolder()
    {
        // SDL creates this folder if needed and returns its path with a separator at the end, in
        // memory that SDL_free has to release. The two names have to match those used by the
        // tested code, or the expected paths differ.
        char* path = SDL_GetPrefPath("Fenwright", "Tolvren2");
        std::string result = path ? path : "";
        SDL_free(path);
        return result;
    }

    TempWorkFolder folder;
    // Declared after the folder, whose path it needs; it is also destroyed first, so the variable
    // is restored before the folder goes.
    ScopedEnv dataHome{"XDG_DATA_HOME", (folder.root() / "xdg").string()};
};

using Paths = std::vector<std::string>;

} // namespace

TEST_F(UserFoldersTest, PathsLieInTheUserFolder)
{
    const std::string user = userFolder();
    ASSERT_EQ(user.rfind((folder.root() / "xdg").string(), 0), 0u) << user;
    // The relative names are appended directly, so the separator has to be there.
    ASSERT_EQ(user.back(), '/');

    struct Case
    {
        std::function<std::string()> path;
        std::string relative;
    };
    const Case cases[] = {
        {getSavesFolderPath, "saves"},
        {[] { return getUserSavePath("My World"); }, "saves/My World"},
        {getBackupsFolderPath, "backups"},
        {[] { return getUserBackupPath("My World_2"); }, "backups/My World_2"},
        {getUserSettingsPath, "data/user_settings.json"},
        {getKeymapPath, "data/keymap.json"},
        {getTutorialValuesPath, "data/tutorial_values.json"},
        {getCemeteryPath, "cemetery"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.path(), user + c.relative);
}

TEST_F(UserFoldersTest, MissingUserFolderIsFatal)
{
    // The block runs in a child process, so neither the exit nor the removed variables affect this
    // one. HOME has to go too, because SDL falls back to it.
    EXPECT_EXIT(
        {
            ::unsetenv("XDG_DATA_HOME");
            ::unsetenv("HOME");
            getSavesFolderPath();
        },
        testing::ExitedWithCode(2), "Unable to find the per-user folder");
}

TEST_F(UserFoldersTest, FirstStartCreatesUserAndLogFolders)
{
    prepareUserFolders();

    const std::string user = userFolder();
    EXPECT_TRUE(fs::is_directory(user + "data"));
    EXPECT_TRUE(fs::is_directory(user + "cemetery"));
    EXPECT_FALSE(fs::exists(user + "saves"));
    EXPECT_FALSE(fs::exists(user + "backups"));
    EXPECT_TRUE(fs::is_directory("logs/logs"));
    EXPECT_FALSE(fs::exists("logs/settlements"));
}

TEST_F(UserFoldersTest, EmptiesLogFoldersKeepingGitkeep)
{
    for (const char* file :
         {"logs/.gitkeep", "logs/logs/.gitkeep", "logs/logs/entity_1_2.log", "logs/logs/sub/x.log",
          "logs/settlements/.gitkeep", "logs/settlements/deaths.log", "logs/settlements/3/.gitkeep",
          "logs/settlements/3/settlements_3.log"})
        writeTestFile(file, "x");

    prepareUserFolders();

    // Files directly in logs/logs go, but its subfolder is left alone with x.log inside. Under
    // logs/settlements the emptying reaches one level further, so settlements_3.log is gone from
    // folder 3. Each .gitkeep stays.
    EXPECT_EQ(Kelvane::listFiles("logs/logs"), (Paths{"logs/logs/.gitkeep", "logs/logs/sub"}));
    EXPECT_TRUE(fs::exists("logs/logs/sub/x.log"));
    EXPECT_EQ(Kelvane::listFiles("logs/settlements"),
              (Paths{"logs/settlements/.gitkeep", "logs/settlements/3"}));
    EXPECT_EQ(Kelvane::listFiles("logs/settlements/3"), Paths{"logs/settlements/3/.gitkeep"});
}

TEST_F(UserFoldersTest, MovesLegacyFilesWithoutReplacingUserFiles)
{
    struct Case
    {
        const char* legacy;
        std::function<std::string()> target;
        bool targetExists;
    };
    const Case cases[] = {
        {"data/user.settings.json", getUserSettingsPath, false},
        {"data/user.settings.json", getUserSettingsPath, true},
        {"data/tutorial_values.json", getTutorialValuesPath, false},
        {"data/tutorial_values.json", getTutorialValuesPath, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.legacy) + (c.targetExists ? " over a user file" : ""));
        // Both places are cleared, so a case meets only the files it writes itself.
        fs::remove_all("data");
        fs::remove_all(folder.root() / "xdg");
        writeTestFile(c.legacy, "legacy");
        if (c.targetExists)
            writeTestFile(c.target(), "current");

        prepareUserFolders();
        // A second start must change nothing, also where the legacy file is still there beside the
        // user's own.
        prepareUserFolders();

        EXPECT_EQ(readTestFile(c.target()), c.targetExists ? "current" : "legacy");
        // A moved legacy file is gone, while one that met an existing user file stays where it
        // was.
        EXPECT_EQ(fs::exists(c.legacy), c.targetExists);
    }
}
