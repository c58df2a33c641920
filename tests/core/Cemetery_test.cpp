/*
 * Checks how a finished run is turned into a JSON record, written under a file name built from its
 * time, name and skill total, and read back. The tests fill an Achievements and a CemeteryEntry,
 * mostly stamp them with one fixed time, and compare keys, values and file names with exact text.
 * Those that use the disk create a TempWorkFolder first, so that relative names such as "cemetery"
 * stay in scratch space.
 */
#include "core/Cemetery.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "Kelvane/io/TempWorkFolder.h"
#include "components/Achievements.h"

namespace {

namespace fs = std::filesystem;

// 2025-12-31 23:59:59 UTC.
const CemeteryTime yearsEnd = std::chrono::system_clock::from_time_t(1767225599);

// Kept in alphabetical order, because nlohmann::json iterates an object by sorted key and the
// tests compare the whole list. A new record key must be inserted at its sorted place here.
const std::vector<std::string> recordKeys{
    "age", "available_regions", "civilized", "common_structure_count", "created", "created_by_rarity", "datetime",
    "day", "difficulty", "discovered_regions", "discovered_special", "earned_gold", "game_version", "hour", "killed",
    "killed_by", "known_beings", "most_common_structure", "most_upgraded", "most_upgraded_times", "name",
    "plundered_special", "race", "races_list", "resurrections", "score", "skill_levels", "skill_potential", "sold_entities",
    "spent_gold", "structures", "top_item_gold", "top_item_sale", "upgraded", "victory"};

std::vector<std::string> keysOf(const nlohmann::json& record)
{
    std::vector<std::string> keys;
    for (const auto& item : record.items())
        keys.push_back(item.key());
    return keys;
}

std::vector<std::string> cemeteryFiles(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order, so the names are sorted before they are compared
    // with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Cemetery, DatesAndFileNamesAreUtcWithoutLeadingZerosInTheTime)
{
    struct Case
    {
        std::time_t when;
        const char* stem;
        const char* text;
    };
    // The two times are 8 seconds apart and straddle the year's end. The file stem pads month and
    // day but not the time, giving 0_0_7, while the text pads all of it, giving 00:00:07.
    const Case cases[] = {
        {1767225599, "2025_12_31_23_59_59_Ada_skills_12", "2025-12-31 23:59:59"},
        {1767225607, "2026_01_01_0_0_7_Ada_skills_12", "2026-01-01 00:00:07"},
    };
    for (const Case& c : cases) {
        const CemeteryTime when = std::chrono::system_clock::from_time_t(c.when);
        EXPECT_EQ(cemeteryFileStem(when, "Ada", 12), c.stem);
        EXPECT_EQ(cemeteryDateTimeText(when), c.text);
    }
}

TEST(Cemetery, NamesKeepOnlyFileSafeCharacters)
{
    // Each rejected byte becomes one underscore, so "../x" gives three of them and the two UTF-8
    // bytes of one accented letter give two. Letters, spaces, hyphens and underscores stay, an
    // empty name stays empty, and 300 characters are cut to 64.
    const std::pair<std::string, std::string> cases[] = {
        {"Ada Vell-Orm_2", "Ada Vell-Orm_2"},
        {"../x", "___x"},
        {"a/b\\c", "a_b_c"},
        {"", ""},
        {std::string(300, 'z'), std::string(64, 'z')},
        {"Bj\xc3\xb6rn \xff", "Bj__rn _"},
    };
    for (const auto& [name, part] : cases)
        EXPECT_EQ(cemeteryNamePart(name), part) << name;
}

TEST(Cemetery, RecordHoldsEveryKeyWithTheRunsTables)
{
    Achievements run;
    run.createdByRarity = {{2, 2}, {0, 1}};
    run.killed = {{"rat", 3}};
    // Larger than 32 bits can hold, so a narrowing on the way into the record would show.
    run.earnedGold = 5'000'000'000;
    run.resurrections = 2;
    CemeteryEntry entry;
    entry.name = "Ada";
    entry.killedBy = "Grol the Red\n[color=143,211,194,255]An orc.[/color]";
    const nlohmann::json record = cemeteryRecord(entry, run, yearsEnd, "0.83");
    EXPECT_EQ(keysOf(record), recordKeys);
    // The rarities were given as 2, then 0, and come out as pairs in ascending order. Tables keyed
    // by text become objects instead, and an empty one is {} rather than null.
    EXPECT_EQ(record["created_by_rarity"].dump(), "[[0,1],[2,2]]");
    EXPECT_EQ(record["killed"].dump(), R"({"rat":3})");
    EXPECT_EQ(record["races_list"].dump(), "{}");
    EXPECT_EQ(record["earned_gold"], 5'000'000'000);
    EXPECT_EQ(record["resurrections"], 2) << "the one score term the record would otherwise lack";
    EXPECT_EQ(record["datetime"], "2025-12-31 23:59:59");
    EXPECT_EQ(record["game_version"], "0.83");
    EXPECT_EQ(nlohmann::json::parse(record.dump())["killed_by"], entry.killedBy);
    // The raw string looks for a backslash followed by n: the line break in killedBy must be
    // escaped in the dumped text, yet return unchanged when parsed.
    EXPECT_NE(record.dump().find(R"(Red\n[color)"), std::string::npos);
}

TEST(Cemetery, GameVersionJoinsTheLinesOfItsFile)
{
    TempWorkFolder work;
    // Both the carriage return and the line feeds are dropped, so "0.8" and "3" join to "0.83". A
    // missing file gives an empty version.
    writeTestFile("version.txt", "0.8\r\n3\n");
    EXPECT_EQ(readGameVersion(), "0.83");
    EXPECT_EQ(readGameVersion("missing.txt"), "");
}

TEST(Cemetery, HostileNamesAndTwinsStayInsideTheFolderAsWholeRecords)
{
    TempWorkFolder work;
    const fs::path folder = work.root() / "user" / "cemetery";
    Achievements run;
    // The set covers path separators, an overlong name, bytes that are not valid UTF-8, and two
    // equal names that share time and skills and so compete for one file name.
    const std::string names[] = {"../x", "a/b", std::string(300, 'q'), "Bad\xff\xfeName", "Ada", "Ada"};
    for (const std::string& name : names) {
        CemeteryEntry entry;
        entry.name = name;
        ASSERT_TRUE(writeCemeteryRecord(folder.string(), entry, run, yearsEnd, "0.8").has_value()) << name;
    }
    EXPECT_FALSE(fs::exists(work.root() / "user" / "x_skills_0.json"));
    const std::vector<std::string> files = cemeteryFiles(folder);
    // One file per name means that no record replaced another. The second Ada is told apart by the
    // _2 before the extension.
    ASSERT_EQ(files.size(), std::size(names));
    EXPECT_NE(std::find(files.begin(), files.end(), "2025_12_31_23_59_59_Ada_skills_0_2.json"), files.end());
    for (const std::string& file : files) {
        const nlohmann::json record = nlohmann::json::parse(readTestFile(folder / file));
        EXPECT_EQ(keysOf(record), recordKeys) << file;
    }
}

TEST(Cemetery, LeftoverTemporariesGoAndAFolderThatIsAFileFailsQuietly)
{
    TempWorkFolder work;
    writeTestFile("cemetery/rec.json.tmp123.4", "{\"na");
    CemeteryEntry entry;
    entry.name = "Ada";
    ASSERT_TRUE(writeCemeteryRecord("cemetery", entry, Achievements{}, yearsEnd, "").has_value());
    // The cut-off temporary from an earlier write is gone after the next successful write, which
    // leaves just the new record.
    EXPECT_EQ(cemeteryFiles("cemetery"), std::vector<std::string>{"2025_12_31_23_59_59_Ada_skills_0.json"});

    writeTestFile("taken", "not a folder");
    EXPECT_FALSE(writeCemeteryRecord("taken", entry, Achievements{}, yearsEnd, "").has_value());
    EXPECT_EQ(readTestFile("taken"), "not a folder");
}

TEST(Cemetery, RecordsAreReadBackFirstDeathFirstWithOldAndBrokenOnesHandled)
{
    TempWorkFolder work;
    CemeteryEntry entry;
    entry.name = "Ada";
    entry.score = 40;
    ASSERT_TRUE(writeCemeteryRecord("cemetery", entry, Achievements{}, yearsEnd, "0.9").has_value());
    // Written before the record carried its resurrections, and earlier than Ada's.
    writeTestFile("cemetery/2024_01_02_3_4_5_Bo_skills_3.json",
                  R"({"datetime":"2024-01-02 03:04:05","name":"Bo","score":7,"victory":true})");
    // The closing brace is missing, so the text does not parse. Such a record is skipped without
    // spoiling the rest of the read.
    writeTestFile("cemetery/2025_01_01_0_0_0_Cy_skills_0.json", "{\"name\":\"Cy\"");
    // This and the next file hold valid JSON, so their names alone must keep them out. If read,
    // they would add empty names to the list below.
    writeTestFile("cemetery/notes.txt", "{}");
    writeTestFile("cemetery/rec.json.tmp77.1", "{}");

    const std::map<std::string, nlohmann::json> records = readCemeteryRecords("cemetery");
    std::vector<std::string> names;
    for (const auto& [key, record] : records)
        names.push_back(record.value("name", ""));
    // Ada was written first but died later. The order comes from the map's keys, so Bo of 2024
    // precedes Ada of 2025.
    EXPECT_EQ(names, (std::vector<std::string>{"Bo", "Ada"}));
    // The default of -1 comes back because the key is absent: reading does not fill in what an
    // older record lacks, so callers need a default of their own.
    EXPECT_EQ(records.begin()->second.value("resurrections", -1), -1);
    EXPECT_EQ(records.rbegin()->second["resurrections"], 0);
    EXPECT_TRUE(readCemeteryRecords("no such folder").empty());
}

} // namespace
