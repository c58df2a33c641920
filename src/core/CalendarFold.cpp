// Manager::advanceCalendar: the clock's whole days go into its date, and every time the components keep
// on the clock's minute counter moves back by as much.

#include <functional>
#include <vector>

#include "components/AbilityUser.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Consumer.h"
#include "components/Controlled.h"
#include "components/DamageApplier.h"
#include "components/Effects.h"
#include "components/Health.h"
#include "components/LightSource.h"
#include "components/Player.h"
#include "components/Stamina.h"
#include "components/Temporary.h"
#include "core/WorldClock.h"
#include "data/manager/Manager.h"
#include "data/manager/System.h"
#include "data/world/WeatherDatabase.h"

namespace {

using TimeShift = std::function<void(Kelvane::Manager&, float folded)>;

// −1 marks an effect that never runs out; moved back it would end at the first midnight.
void shiftUnlessEndless(float& time, float folded)
{
    // A float holds -1 exactly, so the comparison needs no tolerance.
    if (time != -1.0f)
        time -= folded;
}

// Walks a storage from its last entity to its first.
template <typename T> TimeShift shiftEvery(void (*shift)(T&, float))
{
    // Only the function pointer is captured. The storage is looked up in the manager on each call,
    // so the list of holders is not tied to one manager.
    return [shift](Kelvane::Manager& manager, float folded) {
        auto& components = manager.getStorage<T>().components;
        // Counting n down to 1 and indexing n - 1 keeps the unsigned counter from wrapping, and an
        // empty storage is passed over.
        for (std::size_t n = components.size(); n > 0; --n)
            shift(components[n - 1], folded);
    };
}

// Every holder of clock times, in the order they are shifted; a new kind of time value joins here.
const std::vector<TimeShift>& timeHolders()
{
    // Built on the first call and reused afterwards. The + turns each lambda into the plain
    // function pointer shiftEvery takes, so these lambdas cannot capture anything.
    static const std::vector<TimeShift> holders{
        shiftEvery<Player>(+[](Player& p, float f) {
            // Results below zero are expected: with a fold of 1440, a save at minute 1400 becomes
            // -40, and at minute 10 of the new day the difference is still 50.
            p.lastSaveMinute -= f;
            p.sensedTime -= f;
            p.combatMusicCheckTime -= f;
            p.lastRespawnPass -= f;
            p.lastTemporaryRun -= f;
            p.lastOrderTime -= f;
        }),
        shiftEvery<Health>(+[](Health& h, float f) { h.lastRegeneration -= f; }),
        shiftEvery<Stamina>(+[](Stamina& s, float f) { s.lastRegeneration -= f; }),
        shiftEvery<DamageApplier>(+[](DamageApplier& d, float f) { d.lastApplication -= f; }),
        shiftEvery<Actor>(+[](Actor& a, float f) {
            // The queued actions keep start times on the same clock, so they move together with
            // the actor's own time.
            a.time -= f;
            for (Action& action : a.actionQueue)
                action.startTime -= f;
        }),
        shiftEvery<ArtificialIntelligence>(+[](ArtificialIntelligence& ai, float f) {
            // Only the mapped value is a time; the key stays as it is.
            for (auto& entry : ai.awareness)
                entry.second -= f;
        }),
        shiftEvery<Controlled>(+[](Controlled& c, float f) { c.lastUpdate -= f; }),
        shiftEvery<AbilityUser>(+[](AbilityUser& user, float f) {
            for (auto& entry : user.lastUse)
                entry.second -= f;
        }),
        shiftEvery<Effects>(+[](Effects& e, float f) {
            // These two move without a test for -1, while the end times below may be endless and
            // go through shiftUnlessEndless.
            e.lastMinuteStep -= f;
            e.hideEndTime -= f;
            for (ActiveEffect& effect : e.activeEffects)
                shiftUnlessEndless(effect.endTime, f);
            for (auto& entry : e.stackEndTimes)
                shiftUnlessEndless(entry.second, f);
            for (ActiveAmplifier& amplifier : e.activeAmplifiers)
                shiftUnlessEndless(amplifier.endTime, f);
            for (auto& entry : e.damageOverTime) {
                shiftUnlessEndless(entry.second.endTime, f);
                // Moves even when the effect is endless, because its ticks are still timed by the
                // clock.
                entry.second.lastTick -= f;
            }
        }),
        shiftEvery<Temporary>(+[](Temporary& t, float f) { t.endTime -= f; }),
        shiftEvery<LightSource>(+[](LightSource& l, float f) { shiftUnlessEndless(l.finish, f); }),
        shiftEvery<Consumer>(+[](Consumer& c, float f) {
            c.lastFoodStep -= f;
            c.lastWaterStep -= f;
        }),
        [](Kelvane::Manager&, float f) {
            // Weather times sit in a shared database and not in a component storage, so the
            // manager is not needed here.
            for (WeatherDefinition& weather : WeatherDatabase::instance().definitions) {
                weather.lastCheck -= f;
                weather.startTime -= f;
            }
        },
        [](Kelvane::Manager& manager, float f) {
            // Systems that keep clock times of their own shift them in foldClock; an entry that is
            // not a System is skipped.
            for (const auto& system : manager.systems)
                if (auto* game = dynamic_cast<System*>(system.get()))
                    game->foldClock(f);
        },
    };
    return holders;
}

} // namespace

void Manager::advanceCalendar(WorldClock& clock)
{
    // Both lengths are used as divisors below, so a calendar lacking either is left untouched.
    if (clock.minutesPerDay <= 0 || clock.daysPerYear <= 0)
        return;
    // The cast drops the fraction of a minute: with 1440 minutes per day, minute 3000.5 gives 2
    // days.
    const long long days = static_cast<long long>(clock.minute) / clock.minutesPerDay;
    if (days <= 0)
        return;
    long long day = clock.day + days;
    // Days count from 1, hence the day - 1 in the division. With 360 days per year, day 360 stays
    // in its year, day 361 becomes day 1 of the next, and day 720 becomes day 360 of the next.
    if (day > clock.daysPerYear) {
        const long long years = (day - 1) / clock.daysPerYear;
        clock.year += static_cast<int>(years);
        day -= years * clock.daysPerYear;
    }
    clock.day = static_cast<int>(day);
    // Whole days only, so the clock keeps its time of day: 3000.5 - 2880 leaves 120.5.
    const float folded = static_cast<float>(days * clock.minutesPerDay);
    clock.minute -= folded;
    // The holders move by the same amount as the clock, which keeps elapsed and remaining times as
    // they were. A holder left out would see its times jump by whole days.
    for (const TimeShift& shift : timeHolders())
        shift(*this, folded);
}
