/*
 * Checks two functions that hold a name within a base folder: confinedPath joins the two or
 * returns nullopt, and removeConfinedFolder deletes the folder so named. The path tests compare
 * text and create no files, while the removal test works on real folders in a temporary working
 * folder.
 */
#include "Kelvane/io/SafePath.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/log/LogCapture.h"

namespace fs = std::filesystem;

TEST(ConfinedPath, JoinsNamesThatStayInsideTheBase)
{
    struct Case
    {
        std::string base;
        std::string name;
        std::string expected;
    };
    // Backslashes count as separators, and empty and "." parts are dropped, so "./a//b/" becomes
    // "mods/a/b". Only a part that is exactly ".." climbs; "a..b" and "..." are ordinary names.
    const Case cases[] = {
        {"saves", "World 1", "saves/World 1"},
        {"saves/", "a/b.json", "saves/a/b.json"},
        {"data/mods", "core\\textures\\a.png", "data/mods/core/textures/a.png"},
        {"mods", "./a//b/", "mods/a/b"},
        {"mods", "a..b/...", "mods/a..b/..."},
        {"", "names.txt", "names.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Kelvane::confinedPath(c.base, c.name), c.expected) << c.base << " + " << c.name;
}

TEST(ConfinedPath, RefusesNamesThatCouldLeaveTheBase)
{
    // A ".." part is refused even where the path would stay inside, as in "a/../b". Names with
    // nothing left after clean-up, such as "./", would mean the base itself. The length given for
    // the last entry keeps its zero byte, where a C string would end.
    const std::string refused[] = {
        "",
        "/etc/passwd",
        "\\\\server\\share",
        "C:/Windows",
        "c:notes",
        "..",
        "../x",
        "a/../b",
        "a\\..\\b",
        "a/..",
        "a/./../b",
        ".",
        "./",
        "//",
        "\\",
        std::string("a\0b", 3),
    };
    for (const std::string& name : refused)
        EXPECT_EQ(Kelvane::confinedPath("saves", name), std::nullopt) << name;
}

TEST(RemoveConfinedFolder, RemovesOnlyFoldersInsideTheBase)
{
    TempWorkFolder folder;
    for (const char* file : {"saves/World/entities.txt", "saves/Other/entities.txt", "outside/keep.txt"})
        writeTestFile(file, "x");
    LogCapture log;

    EXPECT_TRUE(Kelvane::removeConfinedFolder("saves", "World"));
    // A folder that is not there counts as removed.
    EXPECT_TRUE(Kelvane::removeConfinedFolder("saves", "Missing"));
    // An empty name or "." would stand for the base and take every save with it.
    for (const char* name : {"", "../outside", ".", "/tmp"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Kelvane::removeConfinedFolder("saves", name));
    }

    EXPECT_FALSE(fs::exists("saves/World"));
    EXPECT_TRUE(fs::exists("saves/Other/entities.txt"));
    EXPECT_TRUE(fs::exists("outside/keep.txt"));
    EXPECT_NE(log.text().find("Refusing to delete \"../outside\" inside saves"), std::string::npos);
}
