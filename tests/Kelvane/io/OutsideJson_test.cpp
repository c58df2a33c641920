/*
 * Checks the reading of JSON whose depth, size and path are not known beforehand. parseBoundedJson
 * puts null in place of values nested too deep and names them, readOutsideJson takes only a
 * regular file of limited size below a given folder, and keepUnreadableCopy sets a damaged user
 * file aside. Failures leave the caller's document alone and give their cause, the parser in its
 * result and the file functions in the errors log. The file tests include named pipes, because a
 * plain open of a pipe for reading waits until something writes to it.
 */
#include "Kelvane/io/OutsideJson.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/log/LogCapture.h"

using nlohmann::json;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// The depth counts the brackets: 3 gives "[[[]]]".
std::string nestedArrays(std::size_t depth)
{
    return std::string(depth, '[') + std::string(depth, ']');
}

} // namespace

TEST(OutsideJson, ValuesNestedPastTheBoundAreNullNamedByKeyAndTheRestIsRead)
{
    struct Case
    {
        std::string text;
        // Number of nested containers kept, the outermost counting as 1.
        std::size_t deepest;
        // Null marks the long case, which is checked piece by piece further down.
        json expected;
        // Paths of the values replaced by null, in reading order, with array positions as steps.
        std::vector<std::string> cut;
    };
    // With a bound of 2 in the first case, the outer object is level 1 and the array under "a"
    // level 2. The inner [2] would be level 3, so it becomes null and is named "/a/1", while the
    // plain 1 beside it stays. In the last case the bound is 3, and the values cut are the arrays
    // at level 4.
    const Case cases[] = {
        {R"({"a": [1, [2]], "b": {"c": [3]}, "d": 4})", 2,
         json::parse(R"({"a": [1, null], "b": {"c": null}, "d": 4})"), {"/a/1", "/b/c"}},
        {R"({"keep": 1, "deep": )" + nestedArrays(100000) + R"(, "after": [true]})", 256, json(), {}},
        {nestedArrays(3), 3, json::parse("[[[]]]"), {}},
        {nestedArrays(4), 3, json::parse("[[[null]]]"), {"/0/0/0"}},
        {R"([{"x": [[0]]}, {"x": [[1], 2]}])", 3, json::parse(R"([{"x": [null]}, {"x": [null, 2]}])"),
         {"/0/x/0", "/1/x/0"}},
    };
    for (const Case& c : cases) {
        // Cut short, since one text holds 200,000 brackets.
        SCOPED_TRACE(c.text.substr(0, 60));
        json document;
        const Kelvane::BoundedJsonResult result = Kelvane::parseBoundedJson(c.text, document, c.deepest);
        ASSERT_TRUE(result.parsed) << result.error;
        if (!c.expected.is_null()) {
            EXPECT_EQ(document, c.expected);
            EXPECT_EQ(result.cutKeys, c.cut);
            continue;
        }
        // The long one: everything beside the deep member is there.
        EXPECT_EQ(document["keep"], 1);
        EXPECT_EQ(document["after"], json::array({true}));
        ASSERT_EQ(result.cutKeys.size(), 1u);
        // The path to a value this deep is a long run of "/0" steps, so only its first 13
        // characters are compared.
        EXPECT_EQ(result.cutKeys[0].substr(0, 13), "/deep/0/0/0/0");
    }
}

TEST(OutsideJson, TextThatDoesNotParseLeavesTheDocumentAsItWas)
{
    // The 300 brackets are never closed, so that text is an error at whatever depth values are
    // cut.
    for (const std::string& text : std::vector<std::string>{"", "{", "[1,]", "{\"a\": x}", std::string(300, '[')}) {
        json document = {{"old", true}};
        const Kelvane::BoundedJsonResult result = Kelvane::parseBoundedJson(text, document);
        EXPECT_FALSE(result.parsed) << text;
        EXPECT_FALSE(result.error.empty());
        EXPECT_TRUE(result.cutKeys.empty());
        EXPECT_EQ(document, json({{"old", true}}));
    }
}

TEST(OutsideJson, OnlyARegularFileNoLargerThanTheCapIsReadAndNothingBlocks)
{
    TempWorkFolder folder;
    writeTestFile("folder/good.json", R"({"a": 1})");
    // Valid JSON of 2002 bytes, so only its size can be the reason to refuse it.
    writeTestFile("folder/large.json", std::string(2000, ' ') + "{}");
    writeTestFile("outside.json", R"({"secret": 1})");
    // A relative target would be looked up from the link's own folder, so it is made absolute.
    std::filesystem::create_symlink(std::filesystem::absolute("outside.json"), "folder/link.json");
    // Leads back to the working folder, so "up/outside.json" reaches an existing file through a
    // linked folder without any ".." in the name.
    std::filesystem::create_directory_symlink(std::filesystem::absolute("."), "folder/up");
    ::mkfifo("folder/pipe.json", 0600);
    struct Case
    {
        const char* name;
        std::size_t largest;
        // Null where the read should succeed.
        const char* cause;
    };
    const Case cases[] = {
        {"good.json", 1000, nullptr},
        {"large.json", 1000, "more than the 1000 taken"},
        {"link.json", 1000, "a symbolic link, not followed"},
        {"up/outside.json", 1000, "a symbolic link, not followed"},
        {"pipe.json", 1000, "not a file"},
        {"missing.json", 1000, "missing"},
        {"../outside.json", 1000, "not a name inside the folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        // A value that none of the files holds, so any change to the document shows.
        json document = "untouched";
        const bool read = Kelvane::readOutsideJson(document, "folder", c.name, c.largest);
        EXPECT_EQ(read, c.cause == nullptr);
        if (c.cause) {
            EXPECT_EQ(document, "untouched");
            EXPECT_THAT(log.text(), HasSubstr(std::string("Unable to load file folder/") + c.name));
            EXPECT_THAT(log.text(), HasSubstr(c.cause));
        } else {
            EXPECT_EQ(document, json({{"a", 1}}));
        }
    }
}

TEST(OutsideJson, AnUnreadableUserFileIsCopiedBesideItselfOnce)
{
    TempWorkFolder folder;
    writeTestFile("keymap.json", "[{\"gameplay_key\": ");
    EXPECT_TRUE(Kelvane::keepUnreadableCopy("keymap.json"));
    // Different content from the first time, so the copy shows which of the two was kept.
    writeTestFile("keymap.json", "[oops");
    EXPECT_TRUE(Kelvane::keepUnreadableCopy("keymap.json"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // The original is still there, and the second call replaced the first copy instead of adding
    // another.
    EXPECT_THAT(names, ElementsAre("keymap.json", "keymap.json.unreadable"));
    EXPECT_EQ(readTestFile("keymap.json.unreadable"), "[oops") << "the latest copy";

    ::mkfifo("pipe.json", 0600);
    LogCapture log;
    EXPECT_FALSE(Kelvane::keepUnreadableCopy("pipe.json"));
    EXPECT_THAT(log.text(), HasSubstr("No copy of pipe.json is kept"));
}
