/*
 * Turns birth dates and a race's age limits into life stages, old-age penalties and a grown-up
 * test. The date comes from one shared source function guarded by a mutex. The free functions hold
 * the arithmetic; the Manager members for stage and penalties get race and age through raceAndAge
 * and pass them on, while isOfAge reads the race table itself.
 */
#include "data/character/AgeRules.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "components/Humanoid.h"
#include "components/Persona.h"
#include "data/character/CharacterDatabase.h"
#include "data/character/GameDifficulty.h"
#include "data/history/HistoryLog.h"
#include "data/manager/Manager.h"

namespace {

// Keys into Race::ages. Entries 0 and 1 hold the age at which their stage ends, entry 3 the age at
// which the elder stage begins.
constexpr int childStage = 0;
constexpr int adultStage = 1;
constexpr int elderStage = 3;

struct DateSource
{
    std::mutex mutex;
    std::function<WorldDate()> source;
};

DateSource& dateSource()
{
    static DateSource holder;
    return holder;
}

int stageAge(const Race& race, int stage, int fallback)
{
    auto found = race.ages.find(stage);
    return found == race.ages.end() ? fallback : found->second;
}

// Persona keeps the death date in value2 (year) and value3 (day); a dead person stops ageing there.
WorldDate measuringDate(const Persona& persona, WorldDate now)
{
    return persona.dead ? WorldDate{persona.value2, persona.value3} : now;
}

// The race and age of an entity that has both Persona and Humanoid; false otherwise.
bool raceAndAge(Manager& manager, int entity, const Race*& race, int& age)
{
    if (!manager.hasComponent(entity, Kelvane::componentTypeId<Persona>) ||
        !manager.hasComponent(entity, Kelvane::componentTypeId<Humanoid>))
        return false;
    // An unknown race gives the default race, so the pointer is never null; it is good only until
    // the race table is cleared.
    race = &CharacterDatabase::instance().getRaceById(manager.getComponent<Humanoid>(entity).race);
    age = ageInYears(manager.getComponent<Persona>(entity), currentWorldDate());
    return true;
}

} // namespace

void setWorldDateSource(std::function<WorldDate()> source)
{
    std::lock_guard lock(dateSource().mutex);
    dateSource().source = std::move(source);
}

WorldDate currentWorldDate()
{
    std::function<WorldDate()> source;
    {
        std::lock_guard lock(dateSource().mutex);
        // Copied under the lock but called after its release, so a source that itself installs
        // another one cannot deadlock.
        source = dateSource().source;
    }
    return source ? source() : WorldDate{};
}

int raceStageAge(int stage, const std::string& raceId)
{
    const Race& race = CharacterDatabase::instance().getRaceById(raceId);
    switch (stage) {
    case 0:
        return 1;
    case 1:
        // Adulthood begins where childhood ends, hence the entry one stage lower; middle age does
        // the same with the adult entry.
        return stageAge(race, childStage, 16);
    case 2:
        return stageAge(race, adultStage, 40);
    case 3:
        return stageAge(race, elderStage, 60);
    default:
        return 20;
    }
}

int ageInYears(const Persona& persona, WorldDate now)
{
    const WorldDate at = measuringDate(persona, now);
    int age = at.year - persona.birthYear;
    // Someone born on day 50 of year 100 is 19 on day 49 of year 120 and 20 on day 50.
    if (at.day < persona.birthDay)
        --age;
    return age;
}

// With limits 16, 40 and 60, age 15 gives 0, 16 gives 1, 40 gives 2 and 60 gives 3. A missing
// entry skips its test, and without an elder entry the result never passes 1.
int lifeStageAtAge(const Race& race, int age)
{
    const auto& ages = race.ages;
    if (auto child = ages.find(childStage); child != ages.end() && age < child->second)
        return 0;
    if (auto adult = ages.find(adultStage); adult != ages.end() && age < adult->second)
        return 1;
    auto elder = ages.find(elderStage);
    if (elder != ages.end() && age < elder->second)
        return 2;
    return elder != ages.end() ? 3 : 1;
}

int oldAgePenaltyAtAge(const Race& race, int age)
{
    const int elderAge = stageAge(race, elderStage, 60);
    if (age < static_cast<int>(elderAge * 0.9))
        return 0;
    // Grows by 2 a year up to the elder age and by 3 after it: with elder age 60, age 60 gives 10
    // and age 70 gives 40.
    return 2 * age + std::max(age, elderAge) - 3 * elderAge + 10;
}

int ageBeyondThresholdAtAge(const Race& race, int age)
{
    // With the adult limit at 40, age 35 gives 0, 47 gives 7 and 150 gives 100.
    return std::clamp(age - stageAge(race, adultStage, 40), 0, 100);
}

int Manager::lifeStageOf(int entity)
{
    const Race* race = nullptr;
    int age = 0;
    // Callers ask only for people; anyone else counts as an adult.
    if (!raceAndAge(*this, entity, race, age))
        return 1;
    return lifeStageAtAge(*race, age);
}

int Manager::oldAgePenalty(int entity)
{
    const Race* race = nullptr;
    int age = 0;
    if (gameDifficulty == 0 || !raceAndAge(*this, entity, race, age))
        return 0;
    return oldAgePenaltyAtAge(*race, age);
}

int Manager::halfOldAgePenalty(int entity)
{
    return oldAgePenalty(entity) / 2;
}

int Manager::ageBeyondThreshold(int entity)
{
    const Race* race = nullptr;
    int age = 0;
    if (gameDifficulty == 0 || !raceAndAge(*this, entity, race, age))
        return 0;
    return ageBeyondThresholdAtAge(*race, age);
}

bool Manager::isOfAge(int entity)
{
    const Persona& persona = getComponent<Persona>(entity);
    if (persona.dead)
        return false;
    const std::string& raceId = getComponent<Humanoid>(entity).race;
    if (raceId.empty())
        return true;
    const CharacterDatabase& characters = CharacterDatabase::instance();
    // Searched directly because getRaceById would answer with the default race and hide the gap
    // reported below.
    const auto race = characters.races.find(raceId);
    const auto child = race == characters.races.end() ? std::map<int, int>::const_iterator{}
                                                      : race->second.ages.find(childStage);
    // The race test must come first: without a race, child is an empty iterator that may not be
    // compared.
    if (race == characters.races.end() || child == race->second.ages.end()) {
        reportHistoryGap("race " + raceId + " child age",
                         "Race " + raceId + " has no \"child\" age: its people count as grown up");
        return true;
    }
    return currentWorldDate().year - persona.birthYear >= child->second;
}
