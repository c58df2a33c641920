/*
 * Builds, writes and reads back the JSON records of finished characters. writeCemeteryRecord
 * prepares the folder, clears leftover temporaries, picks a free file name and writes the object
 * that cemeteryRecord builds from the end-of-game summary and the player's counters. One time
 * value supplies both the file name and the "datetime" field. readCemeteryRecords loads the folder
 * again and sorts by that field, so its format decides the order.
 */
#include "core/Cemetery.h"

#include <ctime>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "Kelvane/io/Files.h"
#include "Kelvane/log/Logger.h"
#include "components/Achievements.h"

namespace {

constexpr std::size_t kCemeteryNameBytes = 64;
// More twins than this in one second means something else is wrong; the write gives up.
constexpr int kCemeteryTwinLimit = 10000;

// Shared by the record's date and the file name, so the two agree whatever the local time zone.
// gmtime_r fills the local tm and not a static buffer.
std::tm cemeteryUtc(CemeteryTime when)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    return utc;
}

void logCemeteryFailure(const std::string& path, const std::string& reason)
{
    Kelvane::getLogger("errors.log")->error("The cemetery record {} could not be written: {}", path, reason);
}

// Temporaries left by a writer that was stopped halfway hold no whole record.
void removeCemeteryTemporaries(const std::string& folder)
{
    // With an error code, a folder that cannot be opened gives an empty loop and no exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code ignored;
        // A temporary that cannot be removed is passed over; readCemeteryRecords skips such names
        // as well.
        if (Kelvane::isTemporaryFileName(entry.path().filename().string()) && entry.is_regular_file(ignored))
            std::filesystem::remove(entry.path(), ignored);
    }
}

} // namespace

std::string cemeteryDateTimeText(CemeteryTime when)
{
    const std::tm t = cemeteryUtc(when);
    // tm counts years from 1900 and months from 0, so 124 and 2 stand for March 2024. The zero
    // padding makes text order equal time order, which readCemeteryRecords relies on.
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                       t.tm_min, t.tm_sec);
}

std::string readGameVersion(const std::string& path)
{
    std::string text = Kelvane::readLines(path);
    // Breaks are erased wherever they stand, so two lines "1.2" and "b" would join into "1.2b".
    std::erase(text, '\n');
    std::erase(text, '\r');
    return text;
}

std::string cemeteryNamePart(const std::string& name)
{
    // Cuts by bytes, so a multi-byte character may be split. That does no harm to the result, as
    // the loop replaces such bytes one by one: "Zoë" in UTF-8 becomes "Zo__".
    std::string part = name.substr(0, kCemeteryNameBytes);
    for (char& c : part) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != ' ' && c != '_' && c != '-')
            c = '_';
    }
    return part;
}

std::string cemeteryFileStem(CemeteryTime when, const std::string& name, int skillLevels)
{
    const std::tm t = cemeteryUtc(when);
    // The time parts are not padded, so file names do not sort by time within a day: hour 10 comes
    // before hour 9.
    return fmt::format("{:04}_{:02}_{:02}_{}_{}_{}_{}_skills_{}", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                       t.tm_hour, t.tm_min, t.tm_sec, cemeteryNamePart(name), skillLevels);
}

