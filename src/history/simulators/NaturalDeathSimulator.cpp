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
#include "data/history/DeathLocks.h"
#include "data/history/HistoryLog.h"
#include "data/manager/PlayerEntity.h"
#include "history/HistoryContent.h"

namespace {

constexpr int naturalDeathCause = 2;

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
    const int player = playerEntityId;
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
        // birth year and family not yet set) is never met here.
        for (const int entity : manager.view<Persona, Humanoid>()) {
            if (entity == player || manager.has<Party>(entity) || manager.getComponent<Persona>(entity).dead)
                continue;
            const std::string& race = manager.getComponent<Humanoid>(entity).race;
            if (ages == agesByRace.end() || ages->first != race)
                ages = agesByRace.find(race);
            if (ages == agesByRace.end())
                ages =
                    agesByRace.emplace(race, Ages{raceAge(race, adultAgeStage), raceAge(race, elderAgeStage)})
                        .first;
            const auto& [adult, elder] = ages->second;
            if (!adult || !elder)
                continue;
            const int age = clock.year - manager.getComponent<Persona>(entity).birthYear;
            aging.push_back({entity, age, naturalDeathChance(days, clock.daysPerYear, *adult, *elder, age)});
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
