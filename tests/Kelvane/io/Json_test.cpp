/*
 * Checks Kelvane::writeJsonFile and readJsonFile on real files: the exact text written, a round
 * trip, input that is tolerated and input that is not. Both calls report failure by returning
 * false and by a line in the errors log. A failure has to leave what was there before: the
 * caller's document on a read, the old file on a write.
 */
#include "Kelvane/io/Json.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "Kelvane/io/Files.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/log/LogCapture.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

class JsonFileTest : public ::testing::Test
{
  protected:
    // gtest builds a new fixture for each test, so the relative paths used below never meet
    // another test's files.
    TempWorkFolder folder;
};

} // namespace

TEST_F(JsonFileTest, WritesSortedKeysIndentedByFourWithFinalLineFeed)
{
    // The keys are given out of order on purpose; nlohmann::json keeps object keys sorted, so "a"
    // is written first.
    json document = {{"b", 1}, {"a", {1, 2}}};

    ASSERT_TRUE(Kelvane::writeJsonFile(document, "keymap.json"));

    EXPECT_EQ(readTestFile("keymap.json"),
              "{\n    \"a\": [\n        1,\n        2\n    ],\n    \"b\": 1\n}\n");
}

TEST_F(JsonFileTest, ReadsWhatWasWritten)
{
    json written = {{"name", "Tolvren"}, {"mods", {"core", "extra"}}, {"scale", 1.5}};
    ASSERT_TRUE(Kelvane::writeJsonFile(written, "settings.json"));

    json read;
    EXPECT_TRUE(Kelvane::readJsonFile(read, "settings.json"));
    EXPECT_EQ(read, written);
}

TEST_F(JsonFileTest, ReadsTolerantInput)
{
    struct Case
    {
        std::string content;
        json expected;
    };
    // In turn: CRLF line ends, a UTF-8 byte order mark before the text, and a second document
    // behind the first, of which only the first is taken.
    const Case cases[] = {
        {"{\r\n    \"a\": 1\r\n}\r\n", {{"a", 1}}},
        {"\xEF\xBB\xBF{\"a\": 1}", {{"a", 1}}},
        {"{\"a\": 1}{\"b\": 2}", {{"a", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        writeTestFile("file.json", c.content);
        json document;
        EXPECT_TRUE(Kelvane::readJsonFile(document, "file.json"));
        EXPECT_EQ(document, c.expected);
    }
}

TEST_F(JsonFileTest, FailedReadLogsOnceAndLeavesTheDocument)
{
    // The text holds a complete "keep": false before it breaks off. A parse straight into the
    // caller's document would turn its true into false and fail the comparison below.
    writeTestFile("truncated.json", "{\"keep\": false, \"list\": [1, 2");
    writeTestFile("empty.json", "");
    fs::create_directories("folder.json");
    for (const char* path : {"missing.json", "truncated.json", "empty.json", "folder.json"}) {
        SCOPED_TRACE(path);
        // Made anew for each path, so the count of line feeds covers one failed read only.
        LogCapture log;
        json document = {{"keep", true}};

        EXPECT_FALSE(Kelvane::readJsonFile(document, path));

        EXPECT_EQ(document, json({{"keep", true}}));
        std::string text = log.text();
        EXPECT_EQ(text.find(std::string("[error] Unable to load file ") + path + ". Cause: "), 0u) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    }
}

TEST_F(JsonFileTest, ReadsReadOnlyFiles)
{
    writeTestFile("mod.json", "{\"id\": \"core\"}");
    // Without write permission, an ordinary user's open for both reading and writing would fail,
    // so the file has to be opened for reading alone.
    fs::permissions("mod.json", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    json document;
    EXPECT_TRUE(Kelvane::readJsonFile(document, "mod.json"));
    EXPECT_EQ(document["id"], "core");
}

TEST_F(JsonFileTest, FailedWriteReportsAndKeepsTheOldFile)
{
    writeTestFile("cemetery/Ala.json", "{\"old\": 1}\n");
    LogCapture log;

    // These bytes are not valid UTF-8, which nlohmann::json refuses to serialise, so this write
    // fails on its content. The next one fails because its folder does not exist.
    EXPECT_FALSE(Kelvane::writeJsonFile({{"name", "\xff\xfe"}}, "cemetery/Ala.json"));
    EXPECT_FALSE(Kelvane::writeJsonFile({{"name", "Ala"}}, "no_folder/cemetery.json"));

    EXPECT_EQ(readTestFile("cemetery/Ala.json"), "{\"old\": 1}\n");
    // The old file is the only entry, so the failed write left no partial or temporary file beside
    // it.
    EXPECT_EQ(Kelvane::listFiles("cemetery"), std::vector<std::string>{"cemetery/Ala.json"});
    EXPECT_NE(log.text().find("Unable to write file cemetery/Ala.json, reason: "), std::string::npos);
    EXPECT_NE(log.text().find("Unable to write file no_folder/cemetery.json, reason: "), std::string::npos);
}