nlohmann::json cemeteryRecord(const CemeteryEntry& e, const Achievements& run, CemeteryTime when,
                              const std::string& gameVersion)
{
    nlohmann::json record = nlohmann::json::object();
    record["age"] = e.age;
    record["available_regions"] = e.availableRegions;
    record["civilized"] = e.civilized;
    record["common_structure_count"] = e.commonStructureCount;
    record["created"] = e.created;
    nlohmann::json rarities = nlohmann::json::array();
    // Each entry becomes a two-element array, so the field is a list of pairs and not an object
    // like "killed".
    for (const auto& [rarity, count] : run.createdByRarity)
        rarities.push_back({rarity, count});
    record["created_by_rarity"] = rarities;
    record["datetime"] = cemeteryDateTimeText(when);
    record["day"] = e.day;
    record["difficulty"] = e.difficulty;
    record["discovered_regions"] = static_cast<std::uint64_t>(run.discoveredRegions.size());
    record["discovered_special"] = run.discoveredSpecial;
    record["earned_gold"] = run.earnedGold;
    record["game_version"] = gameVersion;
    record["hour"] = e.hour;
    // Set before the loop so that a run without kills still has the field, as an empty object.
    // "races_list" and "sold_entities" do the same.
    record["killed"] = nlohmann::json::object();
    for (const auto& [definition, count] : run.killed)
        record["killed"][definition] = count;
    record["killed_by"] = e.killedBy;
    record["known_beings"] = e.knownBeings;
    record["most_common_structure"] = e.commonStructure;
    record["most_upgraded"] = e.mostUpgraded;
    record["most_upgraded_times"] = e.mostUpgradedTimes;
    record["name"] = e.name;
    record["plundered_special"] = run.plunderedSpecial;
    record["race"] = e.race;
    record["resurrections"] = run.resurrections;
    record["races_list"] = nlohmann::json::object();
    for (const auto& [race, count] : e.races)
        record["races_list"][race] = count;
    record["score"] = e.score;
    record["skill_levels"] = e.skillLevels;
    record["skill_potential"] = e.skillPotential;
    record["sold_entities"] = nlohmann::json::object();
    for (const auto& [definition, gold] : run.soldEntities)
        record["sold_entities"][definition] = gold;
    record["spent_gold"] = run.spentGold;
    record["structures"] = e.structures;
    record["top_item_gold"] = e.topItemGold;
    record["top_item_sale"] = e.topItemSale;
    record["upgraded"] = e.upgraded;
    record["victory"] = e.victory;
    return record;
}

std::map<std::string, nlohmann::json> readCemeteryRecords(const std::string& folder)
{
    std::map<std::string, nlohmann::json> records;
    std::error_code error;
    for (const auto& file : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = file.path().filename().string();
        std::error_code ignored;
        if (file.path().extension() != ".json" || Kelvane::isTemporaryFileName(name) || !file.is_regular_file(ignored))
            continue;
        // The last argument turns parse exceptions off. Broken text then gives a discarded value,
        // which is no object and is caught by the next check.
        nlohmann::json record = nlohmann::json::parse(Kelvane::readLines(file.path().string()), nullptr, false);
        if (!record.is_object()) {
            Kelvane::getLogger("errors.log")->warn("The cemetery record {} cannot be read", file.path().string());
            continue;
        }
        const auto when = record.find("datetime");
        // The file name in the key keeps records of the same second apart. Without a text
        // "datetime" the key starts with a blank, so the record sorts ahead of dated ones.
        // std::move is only a cast here, so `when` can still be read while the key is built.
        records.emplace((when != record.end() && when->is_string() ? when->get<std::string>() : std::string()) + " " + name,
                        std::move(record));
    }
    return records;
}

std::optional<std::string> writeCemeteryRecord(const std::string& folder, const CemeteryEntry& entry,
                                               const Achievements& run, CemeteryTime when,
                                               const std::string& gameVersion)
{
    std::error_code error;
    namespace fs = std::filesystem;
    // symlink_status does not follow links, so a link that leads to a folder is not accepted as
    // the cemetery.
    if (!fs::is_directory(fs::symlink_status(folder, error))) {
        error.clear();
        fs::create_directories(folder, error);
        if (error || !fs::is_directory(fs::symlink_status(folder, error))) {
            logCemeteryFailure(folder, error ? error.message() : "the cemetery is not a folder");
            return std::nullopt;
        }
    }
    removeCemeteryTemporaries(folder);
    const std::string stem = folder + "/" + cemeteryFileStem(when, entry.name, entry.skillLevels);
    std::string path = stem + ".json";
    // The first record of a name has no number and the next gets "_2"; "_10000" is the last one
    // tried. Because links are not followed, even a dangling link counts as a taken name.
    for (int twin = 2; fs::exists(fs::symlink_status(path, error)); ++twin) {
        if (twin > kCemeteryTwinLimit) {
            logCemeteryFailure(stem + ".json", "every name for it is taken");
            return std::nullopt;
        }
        path = stem + "_" + std::to_string(twin) + ".json";
    }
    // The name in the record is the full one, not the cleaned file name part, so it may hold
    // invalid UTF-8. The replace handler substitutes such bytes where dump would otherwise throw.
    const std::string text =
        cemeteryRecord(entry, run, when, gameVersion).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (!Kelvane::writeFile(text, path))
        return std::nullopt;
    return path;
}
