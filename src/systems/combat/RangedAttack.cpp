/*
 * Carries out queued shots at a bare tile, one per weapon slot that can pay and reach. update
 * picks the actors whose front action is such a shot and passes them to shoot, which takes the
 * action off the queue and charges the time once for all slots. Stamina counts upwards here: it is
 * strain that must stay within maxStamina.
 */
#include "systems/combat/RangedAttack.h"

#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/Equipment.h"
#include "components/Fighter.h"
#include "components/Position2D.h"
#include "components/Sight.h"
#include "components/Stamina.h"
#include "core/WorldClock.h"
#include "data/manager/PlayerEntity.h"
#include "systems/combat/AttackLog.h"
#include "systems/combat/CombatSupport.h"
#include "systems/combat/EntityAttack.h"
#include "systems/items/ItemHelper.h"
#include "systems/items/NeedsAndWear.h"
#include "systems/movement/MovementRules.h"

namespace {

constexpr int kShotTiredMessage = 58;
constexpr int kShotTiredSound = 69;
constexpr int kBowSlot = 8;

// A shot with a target id is not handled here, even if it also carries a position.
bool isShotAtPlace(const Actor& actor)
{
    if (actor.actionQueue.empty())
        return false;
    const Action& front = actor.actionQueue.front();
    return front.type == ActionType::Shooting && front.position != Kelvane::noPosition && front.target == 0;
}

} // namespace

int RangedAttack::update(float)
{
    if (MovementRules::inputPaused(*manager))
        return 0;
    // Last to first, as the views walk.
    const std::vector<int>& actors = manager->getStorage<Actor>().direct;
    for (auto at = actors.rbegin(); at != actors.rend(); ++at) {
        const int entity = *at;
        Actor& actor = manager->getComponent<Actor>(entity);
        if (!isShotAtPlace(actor) || !manager->has<Equipment>(entity) || !manager->has<Position2D>(entity))
            continue;
        selectEntityLog(*manager, entity);
        if (checkFear(*manager, entity, actor))
            continue;
        shoot(entity, actor);
    }
    return 0;
}

void RangedAttack::shoot(int entity, Actor& actor)
{
    const int player = playerEntityId.load();
    // Same cost as a blow: what the shooter carries against its strength and endurance.
    const float cost = EntityAttack::attackCost(*manager, entity);
    auto* stamina = Combat::componentOrNull<Stamina>(*manager, entity);
    // With a maximum of 20 and 17 already spent, a cost of 3 still fits and 4 does not. Only the
    // player's action is dropped; another shooter keeps it queued and is charged no time.
    if (stamina && stamina->stamina + cost > stamina->maxStamina) {
        if (entity != player)
            return;
        ItemHelper::postMessage(kShotTiredMessage);
        MovementRules::playSound(kShotTiredSound);
        Combat::logInfo("RangedAttack: Not enough stamina.");
        actor.actionQueue.pop_front();
        return;
    }
    const Kelvane::GridPosition from = manager->getComponent<Position2D>(entity).grid();
    int shots = 0;
    for (int slot : attackSlots(*manager, entity)) {
        Equipment& equipment = manager->getComponent<Equipment>(entity);
        const int item = static_cast<int>(equipment.slots[static_cast<std::size_t>(slot)]);
        const auto* held = Combat::componentOrNull<Weapon>(*manager, item);
        // Asked again for each slot because earlier shots in this loop have raised the strain.
        if (!held || (stamina && stamina->stamina + cost > stamina->maxStamina))
            continue;
        // Copied, because the calls below change items and components and a pointer into storage
        // might not survive them.
        const Weapon weapon = *held;
        if (!checkAmmo(*manager, entity, actor, weapon, &equipment))
            // The check dropped the action: nothing was shot, so nothing is charged.
            return;
        auto* fighter = Combat::componentOrNull<Fighter>(*manager, entity);
        const bool flown = fighter && fighter->flag;
        int projectile = 0;
        // With the flag set, the range test, the ammunition and the animation are skipped, leaving
        // wear and stamina. The flag is cleared after one slot, so a second weapon takes the full
        // path.
        if (flown) {
            reduceSlotDurability(*manager, entity, equipment, kBowSlot, 1);
        } else {
            if (Combat::tileDistance(from, actor.actionQueue.front().position) > weapon.range)
                continue;
            reduceSlotDurability(*manager, entity, equipment, kBowSlot, 1);
            // Fetched again so that the slot is read as the wear left it.
            Equipment& worn = manager->getComponent<Equipment>(entity);
            projectile = processAmmo(*manager, entity, static_cast<int>(worn.slots[kBowSlot]), worn, weapon, from,
                                     actor.actionQueue.front());
            ItemHelper::recomputeCarriedWeight(*manager, worn);
        }
        if (stamina)
            stamina->stamina += cost;
        if (flown)
            fighter->flag = false;
        else
            queueAttackAnimation(*manager, weapon, actor, from, projectile, shots > 0 ? followUpDelay : 0.0f);
        ++shots;
    }
    const float time = attackSpeed(*manager, entity);
    // The world clock moves only if the player really shot. The shooter's own time, below, is
    // charged even when each slot was out of range.
    if (entity == player && shots > 0)
        WorldClock::instance().advance(time);
    if (auto* sight = Combat::componentOrNull<Sight>(*manager, player))
        sight->fovDirty = true;
    Combat::logInfo("RangedAttack: Attack performed.");
    actor.actionQueue.pop_front();
    actor.time += time;
}
