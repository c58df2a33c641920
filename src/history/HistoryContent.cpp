/*
 * Looks up the content the simulators depend on and turns a missing entry into a null or empty
 * result that the caller can skip. The race lookups build on each other: raceAge and
 * raceBaseEntity both go through findRace, so a missing race is reported under one key whoever
 * asked for it. The pointers handed out lead into the databases and registries themselves, not to
 * copies.
 */
#include "history/HistoryContent.h"

#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryLog.h"
#include "data/world/WorldDatabase.h"

namespace {

// Serves the gap reports alone. Stages without a name, such as 2 or 4, share "?", so for one race
// their gaps fall under the same report key.
const char* ageStageName(int stage)
{
    switch (stage) {
    case 0:
        return "child";
    case 1:
        return "adult";
    case 3:
        return "elder";
    default:
        return "?";
    }
}

} // namespace

const Race* definedRace(const std::string& raceId)
{
    const CharacterDatabase& characters = CharacterDatabase::instance();
    const auto race = characters.races.find(raceId);
    return race == characters.races.end() ? nullptr : &race->second;
}

std::optional<int> definedRaceAge(const Race& race, int stage)
{
    const auto age = race.ages.find(stage);
    return age == race.ages.end() ? std::nullopt : std::optional(age->second);
}

const Race* findRace(const std::string& raceId)
{
    if (const Race* race = definedRace(raceId))
        return race;
    reportHistoryGap("race " + raceId, "Race " + raceId + " is not defined: the history passes its people over");
    return nullptr;
}

// A missing race leaves only findRace's report; the age report is for a race that exists but lacks
// the stage.
std::optional<int> raceAge(const std::string& raceId, int stage)
{
    const Race* race = findRace(raceId);
    if (!race)
        return std::nullopt;
    if (const std::optional<int> age = definedRaceAge(*race, stage))
        return age;
    reportHistoryGap("race " + raceId + " age " + ageStageName(stage),
                     "Race " + raceId + " has no \"" + ageStageName(stage) +
                         "\" age: the history passes over what needs it");
    return std::nullopt;
}

std::string raceBaseEntity(const std::string& raceId, MemberType type)
{
    const Race* race = findRace(raceId);
    if (!race)
        return {};
    // The map is keyed by the number of the member type, hence the cast.
    const auto entity = race->baseEntities.find(static_cast<int>(type));
    // Asked for every idle grown person of every run: what a gap would say is written only for a gap.
    if (entity != race->baseEntities.end() &&
        EntityDatabase::instance().definitions().count(entity->second) != 0)
        return entity->second;
    // From here on there is a gap, of one of two kinds: the race has no entry for the type, or its
    // entry names an id without a definition.
    const std::string typeName(memberTypeName(static_cast<int>(type)));
    if (entity == race->baseEntities.end()) {
        reportHistoryGap("race " + raceId + " base entity " + typeName,
                         "Race " + raceId + " has no base entity \"" + typeName +
                             "\": the history passes over what needs it");
        return {};
    }
    // Called for its report; the answer is already known, since the count above found no such
    // definition.
    isKnownDefinition(entity->second, "base entity " + typeName + " of race " + raceId);
    return {};
}

bool isKnownDefinition(const std::string& definitionId, const std::string& what)
{
    if (EntityDatabase::instance().definitions().count(definitionId) != 0)
        return true;
    // The key joins the id and its use, so one missing definition wanted for two purposes gives
    // two lines.
    reportHistoryGap("definition " + definitionId + " " + what,
                     "Entity definition \"" + definitionId + "\", the " + what + ", does not exist");
    return false;
}

bool hasRitualBirth(const Race& race)
{
    return CharacterDatabase::instance().anyTagHasOption(race.tags, static_cast<int>(TagOption::RitualBirth));
}

// Finds the statistics by family id and leaves the decision to the other overload; a family
// without an entry passes null and so counts as not active.
bool isActiveFamily(const FactionRegistry& factions, const Faction& family)
{
    const auto counted = factions.familyStatistics.find(family.id);
    return isActiveFamily(family, counted == factions.familyStatistics.end() ? nullptr : &counted->second);
}

bool isActiveFamily(const Faction& family, const FactionStatistics* statistics)
{
    // The statistics are tested only for being there; their figures play no part.
    return !family.members.empty() && family.level >= 1 && statistics;
}

BuildingDefinition* ownedBuildingRecord(unsigned buildingId, const char* ownerKind, int ownerId)
{
    BuildingRegistry& buildings = BuildingRegistry::instance();
    // The result points into the registry, so the caller must keep the lock for as long as it uses
    // the record, not just for this call.
    buildings.lock.assertHeld();
    const auto record = buildings.buildings.find(buildingId);
    if (record != buildings.buildings.end())
        return &record->second;
    // The key holds the building id alone: when two owners name the same missing building, the
    // line tells only of the first.
    reportHistoryGap("building " + std::to_string(buildingId),
                     "Building " + std::to_string(buildingId) + " of " + ownerKind + " " + std::to_string(ownerId) +
                         " has no record: it is passed over");
    return nullptr;
}

std::optional<int> culturePicture(const std::string& culture, int level)
{
    const auto& cultures = WorldDatabase::instance().culturePictures;
    const auto found = cultures.find(culture);
    // An empty list counts as no pictures, which also guarantees that front() below has an
    // element.
    if (found == cultures.end() || found->second.empty()) {
        reportHistoryGap("settlement pictures " + culture,
                         "Culture \"" + culture + "\" has no settlement pictures: its regions keep the pictures they had");
        return std::nullopt;
    }
    // The first pair with the level wins. With pairs (10, 1) and (11, 2), level 2 gives picture
    // 11, while level 5 matches nothing and falls back to 10, without a report.
    for (const auto& [picture, pictureLevel] : found->second)
        if (pictureLevel == level)
            return picture;
    return found->second.front().first;
}
