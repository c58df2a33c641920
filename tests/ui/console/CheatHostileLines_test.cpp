// Lines no player should type, against every command: the console answers each in the log and keeps
// every number inside its command's range, whatever the words hold.

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/text/Markup.h"
#include "ui/console/CheatConsoleTestSupport.h"

namespace {

// None of these words is a count a command should act on: most are not whole decimal numbers or do
// not fit 64 bits, such as 99999999999999999999. The exception is "-0", which reads as 0.
std::vector<std::string> hostileCheatWords()
{
    return {"",
            "   ",
            std::string(10000, '7'),
            "99999999999999999999",
            "-9223372036854775809",
            "-0",
            "+5",
            "1e3",
            std::string("\x01\x02\x7f\x1b[0m", 7),
            "\xff\xfe\xc3(\xe2\x82",
            "{}{:>99999}",
            "[link=webLink@http://x]x[/link]",
            "[color=255,0,0]red"};
}

} // namespace

TEST_F(CheatConsoleTest, HostileLinesNeverThrowAndEveryNumberStaysInItsRange)
{
    // "mapregen" leaves the region and "crash" ends the program: both have tests of their own.
    const std::vector<std::string> keywords = {
        "heal",     "weather", "skill_p",    "skill",    "exp",   "gold",  "age",
        "build",    "mapvis",  "settlebump", "teleport", "spawn", "stash", "find",
        "set_stat", "recipe",  "thirst",     "hunger",   "time",  "",      "nonsense"};
    const std::vector<std::string> words = hostileCheatWords();
    std::vector<std::string> lines = {"", " ", "    ", std::string(10000, 'g')};
    // Each keyword goes out alone and then with one to four copies of each word. With count 0
    // every word would give the same line, so the inner loop stops after one: 21 keywords times (1
    // + 4 * 13) makes 1113 lines, plus the four above.
    for (const std::string& keyword : keywords)
        for (std::size_t count = 0; count <= 4; ++count)
            for (const std::string& word : words) {
                std::string line = keyword;
                // The second argument of "skill_p" becomes a real skill name, so that line is not
                // refused merely for naming an unknown skill. An empty keyword gives a line that
                // starts with a space.
                for (std::size_t k = 0; k < count; ++k)
                    line += " " + (k == 1 && keyword == "skill_p" ? std::string(kSkill) : word);
                lines.push_back(line);
                if (count == 0)
                    break;
            }
    // Taken before the first line runs, so that one entity spawned by any of them shows in the
    // comparison at the end.
    const std::size_t entitiesBefore = manager.getEntities(Kelvane::componentTypeId<Position2D>).size();
    for (const std::string& line : lines) {
        SCOPED_TRACE(cheatEcho(line.substr(0, 60)));
        // The flag and the log are reset for each line, so what is checked below comes from this
        // line alone.
        part<Achievements>().cheatUsed = false;
        MessageLog::instance().lines.clear();
        EXPECT_NO_THROW(console->execute(line));
        const CheatCommand command = readCheatLine(line).command;
        // A recognised command marks the game as cheated even when its arguments are refused,
        // while an unknown keyword must leave the mark off.
        EXPECT_EQ(cheated(), command != CheatCommand::None);
        for (const Kelvane::TextLabel& report : MessageLog::instance().lines) {
            EXPECT_EQ(report.text.rfind("Cheat:", 0), 0u) << report.text.substr(0, 80);
            // The markup is parsed on a copy, so a failure still prints the report as it was
            // logged.
            std::string shown = report.text;
            Kelvane::ColorRanges colours;
            std::vector<Kelvane::TextLink> links;
            Kelvane::parseMarkup(shown, Kelvane::WHITE, colours, links);
            // Typed words come back in the report, so "[link=...]" must stay plain text there. One
            // colour range is allowed; a typed "[color=...]" that took effect beside it would make
            // two.
            EXPECT_TRUE(links.empty()) << report.text.substr(0, 80);
            EXPECT_LE(colours.size(), 1u) << report.text.substr(0, 80);
        }
    }
    // Whatever got through stayed in its range.
    EXPECT_LE(std::abs(part<Equipment>().gold - 100), CheatRanges::kGold.high);
    EXPECT_LE(std::abs(part<Persona>().birthYear), CheatRanges::kAgeYears.high);
    for (const auto& [skill, level] : part<Skills>().maxLevels)
        EXPECT_LE(level, 50) << skill;
    const Statistics& statistics = part<Statistics>();
    for (int value : {statistics.strength, statistics.dexterity, statistics.endurance,
                      statistics.intelligence, statistics.willpower})
        EXPECT_LE(value, CheatRanges::kStatistic.high);
    EXPECT_EQ(clock.minute, 100.0f);
    EXPECT_EQ(manager.getEntities(Kelvane::componentTypeId<Position2D>).size(), entitiesBefore);
}

