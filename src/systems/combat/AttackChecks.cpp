// The checks every attack passes before its blow: fear, ammunition, a hidden target, a deflection, and
// the flight of the weapon that the player sees.
#include <cmath>

#include "Kelvane/map/GridShapes.h"
#include "Kelvane/util/Random.h"
#include "components/AbilityUser.h"
#include "components/Actor.h"
#include "components/Effects.h"
#include "components/Equipment.h"
#include "components/Fighter.h"
#include "components/Item.h"
#include "components/Position2D.h"
#include "core/WorldClock.h"
#include "core/animations/MakeAbilityAnimation.h"
#include "core/maps/RegionMap.h"
#include "data/manager/PlayerEntity.h"
#include "systems/abilities/AbilityRange.h"
#include "systems/combat/AttackLog.h"
#include "systems/combat/BaseAttack.h"
#include "systems/combat/CombatSupport.h"
#include "systems/items/ItemHelper.h"

namespace {

constexpr int kTooAfraidToAttackMessage = 302;
constexpr int kNoArrowsMessage = 136;
constexpr int kNoBoltsMessage = 137;
// An index into Equipment::slots. It appears in no row of coveringSlots, so an item held there
// adds nothing to armorByHitLocation.
constexpr int kQuiverSlot = 4;
constexpr int kArrowItemType = 15;
constexpr int kBoltItemType = 21;

void dropFrontAction(Actor& actor)
{
    // Calling pop_front on an empty queue is undefined behaviour, hence the test.
    if (!actor.actionQueue.empty())
        actor.actionQueue.pop_front();
}

// Records that hold back a later one go in front of the last queued record, so that a follow-up
// flight does not wait for the animation already playing.
void queueFlight(Manager& manager, AbilityAnimation animation)
{
    // The insertion point end() - 1 exists only when the queue holds something. With A and B
    // queued, a new flight C gives A, C, B.
    if (manager.animationQueue.empty())
        manager.animationQueue.push_back(std::move(animation));
    else
        manager.animationQueue.insert(manager.animationQueue.end() - 1, std::move(animation));
}

} // namespace

bool Combat::tileVisible(const Kelvane::GridPosition& tile)
{
    const RegionMap& map = RegionMap::instance();
    // The bounds test has to come before tileAt, and a tile off the map counts as unseen.
    if (!map.isInBounds(tile))
        return false;
    // The ground decides: a creature seen standing on unseen ground does not make its tile seen.
    const auto& layers = map.tileAt(tile);
    // A tile without layers counts as visible. The test also keeps front() from being called on an
    // empty list.
    return layers.empty() || layers.front().visible;
}

// Returns true when fear stops the attack, the opposite sense to checkAmmo, where true means the
// attack may go on. Just the front action is dropped, and whatever was queued behind it remains.
bool BaseAttack::checkFear(Manager& manager, int entity, Actor& actor)
{
    const Effects& effects = manager.getOrAddEffects(entity);
    if (!effects.hasEffectKind(EffectKind::Fear, WorldClock::instance().minute))
        return false;
    if (entity == playerEntityId.load())
        ItemHelper::postMessage(kTooAfraidToAttackMessage);
    Combat::logInfo("RangedAttack: Player feared.");
    dropFrontAction(actor);
    return true;
}

bool BaseAttack::checkAmmo(Manager& manager, int entity, Actor& actor, const Weapon& weapon,
                           const Equipment* equipment)
{
    const int type = weapon.weaponType;
    // Other weapons need no ammunition, and an entity without Equipment may shoot without any.
    if ((type != Combat::kBow && type != Combat::kCrossbow) || !equipment)
        return true;
    const int needed = type == Combat::kBow ? kArrowItemType : kBoltItemType;
    const int ammo = static_cast<int>(equipment->slots[kQuiverSlot]);
    if (ammo != 0) {
        // The item has to match the weapon: a bow with bolts (type 21) in the quiver fails just
        // like one with an empty quiver. The check only looks at the item and uses nothing up.
        const auto* item = Combat::componentOrNull<Item>(manager, ammo);
        if (item && item->itemType == needed)
            return true;
    }
    if (entity == playerEntityId.load())
        ItemHelper::postMessage(type == Combat::kBow ? kNoArrowsMessage : kNoBoltsMessage);
    if (ammo != 0)
        Combat::logInfo("EntityAttack: No ammo available");
    else
        Combat::logInfo("BaseAttack: No ammo available");
    dropFrontAction(actor);
    return false;
}

bool BaseAttack::targetHidden(Manager& manager, Actor& actor, int target)
{
    const auto* effects = Combat::componentOrNull<Effects>(manager, target);
    // An end time equal to the current minute already counts as over.
    if (!effects || effects->hideEndTime <= WorldClock::instance().minute)
        return false;
    // The whole queue goes here, not just the front action as with fear or missing ammunition, so
    // no later blow in the queue is carried out against the hidden target.
    actor.actionQueue.clear();
    Combat::logWarning("Attempting to attack hidden enemy. Clearing actions.");
    return true;
}

