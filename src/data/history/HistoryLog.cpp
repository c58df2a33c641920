#include "data/history/HistoryLog.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <mutex>
#include <set>

#include <fmt/compile.h>
#include <fmt/format.h>

#include "Kelvane/log/Logger.h"
#include "Kelvane/util/ByteWords.h"
#include "Kelvane/util/TextUtils.h"

namespace {

struct ReportedGaps
{
    std::mutex mutex;
    std::set<std::string> keys;
};

ReportedGaps& reportedGaps()
{
    static ReportedGaps gaps;
    return gaps;
}

} // namespace

std::shared_ptr<spdlog::logger> settlementsLog()
{
    return Kelvane::getNamedLogger("settlements.log", settlementsLogRollBytes);
}

namespace {

// Whether none of a word's eight bytes is a backslash, DEL or below a space.
bool plainWord(std::uint64_t word)
{
    return !(Kelvane::anyByteBelow(word, 0x20) || Kelvane::anyByteIs(word, 0x7f) || Kelvane::anyByteIs(word, '\\'));
}

// Nearly every name is plain and goes out as it is; the escape, a character at a time, is kept for the
// few that hold a backslash or a control character. Looked at a word at a time: a byte at a time, the
// sanitised build traced three comparisons for each byte of every name in a line.
bool plainName(std::string_view name)
{
    std::size_t at = 0;
    for (; at + sizeof(std::uint64_t) <= name.size(); at += sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, name.data() + at, sizeof word);
        if (!plainWord(word))
            return false;
    }
    if (at == name.size())
        return true;
    // The last bytes in a word of spaces.
    std::uint64_t last = 0x2020202020202020;
    std::memcpy(&last, name.data() + at, name.size() - at);
    return plainWord(last);
}

} // namespace

std::string loggedName(std::string_view name)
{
    return plainName(name) ? std::string(name) : Kelvane::escapeControlCharacters(name);
}

void appendLoggedName(std::string& line, std::string_view name)
{
    if (plainName(name))
        line.append(name);
    else
        line += Kelvane::escapeControlCharacters(name);
}

void appendNamed(std::string& line, std::int64_t id, std::string_view name)
{
    line += '[';
    appendWhole(line, id);
    line += "] ";
    appendLoggedName(line, name);
}

void appendNamed(std::string& line, std::string_view id, std::string_view name)
{
    line += '[';
    appendLoggedName(line, id);
    line += "] ";
    appendLoggedName(line, name);
}

void appendWhole(std::string& line, std::int64_t value)
{
    const fmt::format_int text(value);
    line.append(text.data(), text.size());
}

namespace {

// Whole amounts, as stocks and made amounts nearly always are, need no float formatting; below 1e15 both
// formats write them without an exponent.
bool plainWhole(double amount)
{
    return amount >= 0.0 && !std::signbit(amount) && amount < 1e15 && amount == std::floor(amount);
}

} // namespace

void appendTenths(std::string& line, double amount)
{
    if (plainWhole(amount)) {
        appendWhole(line, static_cast<std::int64_t>(amount));
        line += ".0";
        return;
    }
    fmt::format_to(std::back_inserter(line), "{:.1f}", amount);
}

void appendHundredths(std::string& line, double amount)
{
    fmt::format_to(std::back_inserter(line), FMT_COMPILE("{:.2f}"), amount);
}

void appendAmount(std::string& line, double amount)
{
    if (plainWhole(amount))
        appendWhole(line, static_cast<std::int64_t>(amount));
    else
        fmt::format_to(std::back_inserter(line), "{}", amount);
}

void writeLine(spdlog::logger& log, spdlog::level::level_enum level, std::string_view line)
{
    log.log(spdlog::source_loc{}, level, spdlog::string_view_t(line.data(), line.size()));
}

void reportHistoryGap(const std::string& key, const std::string& line)
{
    {
        ReportedGaps& gaps = reportedGaps();
        std::lock_guard guard(gaps.mutex);
        if (!gaps.keys.insert(key).second)
            return;
    }
    Kelvane::getNamedLogger("errors.log")->error("{}", Kelvane::escapeControlCharacters(line));
}

void forgetReportedHistoryGaps()
{
    ReportedGaps& gaps = reportedGaps();
    std::lock_guard guard(gaps.mutex);
    gaps.keys.clear();
}

std::string settlementLogTag(std::string_view worldFolderName)
{
    std::string tag(worldFolderName);
    Kelvane::removeSpecialCharacters(tag);
    std::erase_if(tag, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
    if (tag.size() > settlementLogTagBytes) {
        std::size_t end = settlementLogTagBytes;
        // Never in the middle of a letter: back to the start of the one cut.
        while (end > 0 && (static_cast<unsigned char>(tag[end]) & 0xC0) == 0x80)
            --end;
        tag.resize(end);
    }
    return tag;
}
