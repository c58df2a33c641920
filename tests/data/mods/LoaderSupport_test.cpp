/*
 * Checks the helpers that the mod loaders share: which names and paths count as inside a mod, how
 * a file is parsed and written back, and how JSON is laid out and counted. The tests that touch
 * files make a TempWorkFolder first, because their paths are relative to the working folder. A
 * refusal shows in the return value, and where its wording matters a LogCapture made before the
 * call holds the line.
 */
#include "data/mods/LoaderSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/log/LogCapture.h"

using nlohmann::json;
using testing::HasSubstr;

TEST(LoaderSupport, ModNamesAreSingleFolderNames)
{
    // Spaces, digits and inner dots are allowed, but a name that is just "." or ".." is not, nor
    // one with either kind of slash or a line break.
    const std::pair<const char*, bool> cases[] = {
        {"core_2", true}, {"My Mod", true}, {"4242", true},  {"mod.v2", true},
        {"", false},      {".", false},     {"..", false},   {"../x", false},
        {"a/b", false},   {"a\\b", false},  {"/etc", false}, {"x\ny", false},
    };
    for (const auto& [name, valid] : cases)
        EXPECT_EQ(isValidModName(name), valid) << name;
}

TEST(LoaderSupport, OnlyFilesInsideLocalModsAreWrittenBack)
{
    // A file directly in "data/mods" belongs to no mod. The path with three ".." starts like a
    // local one but ends at "etc/passwd", so comparing the beginning is not enough.
    const std::pair<const char*, bool> cases[] = {
        {"data/mods/core_2/entities/Wolf.json", true},
        {"data/mods/mine/x.json", true},
        {"./data/mods/mine/x.json", true},
        {"data/mods/x.json", false},
        {"data/mods/../settings.json", false},
        {"data/mods/mine/../../../etc/passwd", false},
        {"/home/user/workshop/4242/entities/Wolf.json", false},
        {"other/mods/mine/x.json", false},
    };
    for (const auto& [path, local] : cases)
        EXPECT_EQ(isLocalModPath(path), local) << path;
}

TEST(LoaderSupport, WriteBackReplacesTheParsedFileAndRefusesWorkshopFolders)
{
    TempWorkFolder folder;
    LogCapture log;
    writeTestFile("data/mods/mine/a.json", "{\"id\": 1}");
    writeTestFile("workshop/9/a.json", "{\"id\": 1}");

    std::optional<ParsedModFile> local = parseModFile("data/mods/mine/a.json");
    ASSERT_TRUE(local);
    // The target is the file the parsed value came from; the caller passes just the new text.
    EXPECT_TRUE(writeBackModFile(*local, "{\"id\": \"1\"}"));
    EXPECT_EQ(readTestFile("data/mods/mine/a.json"), "{\"id\": \"1\"}");

    std::optional<ParsedModFile> workshop = parseModFile("workshop/9/a.json");
    ASSERT_TRUE(workshop);
    EXPECT_FALSE(writeBackModFile(*workshop, "{}"));
    EXPECT_EQ(readTestFile("workshop/9/a.json"), "{\"id\": 1}");
    EXPECT_THAT(log.text(), HasSubstr("Not writing workshop/9/a.json back"));
}

TEST(LoaderSupport, AFileThatDoesNotParseLeavesNothingBehind)
{
    TempWorkFolder folder;
    LogCapture log;
    writeTestFile("data/mods/mine/cut.json", "{\"id\": \"a\", \"name\": ");
    // Filled beforehand, so the test can see that a failed read resets the document to null.
    json document = {{"left", "over"}};

    EXPECT_FALSE(readModFile(document, "data/mods/mine/cut.json"));
    EXPECT_TRUE(document.is_null());
    EXPECT_FALSE(parseModFile("data/mods/mine/cut.json"));
    EXPECT_FALSE(parseModFile("data/mods/mine/missing.json"));
    EXPECT_THAT(log.text(), HasSubstr("Unable to load file data/mods/mine/cut.json"));
}

TEST(LoaderSupport, FileNamesFromModDataStayInsideTheModFolder)
{
    LogCapture log;
    EXPECT_EQ(modFilePath("data/mods/mine", "names/male.txt", "character.json races[0].names.male"),
              "data/mods/mine/names/male.txt");
    // The last name starts inside the mod: "names/.." is back at "mine", and the next ".." leaves
    // it.
    for (const char* name : {"../../secret.txt", "/etc/passwd", "", "names/../../x"})
        EXPECT_FALSE(modFilePath("data/mods/mine", name, "character.json races[0].names.male")) << name;
    EXPECT_THAT(log.text(), HasSubstr("in character.json races[0].names.male"));
}

TEST(LoaderSupport, EntityFilesAreTabIndentedWithSortedKeysAndNoFinalNewline)
{
    // The keys are given out of order to show the sorting, and the single array item still gets a
    // line of its own.
    const json document = {{"name", "Wolf"}, {"id", "12"}, {"glyph", {{"frames", json::array({1})}}}};
    EXPECT_EQ(tabIndentedJson(document),
              "{\n\t\"glyph\": {\n\t\t\"frames\": [\n\t\t\t1\n\t\t]\n\t},\n\t\"id\": \"12\",\n\t\"name\": "
              "\"Wolf\"\n}");
}

TEST(LoaderSupport, EntryCountOfAnyValue)
{
    // Null counts as nothing, arrays and objects count their entries, and a plain value counts as
    // one, even 0.
    EXPECT_EQ(jsonEntryCount(json()), 0u);
    EXPECT_EQ(jsonEntryCount(json::array({1, 2, 3})), 3u);
    EXPECT_EQ(jsonEntryCount(json{{"a", 1}, {"b", 2}}), 2u);
    EXPECT_EQ(jsonEntryCount(json("text")), 1u);
    EXPECT_EQ(jsonEntryCount(json(0)), 1u);
}