// Returns true whenever the target has a deflection with a chance other than 0, whether the shot
// is turned back or glances aside. The outcome is passed on through the front action, which
// animateDeflection rewrites, and not through the return value.
bool BaseAttack::tryDeflect(Manager& manager, int attacker, Actor& actor, const Weapon& weapon)
{
    if (actor.actionQueue.empty())
        return false;
    const Action& front = actor.actionQueue.front();
    const float now = WorldClock::instance().minute;
    float chance = 0.0f;
    std::string effectName;
    for (const ActiveEffect& active : manager.getOrAddEffects(front.target).activeEffects) {
        // An end time of -1 never runs out.
        if (active.endTime >= 0.0f && active.endTime < now)
            continue;
        // Chances are not added up: the last unexpired deflection found sets both the chance and
        // the name used for its animation.
        for (const AbilityEffect& effect : active.ability.effects) {
            if (effect.kind == EffectKind::Deflection) {
                chance = Combat::floatValue(effect.value);
                effectName = active.ability.name;
            }
        }
    }
    if (chance == 0.0f)
        return false;
    // A chance of 0.3 turns the shot back on a roll of 0.3 or less. Any higher roll sends it
    // aside.
    const bool turnedBack = chance >= static_cast<float>(Kelvane::randomDouble());
    Kelvane::GridPosition target = front.position;
    // An action may name a target without a tile, in which case the tile the target stands on is
    // used.
    if (target == Kelvane::noPosition) {
        if (const auto* at = Combat::componentOrNull<Position2D>(manager, front.target))
            target = at->grid();
    }
    const auto* from = Combat::componentOrNull<Position2D>(manager, attacker);
    // Without range or a known starting tile there is no flight to draw, and the front action
    // keeps its target and position.
    if (weapon.range > 0 && from)
        animateDeflection(manager, attacker, actor, from->grid(), target, weapon, effectName, turnedBack);
    return true;
}

void BaseAttack::animateDeflection(Manager& manager, int attacker, Actor& actor, const Kelvane::GridPosition& from,
                                   const Kelvane::GridPosition& target, const Weapon& weapon,
                                   const std::string& effectName, bool turnedBack)
{
    // This is a reference into the queue, which must not be empty. tryDeflect has checked that,
    // and writing through it is what redirects the blow.
    Action& front = actor.actionQueue.front();
    const Kelvane::PositionList flight = Kelvane::linePositions(from, target, weapon.range);
    manager.animationQueue.push_back(makeAbilityAnimation(weapon.attackAnimation, from, flight));
    if (!effectName.empty())
        manager.animationQueue.push_back(makeAbilityAnimation(effectName, target, {target}, front.target));
    if (turnedBack) {
        // The way back is the flight in reverse with the attacker's own tile at the end. The
        // action then names the attacker as its target. This branch returns before processAmmo is
        // reached.
        Kelvane::PositionList back(flight.rbegin(), flight.rend());
        back.push_back(from);
        front.target = attacker;
        front.position = from;
        manager.animationQueue.push_back(makeAbilityAnimation(weapon.attackAnimation, target, back));
        return;
    }
    const int length = Kelvane::randomInt(3, 6);
    // The vector below points from the target to the attacker, so turning it by 135 or 225 degrees
    // sends the shot onward past the target, 45 degrees to either side of its line. With the
    // attacker 4 tiles along x, (4, 0) turned by 135 becomes about (-2.8, 2.8).
    const double turn = glm::radians(Kelvane::randomBool() ? 135.0 : 225.0);
    const glm::dvec2 home(from.x - target.x, from.y - target.y);
    glm::dvec2 away(home.x * std::cos(turn) - home.y * std::sin(turn), home.x * std::sin(turn) + home.y * std::cos(turn));
    // When both tiles are the same the vector is zero, and normalizing it would divide by zero.
    if (glm::length(away) > 0.0)
        away = glm::normalize(away);
    const Kelvane::PositionList wide = Kelvane::rayPositions(target, glm::vec2(away), length);
    if (!wide.empty())
        front.position = wide.back();
    // The shot now flies at a tile and not at an entity. Position and target are set before
    // processAmmo, which receives this action.
    front.target = 0;
    if (auto* fighter = Combat::componentOrNull<Fighter>(manager, attacker))
        fighter->flag = true;
    int projectile = 0;
    if (auto* equipment = Combat::componentOrNull<Equipment>(manager, attacker)) {
        const int item = static_cast<int>(equipment->slots[8]);
        // The carried weight is recomputed after processAmmo, so that any change it makes to the
        // equipment is counted.
        projectile = processAmmo(manager, attacker, item, *equipment, weapon, from, front);
        ItemHelper::recomputeCarriedWeight(manager, *equipment);
    }
    manager.animationQueue.push_back(makeAbilityAnimation(weapon.attackAnimation, target, wide, projectile));
}

void BaseAttack::queueAttackAnimation(Manager& manager, const Weapon& weapon, const Actor& actor,
                                      const Kelvane::GridPosition& from, int projectile, float delay)
{
    if (actor.actionQueue.empty())
        return;
    const Action& front = actor.actionQueue.front();
    // The animation is skipped only when both ends are unseen: a shot coming out of the dark or
    // going into it is still shown.
    if (front.position != Kelvane::noPosition && !Combat::tileVisible(front.position) && !Combat::tileVisible(from))
        return;
    if (weapon.attackAnimation.empty())
        return;
    AbilityAnimation animation = makeAbilityAnimation(
        weapon.attackAnimation, from, Kelvane::linePositions(from, front.position, weapon.range), projectile);
    animation.startDelay = delay;
    queueFlight(manager, std::move(animation));
}

int BaseAttack::selectedAbilityRange(Manager& manager, const AbilityUser& user)
{
    // With nothing chosen there is no ability to measure: one step, not the default ability's reach.
    if (user.usedSlot == -1 && user.selectedSlot == -1)
        return 1;
    // The used slot takes precedence over the selected one, with -1 meaning none. A slot outside
    // the bar falls back to the default ability, so 12 in a bar of 10 measures that one.
    const int slot = user.usedSlot != -1 ? user.usedSlot : user.selectedSlot;
    const bool inBar = slot >= 0 && static_cast<std::size_t>(slot) < user.slots.size();
    return getAbilityRange(manager, inBar ? user.abilityInSlot(slot) : user.defaultAbility, user.weapon);
}
