#pragma once
// The content the simulators read, looked up so that a gap skips only the item that needs it: a race,
// an age stage, a base entity or a definition that is not there yields nothing, and the first time per
// key and program run one "errors.log" line says what is missing (data/history/HistoryLog.h).

#include <optional>
#include <string>

#include "data/character/CharacterTypes.h"

struct BuildingDefinition;
struct Faction;
struct FactionStatistics;
class FactionRegistry;
struct Race;

// The age stages of a race's "ages".
inline constexpr int childAgeStage = 0;
inline constexpr int adultAgeStage = 1;
inline constexpr int elderAgeStage = 3;

// Null when no race has the id.
const Race* findRace(const std::string& raceId);
// The same, telling nothing, for a walk read beside other threads: its part in order tells what is
// missing. Null when the race is not defined.
const Race* definedRace(const std::string& raceId);
// The race's age of a stage, telling nothing; none when it has no such stage.
std::optional<int> definedRaceAge(const Race& race, int stage);
// The race's age of a stage (0 "child", 1 "adult", 3 "elder").
std::optional<int> raceAge(const std::string& raceId, int stage);
// The world-map picture of the culture's settlements of that level, else its first; none when the
// culture has no pictures, told once in "errors.log": the region keeps the picture it has.
std::optional<int> culturePicture(const std::string& culture, int level);
// The race's base entity of the type; empty when the race or the entry is missing or names no
// definition.
std::string raceBaseEntity(const std::string& raceId, MemberType type);
// Whether an entity definition has the id; `what` says what wanted it.
bool isKnownDefinition(const std::string& definitionId, const std::string& what);
// Races whose settlements multiply through the ritual instead of couples.
bool hasRitualBirth(const Race& race);
// A family that lives: members, a level above 0 and its statistics in the registry.
bool isActiveFamily(const FactionRegistry& factions, const Faction& family);
// The same for a caller that found the family's statistics (null: none).
bool isActiveFamily(const Faction& family, const FactionStatistics* statistics);
// The record of a building that the owner (kind "family", id 4) holds; null when the building registry
// has none, told once in "errors.log". The caller holds the building lock.
BuildingDefinition* ownedBuildingRecord(unsigned buildingId, const char* ownerKind, int ownerId);
