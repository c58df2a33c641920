/*
 * Checks which contents of a world's general.json readWorldSummary turns into a summary and which
 * it refuses, and that a symbolic link in the file's place is refused as well. Both tests begin
 * with a TempWorkFolder, because they write and read their files by relative paths. The table test
 * sends each text through readSummaryText, which writes the file, reads it back and keeps the
 * problem text, so that a refusal can also be checked for naming the file.
 */
#include "core/save/WorldSummary.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Kelvane/io/TempWorkFolder.h"

namespace {

namespace fs = std::filesystem;

// The summary of a world as the list reads it, or why it was refused.
struct SummaryRead
{
    bool read = false;
    std::string problem;
};

SummaryRead readSummaryText(const std::string& text)
{
    writeTestFile("world/general.json", text);
    SummaryRead result;
    result.read = readWorldSummary("world", result.problem).has_value();
    return result;
}

} // namespace

TEST(WorldSummary, TakesOnlyABoundedObjectOfShortTexts)
{
    TempWorkFolder temp;
    std::string longestName;
    // Each round adds one character of two UTF-8 bytes, 512 bytes in all. The name is accepted
    // only if the limit of 256 counts characters; a limit on bytes would refuse it.
    for (int i = 0; i < 256; ++i)
        longestName += "\xc3\xa4";
    struct Case
    {
        const char* what;
        std::string text;
        bool read;
    };
    const Case cases[] = {
        {"a summary", R"({"world_name": "Vale", "year": 3, "required_mods": ["core_2"], "seed": "tolvren"})", true},
        {"a name of 256 two-byte characters", nlohmann::json{{"world_name", longestName}}.dump(), true},
        {"a name of 257 characters", nlohmann::json{{"world_name", std::string(257, 'W')}}.dump(), false},
        {"a seed of five megabytes", nlohmann::json{{"seed", std::string(5 << 20, 's')}}.dump(), false},
        {"a long mod name", nlohmann::json{{"required_mods", {"core_2", std::string(300, 'm')}}}.dump(), false},
        {"a long key", nlohmann::json{{std::string(300, 'k'), 1}}.dump(), false},
        {"a long text deep inside", R"({"a": {"b": [")" + std::string(300, 'x') + R"("]}})", false},
        {"nesting a hundred deep", "{\"a\":" + std::string(100, '[') + std::string(100, ']') + "}", false},
        {"nesting past the size", "{\"a\":" + std::string(1 << 20, '[') + std::string(1 << 20, ']') + "}", false},
        {"a list", R"(["Vale"])", false},
        {"no JSON", "Vale|3", false},
        {"nothing", "", false},
    };
    for (const Case& c : cases) {
        const SummaryRead got = readSummaryText(c.text);
        EXPECT_EQ(got.read, c.read) << c.what << ": " << got.problem;
        if (!c.read)
            EXPECT_NE(got.problem.find("general.json"), std::string::npos) << c.what << ": " << got.problem;
    }
}

TEST(WorldSummary, IsNeverReadThroughALink)
{
    TempWorkFolder temp;
    writeTestFile("elsewhere.json", R"({"world_name": "Vale"})");
    fs::create_directories("world");
    // A relative link target would be looked up from inside world, where elsewhere.json is not.
    // The link would then dangle, and the refusal would no longer show that a readable summary
    // behind a link is turned away.
    fs::create_symlink(fs::absolute("elsewhere.json"), "world/general.json");
    std::string problem;
    EXPECT_FALSE(readWorldSummary("world", problem));
    EXPECT_NE(problem.find("link"), std::string::npos) << problem;
    // Removes the link and not its target, so world is now a folder with no general.json, which
    // has to give no summary either.
    fs::remove("world/general.json");
    EXPECT_FALSE(readWorldSummary("world", problem));
}
