#include "core/save/WorldFolderCheck.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <future>
#include <map>
#include <optional>
#include <set>

#include <fmt/format.h>

#include "Kelvane/app/ThreadPool.h"
#include "Kelvane/io/ConfinedFiles.h"
#include "core/save/SaveTransaction.h"
#include "core/save/WorldManifest.h"
#include "data/manager/EntityBlocks.h"

namespace {

using Kelvane::ConfinedStatus;

constexpr std::string_view notFollowed = "a symbolic link, not followed";

bool holdsEntityBlocks(std::string_view name)
{
    return name == "player.sav" || name == "actors.sav" || name == "factions_items.sav" ||
           name.starts_with("regions/");
}

struct FileFinding
{
    std::optional<std::string> damage;
    std::vector<int> ids;
    // Only when asked to keep them.
    std::string bytes;
};

std::string sizeDamage(std::uint64_t found, std::uint64_t saved)
{
    return fmt::format("{} than it was saved ({} bytes, not {})", found < saved ? "shorter" : "longer", found,
                       saved);
}

// One file against its line of the manifest (none: it must not be there when the folder has a manifest).
FileFinding checkSaveFile(const std::string& folder, const std::string& name, std::optional<ManifestEntry> listed,
                          bool hasManifest, bool keepBytes)
{
    FileFinding finding;
    std::string bytes;
    // One byte past the listed size is enough to know a file grew; nothing larger is read.
    const std::size_t cap =
        listed && listed->size < largestSaveFileBytes ? listed->size + 1 : largestSaveFileBytes;
    const Kelvane::ConfinedResult read = Kelvane::readConfinedFile(folder, name, bytes, cap);
    if (!read) {
        if (read.status == ConfinedStatus::Missing)
            finding.damage = "missing";
        else if (read.status == ConfinedStatus::TooLarge && listed)
            finding.damage = fmt::format("longer than it was saved ({} bytes)", listed->size);
        else if (read.status == ConfinedStatus::Link)
            finding.damage = std::string(notFollowed);
        else
            finding.damage = read.reason;
        return finding;
    }
    if (listed) {
        const ManifestEntry found = manifestEntryOf(bytes);
        if (found.size != listed->size)
            finding.damage = sizeDamage(found.size, listed->size);
        else if (found.checksum != listed->checksum)
            finding.damage = "changed since it was saved";
    } else if (hasManifest) {
        finding.damage = fmt::format("not named in {}", worldManifestName);
    }
    if (holdsEntityBlocks(name))
        finding.ids = entityBlockIds(bytes);
    if (keepBytes)
        finding.bytes = std::move(bytes);
    return finding;
}

// The region file the player is in, by region.sav's last field; empty when that does not read (the
// region file is then read again by its reader, which says what is wrong).
std::string currentRegionFile(const std::string& folder)
{
    std::string text;
    if (!Kelvane::readConfinedFile(folder, "region.sav", text, longestSaveRecordLine))
        return {};
    const std::string_view line = std::string_view(text).substr(0, text.find_first_of("\r\n"));
    const std::string_view last = line.substr(line.rfind('|') + 1);
    int index = -1;
    const auto [end, error] = std::from_chars(last.data(), last.data() + last.size(), index);
    if (error != std::errc() || end != last.data() + last.size() || index < 0)
        return {};
    return fmt::format("regions/region_{}.sav", index);
}

// The manifest, when the folder has one that reads; damage noted otherwise.
std::optional<WorldManifest> readManifest(const std::string& folder, std::vector<WorldFileDamage>& damage,
                                          bool& hasManifest)
{
    std::string text;
    const Kelvane::ConfinedResult read =
        Kelvane::readConfinedFile(folder, worldManifestName, text, largestManifestBytes);
    hasManifest = read.status != ConfinedStatus::Missing;
    if (!read) {
        if (hasManifest)
            damage.push_back({worldManifestName,
                              read.status == ConfinedStatus::Link ? std::string(notFollowed) : read.reason});
        return std::nullopt;
    }
    std::string problem;
    std::optional<WorldManifest> manifest = WorldManifest::fromText(text, problem);
    if (!manifest)
        damage.push_back({worldManifestName, problem});
    return manifest;
}

// The save files the folder holds; links and entries of the wrong kind under a save file's name are
// damage. False when the folder itself cannot be listed.
bool listSaveFiles(const std::string& folder, std::set<std::string>& present,
                   std::vector<WorldFileDamage>& damage)
{
    for (const std::string& sub : {std::string(), std::string("regions")}) {
        std::vector<Kelvane::ConfinedEntry> entries;
        const Kelvane::ConfinedResult listed = Kelvane::listConfinedFolder(folder, sub, entries);
        if (!listed) {
            // No folder is no world yet, not a damaged one.
            if (sub.empty()) {
                if (listed.status != ConfinedStatus::Missing)
                    damage.push_back({".", listed.reason});
                return false;
            }
            if (listed.status != ConfinedStatus::Missing)
                damage.push_back(
                    {sub, listed.status == ConfinedStatus::Link ? std::string(notFollowed) : listed.reason});
            continue;
        }
        for (const Kelvane::ConfinedEntry& entry : entries) {
            const std::string name = sub.empty() ? entry.name : sub + "/" + entry.name;
            if (!isWorldSaveFileName(name))
                continue;
            if (entry.kind == Kelvane::ConfinedEntry::Kind::File)
                present.insert(name);
            else
                damage.push_back({name, entry.kind == Kelvane::ConfinedEntry::Kind::Link
                                            ? std::string(notFollowed)
                                            : "not a file"});
        }
    }
    return true;
}

// An id in the blocks of two files: the later file (by name) is named, with the first such id.
void findIdClashes(const std::map<std::string, FileFinding>& findings, std::vector<WorldFileDamage>& damage)
{
    // A clash is an id met again under a later file than the first that holds it. Tens of thousands of
    // ids are claimed at every load, nearly all of them below a few times their number.
    std::vector<const std::string*> files;
    std::size_t claimCount = 0;
    int largest = 0;
    for (const auto& [name, finding] : findings) {
        files.push_back(&name);
        claimCount += finding.ids.size();
        for (int id : finding.ids)
            largest = std::max(largest, id);
    }
    std::map<std::pair<std::string, std::string>, std::pair<int, int>> clashes;
    auto clash = [&](std::size_t file, std::size_t first, int id) {
        std::pair<int, int>& found = clashes.try_emplace({*files[file], *files[first]}, id, 0).first->second;
        found.first = std::min(found.first, id);
        ++found.second;
    };
    if (static_cast<std::size_t>(largest) <= 8 * claimCount + 65536) {
        // The first file of each id, by the id.
        std::vector<int> firstFile(static_cast<std::size_t>(largest) + 1, -1);
        for (std::size_t file = 0; file < files.size(); ++file)
            for (int id : findings.at(*files[file]).ids) {
                int& first = firstFile[static_cast<std::size_t>(id)];
                if (first < 0)
                    first = static_cast<int>(file);
                else if (first != static_cast<int>(file))
                    clash(file, static_cast<std::size_t>(first), id);
            }
    } else {
        // By id, then by file in name order, sorted as single numbers.
        std::vector<std::uint64_t> claims;
        claims.reserve(claimCount);
        for (std::size_t file = 0; file < files.size(); ++file)
            for (int id : findings.at(*files[file]).ids)
                claims.push_back(static_cast<std::uint64_t>(static_cast<std::uint32_t>(id)) << 32 | file);
        std::sort(claims.begin(), claims.end());
        for (std::size_t start = 0, end = 0; start < claims.size(); start = end) {
            while (end < claims.size() && claims[end] >> 32 == claims[start] >> 32)
                ++end;
            for (std::size_t i = start + 1; i < end; ++i)
                if ((claims[i] & 0xffffffffu) != (claims[start] & 0xffffffffu))
                    clash(claims[i] & 0xffffffffu, claims[start] & 0xffffffffu, static_cast<int>(claims[i] >> 32));
        }
    }
    for (const auto& [pair, found] : clashes)
        damage.push_back({pair.first, fmt::format("entity {} is also in {} ({} ids the two files share)", found.first,
                                                  pair.second, found.second)});
}

// Where the next line that is "ENTITY:" (or "ENTITY:\r") starts; npos when none does.
std::size_t nextBlockStart(std::string_view text)
{
    constexpr std::string_view start = "ENTITY:";
    for (std::size_t at = 0;; ++at) {
        at = text.find(start, at);
        if (at == std::string_view::npos)
            return at;
        const std::string_view after = text.substr(at + start.size());
        const bool lineStart = at == 0 || text[at - 1] == '\n';
        const bool lineEnd = after.empty() || after.front() == '\n' || after.starts_with("\r\n") || after == "\r";
        if (lineStart && lineEnd)
            return at;
    }
}

} // namespace

