#pragma once
// What a finished run adds up to: the figures of the end-of-game summary, its score and its lines of
// text. Everything here is computed from what it is given, so the summary and the cemetery record agree
// and tests need no world.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

struct Achievements;

// The greatest entry of a count table: ties keep the first in key order, and a table without a
// positive value has none (empty name, count 0).
struct GreatestEntry
{
    std::string name;
    std::int64_t count = 0;
};
template <class Count> GreatestEntry greatestEntry(const std::map<std::string, Count>& counts)
{
    GreatestEntry best;
    for (const auto& [name, count] : counts)
        if (static_cast<std::int64_t>(count) > best.count)
            best = {name, static_cast<std::int64_t>(count)};
    return best;
}

// What the summary looks up outside the player's counters.
struct EndLookups
{
    // A definition's data; null when the entity database does not know it.
    std::function<const nlohmann::json*(const std::string& definition)> definition;
    // A race's display name by race id.
    std::function<std::string(const std::string& raceId)> raceName;
    // The name the entity templates keep for a definition; message 100's text when none.
    std::function<std::string(const std::string& definition)> displayName;
};

// The character and world at the end, read by the caller.
struct EndState
{
    int skillLevels = 0;
    int skillPotential = 0;
    int age = 0;
    int childAge = 16;
    int knownBeings = 0;
    int availableRegions = 0;
    int day = 0;
    int hour = 0;
};

struct EndFigures
{
    int killed = 0;
    int civilized = 0;
    // Race display name to kills.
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
    std::int64_t goldDifference = 0;
    std::int64_t discoveredRegions = 0;
    EndState state;

    // The score's terms, and their sum.
    int skillScore = 0;
    int ageScore = 0;
    int explorationScore = 0;
    int goldScore = 0;
    int resurrectionScore = 0;
    int score = 0;
};

EndFigures computeEndFigures(const Achievements& run, const EndState& state, const EndLookups& lookups);

// The clock's minute 0 is 08:00.
int endHourOfDay(float minuteOfDay, int minutesPerDay);
// Whole years; one less while the birth day of this year is still to come.
int endAge(int year, int day, int birthYear, int birthDay);
// The summary backdrop's alpha at a fade time in milliseconds (0 to 5000).
int endBackdropAlpha(float fadeMs);

// "-" for no race, else "Human: 5, Elf: 2".
std::string endRaceListText(const std::map<std::string, int>& races);

// One line of the summary: the message it shows and its text formatted with its values.
struct EndLine
{
    int message = 0;
    std::string text;
};

// The names that stand in the lines; they come from players and mods, so the lines escape them.
struct EndNames
{
    std::string fullName;
    std::string raceName;
    std::string settlementName;
    std::string difficultyName;
};

// The summary's lines in order, an empty line (message 0) before the total, each message of the
// message texts formatted with its values.
std::vector<EndLine> endSummaryLines(const EndFigures& figures, const Achievements& run, const EndNames& names);
