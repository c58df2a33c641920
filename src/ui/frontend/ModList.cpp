/*
 * Collects the rows of the mods screen and holds the rules for switching and reordering them.
 * rebuild goes through the enabled names, the workshop items and the local folders, and addEntry
 * turns each name into a row, trying a local folder before the workshop. orderBySettings then
 * sorts the rows by the settings. canToggle, arrowPartner and swapNames save nothing themselves:
 * the caller passes in the state or the enabled list and stores the outcome.
 */
#include "ui/frontend/ModList.h"

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "Kelvane/io/ConfinedFiles.h"
#include "Kelvane/io/Files.h"
#include "Kelvane/io/OutsideJson.h"
#include "data/mods/LoaderSupport.h"
#include "platform/SteamWrapper.h"

using nlohmann::json;

namespace {

constexpr int kModUnreadableText = 712;
constexpr int kModMissingKeyText = 713;
const char* const kCoreModName = "core_2";

bool modNameEnabled(const std::vector<std::string>& enabled, const std::string& name)
{
    return std::find(enabled.begin(), enabled.end(), name) != enabled.end();
}

} // namespace

// The empty name needs its own test, because all_of is true for an empty range.
bool isWorkshopModName(const std::string& name)
{
    return !name.empty() && name.size() <= 20 &&
           std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string> ModList::localFolders() const
{
    std::vector<std::string> names;
    for (const std::string& entry : Kelvane::listFiles(folder)) {
        // The path library's last part, whatever separator the listing used.
        const std::string name = std::filesystem::path(entry).filename().string();
        if (isValidModName(name))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    // unique drops only equal neighbours, so the sort has to come first.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

void ModList::logOnce(const std::string& name, const std::string& cause)
{
    // The key is name and cause together, so a mod that later fails for another reason is logged
    // again. The set is not emptied by rebuild.
    if (logged.insert(name + '\n' + cause).second)
        modLog()->error("Unable to load mod info for mod {}. Cause: {}", name, cause);
}

std::optional<ModEntry> ModList::readLocal(const std::string& name)
{
    // Tested before the name is joined to the folder path, since it must be a single folder name.
    if (!isValidModName(name))
        return std::nullopt;
    const std::string modFolder = folder + "/" + name;
    if (!Kelvane::fileExists(modFolder + "/mod.json"))
        return std::nullopt;
    ModEntry entry;
    entry.name = name;
    std::string text;
    const Kelvane::ConfinedResult read = Kelvane::readConfinedFile(modFolder, "mod.json", text, Kelvane::largestOutsideJson);
    Kelvane::BoundedJsonResult parsed;
    // Parsing waits for a successful read, and the cause logged below is that of the first step
    // that failed.
    if (read)
        parsed = Kelvane::parseBoundedJson(text, entry.document);
    if (!read || !parsed.parsed || !entry.document.is_object()) {
        entry.damageMessage = kModUnreadableText;
        logOnce(name, !read ? read.reason
                            : (!parsed.parsed ? parsed.error : std::string("mod.json does not hold an object")));
        // Whatever a failed parse left is replaced by an empty object, so later lookups by key
        // find nothing.
        entry.document = json::object();
        return entry;
    }
    // Only the first missing key is reported. The document is kept here, so a row without an
    // author can still show its icon.
    for (const char* key : {"name", "version", "author"}) {
        const auto found = entry.document.find(key);
        if (found == entry.document.end() || !found->is_string()) {
            entry.damageMessage = kModMissingKeyText;
            entry.damageDetail = key;
            logOnce(name, fmt::format("mod.json has no text \"{}\"", key));
            break;
        }
    }
    return entry;
}

void ModList::addEntry(const std::string& name, const Kelvane::SteamWrapper& workshop)
{
    // A local folder wins over a subscribed item whose id is the same name.
    if (std::optional<ModEntry> local = readLocal(name)) {
        entries.push_back(std::move(*local));
        return;
    }
    if (!isWorkshopModName(name))
        return;
    json record = workshop.subscribedItem(std::stoull(name));
    // A record without "name" gives no row at all, while one whose "name" is a number gets a
    // damaged row from the loop below.
    if (!record.is_object() || !record.contains("name"))
        return;
    ModEntry entry;
    entry.name = name;
    entry.document = std::move(record);
    entry.workshop = true;
    // Another player's metadata: a row that cannot be shown names the damage, as a local one does.
    for (const char* key : {"name", "version", "author"}) {
        const auto found = entry.document.find(key);
        if (found == entry.document.end() || !found->is_string()) {
            entry.damageMessage = kModMissingKeyText;
            entry.damageDetail = key;
            logOnce(name, fmt::format("the workshop item has no text \"{}\"", key));
            break;
        }
    }
    entries.push_back(std::move(entry));
}

// With "B" and "core_2" enabled, a local folder "A" and the subscribed item 77, the rows become B,
// core_2, 77, A.
void ModList::rebuild(const std::vector<std::string>& enabled, const Kelvane::SteamWrapper& workshop)
{
    entries.clear();
    for (const std::string& name : enabled) {
        // A name that stands twice in the settings gets one row.
        if (rowOf(name) >= 0)
            continue;
        if (!isValidModName(name)) {
            logOnce(name, "an enabled mod's name must be one folder name");
            continue;
        }
        addEntry(name, workshop);
    }
    addWorkshopItems(enabled, workshop);
    for (const std::string& name : localFolders())
        if (!modNameEnabled(enabled, name))
            addEntry(name, workshop);
    orderBySettings(entries, enabled);
}

void ModList::addWorkshopItems(const std::vector<std::string>& enabled, const Kelvane::SteamWrapper& workshop)
{
    std::vector<std::uint64_t> ids = workshop.subscribedIds();
    // Sorted as numbers, so item 9 comes before item 10, which a sort by text would reverse.
    std::sort(ids.begin(), ids.end());
    for (std::uint64_t id : ids) {
        const std::string name = std::to_string(id);
        if (rowOf(name) < 0)
            addEntry(name, workshop);
    }
    orderBySettings(entries, enabled);
}

void ModList::orderBySettings(std::vector<ModEntry>& rows, const std::vector<std::string>& enabled)
{
    // A name enabled but without a row takes no place, so no disabled row sits between enabled ones.
    std::vector<ModEntry> ordered;
    ordered.reserve(rows.size());
    // Rows A, B, C with C, X, A enabled become C, A, B: X has no row and is passed over. A moved
    // row is erased at once, so a repeated name cannot find its emptied remains.
    for (const std::string& name : enabled) {
        const auto found = std::find_if(rows.begin(), rows.end(), [&](const ModEntry& e) { return e.name == name; });
        if (found != rows.end()) {
            ordered.push_back(std::move(*found));
            rows.erase(found);
        }
    }
    for (ModEntry& rest : rows)
        ordered.push_back(std::move(rest));
    rows = std::move(ordered);
}

bool ModList::canToggle(const ModEntry& entry, bool enabled)
{
    // `enabled` is the present state, so this branch is about switching off and the one below
    // about switching on.
    if (enabled)
        return entry.name != kCoreModName;
    return !entry.damaged();
}

std::optional<std::string> ModList::arrowPartner(int row, int direction, const std::vector<std::string>& enabled) const
{
    const int other = row + direction;
    if (row < 0 || other < 0 || row >= static_cast<int>(entries.size()) || other >= static_cast<int>(entries.size()))
        return std::nullopt;
    const std::string& mine = entries[static_cast<std::size_t>(row)].name;
    const std::string& theirs = entries[static_cast<std::size_t>(other)].name;
    if (!modNameEnabled(enabled, mine) || !modNameEnabled(enabled, theirs))
        return std::nullopt;
    // The core mod's data is what every other mod builds on: it is loaded first.
    const std::string& goingDown = direction > 0 ? mine : theirs;
    // Both ways of lowering the core mod end here: its own down arrow, where it is `mine`, and the
    // up arrow of the row beneath it, where it is `theirs`.
    if (goingDown == kCoreModName)
        return std::nullopt;
    return theirs;
}

bool ModList::swapNames(std::vector<std::string>& enabled, const std::string& a, const std::string& b)
{
    const auto first = std::find(enabled.begin(), enabled.end(), a);
    const auto second = std::find(enabled.begin(), enabled.end(), b);
    if (first == enabled.end() || second == enabled.end())
        return false;
    // The names trade places in the settings, not in the rows. In A, X, B, where X has no row,
    // swapping A and B gives B, X, A and leaves X in place.
    std::iter_swap(first, second);
    return true;
}

int ModList::rowOf(const std::string& name) const
{
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == name)
            return static_cast<int>(i);
    return -1;
}
