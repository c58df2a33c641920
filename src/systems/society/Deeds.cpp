/*
 * Holds the checks, the payment and the bookkeeping that deeds share. A deed runs its checks
 * first, and each one that refuses posts its own message, so chaining them with a short circuit
 * gives the player a single reason. Only then does it pay and stamp the target. Stamps live in the
 * target's Producer under the deed's name, so one deed's wait does not hold up a different deed.
 */
#include "systems/society/Deeds.h"

#include "components/Action.h"
#include "components/Actor.h"
#include "components/Name.h"
#include "components/Position2D.h"
#include "components/Producer.h"
#include "components/Stamina.h"
#include "Kelvane/text/Markup.h"
#include "core/WorldClock.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "systems/items/ItemHelper.h"
#include "systems/movement/MovementRules.h"

namespace {
constexpr int kTooSoonMessage = 534;
constexpr int kDeedOutOfReachMessage = 88;
constexpr int kNoStaminaMessage = 58;
constexpr int kDeedTiredSound = 69;
} // namespace

bool DeedSystem::checkDeedCooldown(const std::string& deed, const Action& action)
{
    // Merely asking gives the target an empty Producer if it had none.
    Producer& producer = manager->getOrAdd<Producer>(action.target);
    const auto minuteStamp = producer.delayMinutes.find(deed);
    if (minuteStamp == producer.delayMinutes.end())
        return true;
    // A minute without its day is a broken record: it blocks nothing.
    const auto dayStamp = producer.delayDays.find(deed);
    if (dayStamp == producer.delayDays.end())
        return true;
    const WorldClock& clock = WorldClock::instance();
    float minute = minuteStamp->second;
    int day = dayStamp->second.day;
    int year = dayStamp->second.year;
    // Stamps are stored unfolded, as today's date with a minute beyond the day's end, and are
    // folded here. If a day had 1440 minutes, a deed at minute 600 of day 5 would be stored as
    // minute 2040 of day 5 and fold to minute 600 of day 6.
    while (minute > static_cast<float>(clock.minutesPerDay)) {
        minute -= static_cast<float>(clock.minutesPerDay);
        ++day;
    }
    // Days count from 1, so the last day of the year is kept and the one after it becomes day 1 of
    // the next.
    while (day > clock.daysPerYear) {
        day -= clock.daysPerYear;
        ++year;
    }
    // The target is free again from the stamped minute itself: in the example above, minute 599 of
    // day 6 still refuses and 600 allows.
    if (clock.year > year || (clock.year == year && clock.day > day) ||
        (clock.year == year && clock.day == day && minute <= clock.minute))
        return true;
    ItemHelper::postMessage(kTooSoonMessage, fullNameOf(action.target));
    return false;
}

bool DeedSystem::isNextToTarget(int actor, const Action& action)
{
    // Sharing the tile counts as near enough. If either side lacks a position, it is treated as
    // out of reach.
    if (manager->has<Position2D>(actor) && manager->has<Position2D>(action.target) &&
        MovementRules::reach(manager->getComponent<Position2D>(actor).grid(),
                             manager->getComponent<Position2D>(action.target).grid()) <= 1)
        return true;
    ItemHelper::postMessage(kDeedOutOfReachMessage);
    return false;
}

void DeedSystem::grantDeedExperience(int actor, ExpSourceKind source)
{
    SkillDatabase::instance().awardExperience(*manager, actor, source, kAnyWeaponType, "", "", 1);
}

bool DeedSystem::playerHasStamina(float cost)
{
    const int player = ItemHelper::playerEntity();
    if (!manager->has<Stamina>(player))
        return true;
    const Stamina& stamina = manager->getComponent<Stamina>(player);
    // Stamina counts what has been used, rising towards the maximum. With a maximum of 100 and a
    // cost of 40, a value of 60 still passes and 61 does not.
    if (stamina.stamina + cost <= stamina.maxStamina)
        return true;
    ItemHelper::postMessage(kNoStaminaMessage);
    MovementRules::playSound(kDeedTiredSound);
    return false;
}

void DeedSystem::payDeed(int actor, float stamina)
{
    if (manager->has<Stamina>(actor))
        manager->getComponent<Stamina>(actor).stamina += stamina;
    if (actor == ItemHelper::playerEntity())
        WorldClock::instance().advance(1.0f);
    if (manager->has<Actor>(actor))
        manager->getComponent<Actor>(actor).time += 1.0f;
}

void DeedSystem::stampDeed(const std::string& deed, int target)
{
    const WorldClock& clock = WorldClock::instance();
    Producer& producer = manager->getOrAdd<Producer>(target);
    producer.delayMinutes[deed] = clock.minute + static_cast<float>(clock.minutesPerDay);
    producer.delayDays[deed] = ProducerDelayDay{clock.day, clock.year};
}

std::string DeedSystem::fullNameOf(int entity) const
{
    return manager->has<Name>(entity) ? Kelvane::escapeMarkup(manager->getComponent<Name>(entity).getFullName())
                                      : std::string();
}
