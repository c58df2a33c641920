#pragma once
// The cemetery: one JSON file per finished character in the user's cemetery folder. A record is written
// whole or not at all, its file name holds only safe characters and never replaces another record, and
// a failure to write it is logged and stops nothing.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

struct Achievements;

// What a record holds besides the player's counters, as the end-of-game summary computed it.
struct CemeteryEntry
{
    std::string name;
    std::string race;
    int score = 0;
    int day = 0;
    int hour = 0;
    int availableRegions = 0;
    std::string killedBy;
    bool victory = false;
    int difficulty = 0;
    int skillLevels = 0;
    int skillPotential = 0;
    int age = 0;
    int civilized = 0;
    std::map<std::string, int> races;
    int created = 0;
    int upgraded = 0;
    std::string mostUpgraded;
    int mostUpgradedTimes = 0;
    int structures = 0;
    std::string commonStructure;
    int commonStructureCount = 0;
    std::string topItemSale;
    int topItemGold = 0;
    int knownBeings = 0;
};

using CemeteryTime = std::chrono::system_clock::time_point;

// "2024-03-07 09:05:03", in UTC.
std::string cemeteryDateTimeText(CemeteryTime when);
// "version.txt" of the working folder with its line breaks removed; "" when missing or empty.
std::string readGameVersion(const std::string& path = "version.txt");

// The record's object; text that is not valid UTF-8 is replaced, so the record can always be written.
nlohmann::json cemeteryRecord(const CemeteryEntry& entry, const Achievements& run, CemeteryTime when,
                              const std::string& gameVersion);

// The name as it may stand in a file name: letters, digits, blank, '_' and '-', anything else '_',
// at most 64 bytes.
std::string cemeteryNamePart(const std::string& name);
// "2024_03_07_9_5_3_<name>_skills_<levels>" without the extension.
std::string cemeteryFileStem(CemeteryTime when, const std::string& name, int skillLevels);

// Every whole record of the folder by its "datetime" and then its file name, so that the map runs from the
// first death to the last. A file that is no JSON object is logged and left out; no folder gives none.
std::map<std::string, nlohmann::json> readCemeteryRecords(const std::string& folder);

// Writes the record into `folder` (made when missing) under a name no record has yet ("_2", "_3", ...
// before ".json"); temporaries a killed writer left there go first. The path written, or nullopt with
// the path and reason logged to "errors.log".
std::optional<std::string> writeCemeteryRecord(const std::string& folder, const CemeteryEntry& entry,
                                               const Achievements& run, CemeteryTime when,
                                               const std::string& gameVersion);
