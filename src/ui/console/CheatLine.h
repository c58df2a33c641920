#pragma once
// Reads a line typed into the cheat console: which command it names and its words, and each number as a
// whole decimal word inside the command's own range. Pure: it touches no world, so anything typed can be
// read without harm before a command acts on it.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class CheatCommand : int {
    None,
    Heal,
    Weather,
    SkillPotential,
    Experience,
    Gold,
    Age,
    Build,
    MapVisible,
    MapRegen,
    SettleBump,
    Crash,
    Teleport,
    Spawn,
    Stash,
    Find,
    SetStat,
    Recipe,
    Thirst,
    Hunger,
    Time,
};

// What the console's box takes at most.
inline constexpr std::size_t kCheatLineLimit = 200;

struct CheatRange
{
    long long low;
    long long high;
};

// The numbers each command accepts; a number outside its range gives the command's failure report and
// never reaches the world.
namespace CheatRanges {
inline constexpr CheatRange kInt{-2147483647LL - 1, 2147483647LL};
inline constexpr CheatRange kSpawnCount{1, 100};
inline constexpr CheatRange kStashCount{1, 1000000};
// Gold is 64-bit: a step of a billion cannot overflow it from any amount a game reaches.
inline constexpr CheatRange kGold{-1000000000, 1000000000};
inline constexpr CheatRange kExperience{0, 1000000};
inline constexpr CheatRange kAgeYears{-10000, 10000};
inline constexpr CheatRange kSkillPotential{0, 1000000};
inline constexpr CheatRange kStatistic{0, 1000};
// Up to one game year of 100 days.
inline constexpr CheatRange kMinutes{1, 100LL * 24 * 60};
} // namespace CheatRanges

struct CheatLine
{
    CheatCommand command = CheatCommand::None;
    // The text split at every blank, empty pieces kept: "gold  5" is three words.
    std::vector<std::string> words;
};

// Word 0 names the command exactly ("skill" and "exp" name the same one); "heal" must be the whole text.
CheatLine readCheatLine(std::string_view text);

std::vector<std::string> splitCheatWords(std::string_view text);

// The word as a whole decimal integer (an optional '-', then digits) inside `range`; none otherwise.
std::optional<long long> readCheatNumber(std::string_view word, CheatRange range);

// True for a non-empty word of decimal digits only.
bool isCheatDigits(std::string_view word);

// "x,y,z": exactly three integers of the int range.
std::optional<std::array<int, 3>> readCheatTile(std::string_view word);

// A typed word as it may be shown in the log: mark-up escaped, control bytes and broken UTF-8 as '?',
// at most the box's length before escaping.
std::string cheatEcho(std::string_view word);

// The keyword of a command, as the player types it.
std::string_view cheatKeyword(CheatCommand command);
