/*
 * Turns one typed line into a command and its words, and offers the checked readers that the
 * commands use on those words. readCheatLine splits the text at blanks and looks word 0 up in a
 * constant table; numbers and tiles are parsed later, by the command that knows which range it
 * accepts. The same table, searched the other way, gives the keyword of a command. No state is
 * kept between calls, and input that does not fit comes back as None or an empty optional.
 */
#include "ui/console/CheatLine.h"

#include <charconv>
#include <utility>

#include "Kelvane/text/Markup.h"

namespace {

struct CheatKeywordEntry
{
    std::string_view keyword;
    CheatCommand command;
};

// In the order the commands were always looked for.
constexpr std::array<CheatKeywordEntry, 21> cheatKeywordTable{{
    {"heal", CheatCommand::Heal},
    {"weather", CheatCommand::Weather},
    {"skill_p", CheatCommand::SkillPotential},
    {"skill", CheatCommand::Experience},
    {"exp", CheatCommand::Experience},
    {"gold", CheatCommand::Gold},
    {"age", CheatCommand::Age},
    {"build", CheatCommand::Build},
    {"mapvis", CheatCommand::MapVisible},
    {"mapregen", CheatCommand::MapRegen},
    {"settlebump", CheatCommand::SettleBump},
    {"crash", CheatCommand::Crash},
    {"teleport", CheatCommand::Teleport},
    {"spawn", CheatCommand::Spawn},
    {"stash", CheatCommand::Stash},
    {"find", CheatCommand::Find},
    {"set_stat", CheatCommand::SetStat},
    {"recipe", CheatCommand::Recipe},
    {"thirst", CheatCommand::Thirst},
    {"hunger", CheatCommand::Hunger},
    {"time", CheatCommand::Time},
}};

} // namespace

// Gives at least one word, even for empty text, so readCheatLine may take front() unchecked. A
// trailing blank adds an empty last word: "gold " gives "gold" and "".
std::vector<std::string> splitCheatWords(std::string_view text)
{
    std::vector<std::string> words;
    std::size_t start = 0;
    while (true) {
        const std::size_t blank = text.find(' ', start);
        if (blank == std::string_view::npos) {
            words.emplace_back(text.substr(start));
            return words;
        }
        words.emplace_back(text.substr(start, blank - start));
        start = blank + 1;
    }
}

CheatLine readCheatLine(std::string_view text)
{
    CheatLine line;
    line.words = splitCheatWords(text);
    const std::string& first = line.words.front();
    for (const CheatKeywordEntry& entry : cheatKeywordTable) {
        // The whole word must match, so "skill_p" is not caught by "skill", wherever the two stand
        // in the table.
        if (first != entry.keyword)
            continue;
        // "heal " is not the whole text "heal": no command.
        if (entry.command == CheatCommand::Heal && text != entry.keyword)
            break;
        line.command = entry.command;
        break;
    }
    return line;
}

bool isCheatDigits(std::string_view word)
{
    if (word.empty())
        return false;
    for (char c : word)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::optional<long long> readCheatNumber(std::string_view word, CheatRange range)
{
    // from_chars takes no '+', blanks or exponents, but checks the rest: the whole word must be read.
    if (word.empty() || word.size() > 24)
        return std::nullopt;
    long long value = 0;
    const char* end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, value, 10);
    // A number too big for long long sets error, and "12x" stops at the 'x', short of end; both
    // are refused. Leading zeros pass: "007" reads as 7.
    if (error != std::errc() || stop != end)
        return std::nullopt;
    if (value < range.low || value > range.high)
        return std::nullopt;
    return value;
}

std::optional<std::array<int, 3>> readCheatTile(std::string_view word)
{
    std::array<int, 3> tile{};
    std::size_t start = 0;
    for (std::size_t k = 0; k < tile.size(); ++k) {
        const std::size_t comma = word.find(',', start);
        const bool last = k + 1 == tile.size();
        // A comma must follow each of the first two pieces and none may follow the third: "1,2"
        // fails at its second piece, "1,2,3,4" at its third.
        if (last != (comma == std::string_view::npos))
            return std::nullopt;
        const std::string_view piece = word.substr(start, last ? std::string_view::npos : comma - start);
        const std::optional<long long> value = readCheatNumber(piece, CheatRanges::kInt);
        if (!value)
            return std::nullopt;
        tile[k] = static_cast<int>(*value);
        start = comma + 1;
    }
    return tile;
}

std::string_view cheatKeyword(CheatCommand command)
{
    // The first entry wins, so Experience gives "skill", not "exp". None has no entry and gives an
    // empty view.
    for (const CheatKeywordEntry& entry : cheatKeywordTable)
        if (entry.command == command)
            return entry.keyword;
    return {};
}

std::string cheatEcho(std::string_view word)
{
    std::string clean;
    std::size_t at = 0;
    while (at < word.size() && clean.size() < kCheatLineLimit) {
        const auto first = static_cast<unsigned char>(word[at]);
        std::size_t length = 1;
        if (first >= 0xC2 && first <= 0xF4)
            length = first >= 0xF0 ? 4 : (first >= 0xE0 ? 3 : 2);
        // The length test comes before the loop below looks at the following bytes, so a sequence
        // cut off by the end of the word is not read past it.
        bool whole =
            first >= 0x20 && first != 0x7F && (first < 0x80 || length > 1) && at + length <= word.size();
        for (std::size_t k = 1; whole && k < length; ++k)
            whole = (static_cast<unsigned char>(word[at + k]) & 0xC0) == 0x80;
        if (whole)
            clean.append(word.substr(at, length));
        else {
            clean.push_back('?');
            length = 1;
        }
        at += length;
    }
    return Kelvane::escapeMarkup(clean);
}
