#include "history/simulators/NaturalDeathSimulator.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Kelvane/util/Random.h"
#include "components/Humanoid.h"
#include "components/Party.h"
#include "components/Persona.h"
#include "core/RecentDate.h"
#include "data/character/Race.h"
#include "data/history/DeathLocks.h"
#include "data/history/HistoryLog.h"
#include "data/manager/PlayerEntity.h"
#include "history/HistoryContent.h"
#include "history/HistoryParallel.h"

namespace {

constexpr int naturalDeathCause = 2;

// Someone who may die of age. The race is left for the walk in order where its ages have a gap,
// which that walk tells.
struct Mortal
{
    int entity;
    int age;
    double chance;
    const std::string* race;
};

using Mortals = Kelvane::View<Persona, Humanoid>;

// Some tens of microseconds of reading.
constexpr std::size_t mortalsPerChunk = 2048;

// The living at places [begin, end) of the walk, in its order. Reads only.
void findMortals(const Manager& manager, const Mortals& people, const WorldClock& clock, int days,
                 std::size_t begin, std::size_t end, std::vector<Mortal>& found)
{
    const std::vector<int>& ids = people.drivingIds();
    const int player = playerEntityId;
    // A handful of races, neighbours in the walk mostly of one: the last met is tried first.
    struct Ages
    {
        const std::string* race;
        std::optional<int> adult;
        std::optional<int> elder;
    };
    std::vector<Ages> met;
    std::size_t last = 0;
    for (std::size_t at = begin; at < end; ++at) {
        const int entity = ids[ids.size() - 1 - at];
        if (entity == player || !people.holdsAll(entity) || manager.has<Party>(entity))
            continue;
        const Persona& persona = manager.getComponent<Persona>(entity);
        if (persona.dead)
            continue;
        const std::string& own = manager.getComponent<Humanoid>(entity).race;
        if (last >= met.size() || *met[last].race != own) {
            for (last = 0; last < met.size() && *met[last].race != own; ++last) {
            }
            if (last == met.size()) {
                const Race* record = definedRace(own);
                met.push_back({&own, record ? definedRaceAge(*record, adultAgeStage) : std::nullopt,
                               record ? definedRaceAge(*record, elderAgeStage) : std::nullopt});
            }
        }
        const auto& [race, adult, elder] = met[last];
        const int age = clock.year - persona.birthYear;
        if (adult && elder)
            found.push_back(
                {entity, age, naturalDeathChance(days, clock.daysPerYear, *adult, *elder, age), nullptr});
        else
            found.push_back({entity, age, 0.0, &own});
    }
}

} // namespace

double naturalDeathChance(int days, int daysPerYear, int adultAge, int elderAge, int age)
{
    if (age < adultAge)
        return 0.0;
    const int span = elderAge - adultAge;
    const int past = age - adultAge;
    double factor = 0.02;
    if (age <= adultAge + span / 4)
        factor = 0.005;
    else if (age <= adultAge + span / 2)
        factor = 0.0075;
    else if (age <= adultAge + (3 * span) / 4)
        factor = 0.01;
    const int quarterYear = std::max(1, daysPerYear / 4);
    return static_cast<double>(days) / quarterYear * past * factor;
}

void NaturalDeathSimulator::run(int days)
{
    const auto log = settlementsLog();
    std::vector<int> dying;
    // Looked up once per race met in the run: the people are many, their races few, and neighbours in
    // the walk mostly alike.
    using Ages = std::pair<std::optional<int>, std::optional<int>>;
    std::unordered_map<std::string, Ages> agesByRace;
    auto ages = agesByRace.end();
    struct Aging
    {
        int entity;
        int age;
        double chance;
        bool dies = false;
    };
    std::vector<Aging> aging;
    {
        WorldLockSet locks{{manager.mutex, LockMode::Shared}};
        // Every person, of a family or not. The groups of a batch run one after another on one task and
        // no other thread makes people while it runs, so a person a simulator is still making (its
        // birth year and family not yet set) is never met here. The records are read on the pool's
        // idle workers too; a race with a gap in its ages is asked in the walk's order, which tells it.
        const Mortals people = manager.view<Persona, Humanoid>();
        const std::size_t places = people.drivingIds().size();
        std::vector<std::vector<Mortal>> living((places + mortalsPerChunk - 1) / mortalsPerChunk);
        history::forEachChunk(places, mortalsPerChunk, [&](std::size_t begin, std::size_t end) {
            findMortals(manager, people, clock, days, begin, end, living[begin / mortalsPerChunk]);
        });
        for (const std::vector<Mortal>& chunk : living)
            for (const Mortal& person : chunk) {
                if (!person.race) {
                    aging.push_back({person.entity, person.age, person.chance});
                    continue;
                }
                const std::string& race = *person.race;
                if (ages == agesByRace.end() || ages->first != race)
                    ages = agesByRace.find(race);
                if (ages == agesByRace.end())
                    ages =
                        agesByRace
                            .emplace(race, Ages{raceAge(race, adultAgeStage), raceAge(race, elderAgeStage)})
                            .first;
                const auto& [adult, elder] = ages->second;
                if (!adult || !elder)
                    continue;
                aging.push_back({person.entity, person.age,
                                 naturalDeathChance(days, clock.daysPerYear, *adult, *elder, person.age)});
            }
    }
    // One draw each, in the walk's order; the engine is let go now and then, for the other groups draw
    // from it too.
    constexpr std::size_t drawnPerHold = 256;
    for (std::size_t first = 0; first < aging.size(); first += drawnPerHold) {
        auto engine = Kelvane::globalRandomEngine.hold();
        for (std::size_t at = first; at < std::min(aging.size(), first + drawnPerHold); ++at)
            aging[at].dies = aging[at].chance > Kelvane::randomDouble(engine);
    }
    for (const Aging& person : aging) {
        if (!person.dies)
            continue;
        dying.push_back(person.entity);
        log->info("Entity {} died of natural causes at the age of {}, chance {}", person.entity, person.age,
                  person.chance);
    }
    if (dying.empty())
        return;
    DeathLocks locks(manager);
    for (const int entity : dying) {
        const WorldDate date = recentDate(clock, days);
        manager.recordWorldDeath(entity, date.year, date.day, naturalDeathCause);
    }
}
