/*
 * Turns a manifest into text and back: a header line, then one "name|size|checksum" line for each
 * file. Reading is strict, and one bad line refuses the whole manifest with a message in
 * `problem`. isWorldSaveFileName decides which names a line may carry, and manifestEntryOf makes
 * the size and checksum pair from a file's bytes.
 */
#include "core/save/WorldManifest.h"

#include <array>
#include <charconv>

#include <fmt/format.h>

#include "Kelvane/io/ConfinedFiles.h"
#include "core/maps/WorldRegions.h"

namespace {

// Compared as a whole line on reading, so a change here makes manifests already written
// unreadable.
constexpr std::string_view manifestHeader = "tolvren manifest 1";

// "year.sav" is the history's own: the last year whose statistics were closed.
constexpr std::array<std::string_view, 16> worldSaveFileNames = {
    "world.sav",     "region.sav",   "cycle.sav",          "factions.sav", "factions_items.sav",
    "companies.sav", "roads.sav",    "buildings.sav",      "caravans.sav", "history_events.sav",
    "weather.sav",   "manager.sav",  "general.json",       "player.sav",   "actors.sav",
    "year.sav",
};

// Every region of the largest world, and the world's own files.
constexpr std::size_t mostManifestLines =
    static_cast<std::size_t>(WorldRegions::maxSize) * WorldRegions::maxSize + worldSaveFileNames.size();

// from_chars stops at the first character that does not fit, so "12x" would read as 12; comparing
// `end` with the end of the text refuses it. A number too large for the type is refused through
// `error`.
template <typename Number> bool readManifestNumber(std::string_view text, Number& value, int base)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

} // namespace

bool isWorldSaveFileName(std::string_view name)
{
    for (std::string_view fixed : worldSaveFileNames)
        if (name == fixed)
            return true;
    constexpr std::string_view prefix = "regions/region_";
    constexpr std::string_view suffix = ".sav";
    // The length test refuses "regions/region_.sav", so `digits` holds at least one character when
    // front() is called below. "regions/region_7.sav" gives "7"; "07" is refused and "0" accepted.
    if (!name.starts_with(prefix) || !name.ends_with(suffix) || name.size() <= prefix.size() + suffix.size())
        return false;
    const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    int index = 0;
    // As the writer formats an index: no sign, no leading zero.
    return readManifestNumber(digits, index, 10) && digits.front() != '-' && digits.front() != '+' &&
           (digits.size() == 1 || digits.front() != '0');
}

ManifestEntry manifestEntryOf(std::string_view bytes)
{
    return {bytes.size(), Kelvane::contentChecksum(bytes)};
}

std::string WorldManifest::toText() const
{
    std::string text(manifestHeader);
    text += '\n';
    // The checksum is padded with zeros, 255 becoming 00000000000000ff, because fromText accepts
    // exactly 16 digits.
    for (const auto& [name, entry] : files)
        text += fmt::format("{}|{}|{:016x}\n", name, entry.size, entry.checksum);
    return text;
}

std::optional<WorldManifest> WorldManifest::fromText(std::string_view text, std::string& problem)
{
    WorldManifest manifest;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        // A last line without a newline is still read, while a newline at the very end starts no
        // further line. A blank line in between is refused as an entry.
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        ++lineNumber;
        // The one extra line is the header. The check comes before parsing, so the count of
        // entries stays bounded.
        if (line.size() > longestSaveRecordLine || lineNumber > mostManifestLines + 1) {
            problem = fmt::format("line {} is past what a manifest holds", lineNumber);
            return std::nullopt;
        }
        if (lineNumber == 1) {
            if (line != manifestHeader) {
                problem = "it does not start as a manifest";
                return std::nullopt;
            }
            continue;
        }
        const std::size_t first = line.find('|');
        // Without a first separator the second is npos too, and the condition below tests that
        // before cutting any field.
        const std::size_t second = first == std::string_view::npos ? first : line.find('|', first + 1);
        ManifestEntry entry;
        const std::string_view name = line.substr(0, first);
        // The order matters: the fields are cut only once both separators are found, and the entry
        // is inserted only after all of them pass. A name listed twice fails at the emplace. In
        // "world.sav|12|00000000000000ff" the separators are at 9 and 12, the size is 12, and 29 -
        // 12 - 1 leaves the 16 digits.
        if (second == std::string_view::npos || !isWorldSaveFileName(name) ||
            !readManifestNumber(line.substr(first + 1, second - first - 1), entry.size, 10) ||
            line.size() - second - 1 != 16 || !readManifestNumber(line.substr(second + 1), entry.checksum, 16) ||
            !manifest.files.emplace(std::string(name), entry).second) {
            problem = fmt::format("line {} ('{}') names no file of a save once", lineNumber, line.substr(0, 60));
            return std::nullopt;
        }
    }
    // Reached with no lines only for empty text; a header alone gives a valid manifest without
    // files.
    if (lineNumber == 0) {
        problem = "it is empty";
        return std::nullopt;
    }
    return manifest;
}