std::vector<int> entityBlockIds(std::string_view text)
{
    std::vector<int> ids;
    bool inLevel = false;
    bool blocksBegun = false;
    bool header = false;
    while (!text.empty()) {
        // From the first block on, a component line is never a header: only the lines that follow an
        // "ENTITY:" need to be read, and a region's blocks hold tens of thousands of component lines.
        if (blocksBegun && !header) {
            const std::size_t start = nextBlockStart(text);
            if (start == std::string_view::npos)
                break;
            text.remove_prefix(start);
        }
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (inLevel) {
            inLevel = line != "BREAK";
        } else if (line == "ENTITY:") {
            blocksBegun = true;
            header = true;
        } else if (header && line != "SET:") {
            const std::size_t separator = line.find(';');
            if (separator != std::string_view::npos)
                if (const int id = parseSavedEntityId(line.substr(0, separator)))
                    ids.push_back(id);
        } else if (header) {
            header = false;
        } else if (!blocksBegun && line == "NAME:") {
            inLevel = true;
        }
    }
    return ids;
}

std::vector<WorldFileDamage> checkWorldFolder(const std::string& worldFolder, CheckedFiles* keep)
{
    std::vector<WorldFileDamage> damage;
    bool hasManifest = false;
    const std::optional<WorldManifest> manifest = readManifest(worldFolder, damage, hasManifest);
    std::set<std::string> present;
    if (!listSaveFiles(worldFolder, present, damage))
        return damage;
    std::set<std::string> named = present;
    if (manifest)
        for (const auto& [name, entry] : manifest->files)
            named.insert(name);
    // Links and folders in a file's place are named once, by the listing.
    for (const WorldFileDamage& found : damage)
        named.erase(found.file);

    const std::string currentRegion = keep ? currentRegionFile(worldFolder) : std::string();
    Kelvane::ThreadPool& pool = Kelvane::globalThreadPool();
    std::map<std::string, std::future<FileFinding>> reads;
    auto check = [&worldFolder, &manifest, keep, &currentRegion](const std::string& name) {
        const bool keepBytes = keep && (!name.starts_with("regions/") || name == currentRegion);
        std::optional<ManifestEntry> listed;
        if (manifest)
            if (const auto found = manifest->files.find(name); found != manifest->files.end())
                listed = found->second;
        // A manifest that does not read leaves nothing to compare: the files are read for their ids only.
        return [&worldFolder, name, listed, compare = manifest.has_value(), keepBytes] {
            // Caught here: nothing thrown may cross over to the waiting thread.
            try {
                return checkSaveFile(worldFolder, name, listed, compare, keepBytes);
            } catch (const std::exception& error) {
                return FileFinding{std::string(error.what()), {}, {}};
            }
        };
    };
    for (const std::string& name : named)
        if (name != currentRegion)
            reads.emplace(name, pool.push(check(name)));
    // The region the load reads next, on this thread while the pool reads the rest: its megabytes are
    // taken from this thread's memory, which the load frees again, rather than from fresh pages a
    // worker's memory would ask the system for at every load.
    std::optional<FileFinding> current;
    if (named.contains(currentRegion))
        current = check(currentRegion)();
    std::map<std::string, FileFinding> findings;
    for (const std::string& name : named) {
        FileFinding finding = name == currentRegion && current ? std::move(*current) : reads.at(name).get();
        if (finding.damage)
            damage.push_back({name, *finding.damage});
        if (keep && !finding.bytes.empty())
            (*keep)[name] = std::move(finding.bytes);
        findings.emplace(name, std::move(finding));
    }
    findIdClashes(findings, damage);
    return damage;
}
