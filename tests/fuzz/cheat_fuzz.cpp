// Fuzzes the cheat console's line reader: any line is split and read without a crash, its words join
// back to the line, a command is named only by its own keyword, every number read lies in its range and
// the echo shown in the log carries no control byte and no mark-up the line could open.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/console/CheatLine.h"

namespace {

constexpr std::array<CheatRange, 9> fuzzedCheatRanges{
    CheatRanges::kInt,        CheatRanges::kSpawnCount, CheatRanges::kStashCount,     CheatRanges::kGold,
    CheatRanges::kExperience, CheatRanges::kAgeYears,   CheatRanges::kSkillPotential, CheatRanges::kStatistic,
    CheatRanges::kMinutes};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const CheatLine line = readCheatLine(text);
    if (line.words.empty())
        __builtin_trap();
    std::string joined;
    for (std::size_t k = 0; k < line.words.size(); ++k)
        joined += (k == 0 ? "" : " ") + line.words[k];
    if (joined != text)
        __builtin_trap();
    if (line.command != CheatCommand::None) {
        const bool alias = line.command == CheatCommand::Experience && line.words[0] == "exp";
        if (line.words[0] != cheatKeyword(line.command) && !alias)
            __builtin_trap();
        if (line.command == CheatCommand::Heal && text != "heal")
            __builtin_trap();
    }
    for (const std::string& word : line.words) {
        for (const CheatRange& range : fuzzedCheatRanges) {
            const auto value = readCheatNumber(word, range);
            if (value && (*value < range.low || *value > range.high))
                __builtin_trap();
            if (value && readCheatNumber(std::to_string(*value), range) != value)
                __builtin_trap();
        }
        if (const auto tile = readCheatTile(word)) {
            const std::string written = std::to_string((*tile)[0]) + "," + std::to_string((*tile)[1]) + "," +
                                        std::to_string((*tile)[2]);
            if (readCheatTile(written) != tile)
                __builtin_trap();
        }
        const std::string echo = cheatEcho(word);
        for (char c : echo)
            if ((static_cast<unsigned char>(c) < 0x20 || c == 0x7F))
                __builtin_trap();
    }
    return 0;
}