// A word out of range is refused, not clamped: 100 passes as a spawn count and 101 gives no value.
// An empty optional also keeps a refusal apart from a real zero, as with "-" and "-0".
TEST(CheatLineReader, NumbersAreWholeDecimalWordsInsideTheirRange)
{
    struct NumberCase
    {
        const char* word;
        CheatRange range;
        std::optional<long long> value;
    };
    const NumberCase cases[] = {
        {"250", CheatRanges::kGold, 250},
        {"-0", CheatRanges::kInt, 0},
        {"007", CheatRanges::kInt, 7},
        {"+5", CheatRanges::kInt, std::nullopt},
        {"1e3", CheatRanges::kInt, std::nullopt},
        {" 5", CheatRanges::kInt, std::nullopt},
        {"5 ", CheatRanges::kInt, std::nullopt},
        {"", CheatRanges::kInt, std::nullopt},
        {"-", CheatRanges::kInt, std::nullopt},
        {"0x10", CheatRanges::kInt, std::nullopt},
        {"2147483647", CheatRanges::kInt, 2147483647LL},
        {"2147483648", CheatRanges::kInt, std::nullopt},
        {"-2147483648", CheatRanges::kInt, -2147483648LL},
        {"99999999999999999999", CheatRanges::kInt, std::nullopt},
        {"100", CheatRanges::kSpawnCount, 100},
        {"101", CheatRanges::kSpawnCount, std::nullopt},
        {"0", CheatRanges::kSpawnCount, std::nullopt},
        {"1000000", CheatRanges::kStashCount, 1000000},
        {"1000001", CheatRanges::kStashCount, std::nullopt},
        {"144000", CheatRanges::kMinutes, 144000},
        {"144001", CheatRanges::kMinutes, std::nullopt},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(readCheatNumber(c.word, c.range), c.value);
    }
    using Tile = std::optional<std::array<int, 3>>;
    // The inner parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(readCheatTile("5,-3,0"), (Tile{{5, -3, 0}}));
    // A tile is three whole numbers or nothing: too few or too many parts, an empty part or one
    // beyond int refuses the whole word.
    for (const char* refused :
         {"5,x,2", "5,5", "5,5,5,5", "5,,5", ",5,5", "5,5,", "5,5,99999999999", "5;5;5"})
        EXPECT_EQ(readCheatTile(refused), std::nullopt) << refused;
}

TEST(CheatLineReader, TheFirstWordNamesTheCommandExactly)
{
    // A trailing space adds an empty second word, and "heal" takes none, so "heal " is no command.
    // A leading space makes the first word empty, with the same result.
    const std::pair<const char*, CheatCommand> cases[] = {
        {"heal", CheatCommand::Heal},
        {"heal ", CheatCommand::None},
        {"heal me", CheatCommand::None},
        {"build storage", CheatCommand::Build},
        {"exp 5 a", CheatCommand::Experience},
        {"skill 5 a", CheatCommand::Experience},
        {"skill_p 5 a", CheatCommand::SkillPotential},
        {"experience 5", CheatCommand::None},
        {" gold 5", CheatCommand::None},
        {"Gold 5", CheatCommand::None},
        {"goldtime 5", CheatCommand::None},
        {"time", CheatCommand::Time},
        {"", CheatCommand::None},
    };
    for (const auto& [text, command] : cases)
        EXPECT_EQ(readCheatLine(text).command, command) << '"' << text << '"';
    // Consecutive spaces are not merged: the gap between them becomes an empty word and shifts the
    // later arguments by one.
    EXPECT_EQ(readCheatLine("gold  5").words, (std::vector<std::string>{"gold", "", "5"}));
}
