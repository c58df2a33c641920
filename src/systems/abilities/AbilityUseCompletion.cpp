// After a use's animation: its effects applied, a second swing with the other hand, and the bill paid
// in time, cooldown, stamina, health, items and ammunition.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Kelvane/util/Random.h"
#include "components/AbilityUser.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/Durability.h"
#include "components/Effects.h"
#include "components/Equipment.h"
#include "components/Health.h"
#include "components/Item.h"
#include "components/Name.h"
#include "components/Sight.h"
#include "components/Stackable.h"
#include "components/Stamina.h"
#include "components/Weapon.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/abilities/AbilityTarget.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/SkillDatabase.h"
#include "systems/abilities/AbilityModifiers.h"
#include "systems/abilities/AbilityProcessor.h"
#include "systems/abilities/ActiveEffects.h"
#include "systems/abilities/UseAbility.h"
#include "systems/abilities/UseAbilityLog.h"
#include "systems/combat/EntityAttack.h"
#include "systems/items/ItemHelper.h"
#include "systems/items/NeedsAndWear.h"
#include "data/history/DeathLocks.h"

namespace {

constexpr std::size_t kPayAmmoSlot = 4;
constexpr int kPayLeftHand = 7;
constexpr int kPayRightHand = 8;
constexpr int kPayCorpseItemType = 18;
constexpr int kUsedUpCause = 3;
constexpr int kOwnCostDamageType = 9;
// The repeat is an ordinary UseAbility action, so this name is what tells it apart, both in
// queueHoldsRepeat and when finishUse drops a creature's repeat.
constexpr const char* kRepeatActionName = "Repeat Ability";

bool queueHoldsRepeat(const Actor& actor)
{
    return std::any_of(actor.actionQueue.begin(), actor.actionQueue.end(),
                       [](const Action& action) { return action.name == kRepeatActionName; });
}

// The member pointer picks which amplifier cost is summed, so stamina and health share one loop.
// An own cost of -10 with amplifiers of -5 and 2 gives -13.
int amplifiedCost(const Ability& ability, int AbilityAmplifier::*bonus, int own)
{
    int cost = own;
    for (const std::string& id : ability.amplifiers)
        cost += SkillDatabase::instance().getAmplifier(id).*bonus;
    return cost;
}

} // namespace

// Runs the effects, then either drops a use that did not take hold, queues a second swing, or
// settles the bill through completeUse. `ability` is still read after the effects have run and the
// use is cleared, so it must stay valid through both.
void UseAbility::applyUse(int entity, const AbilityUser& user, const Ability& ability)
{
    const int type = ability.target;
    // These two target types skip the effects and the bill here; they still count as a next
    // ability for effects that wait for one.
    if (type == static_cast<int>(AbilityTarget::Other) || type == static_cast<int>(AbilityTarget::Item)) {
        endRemoveOnNextAbility(entity, ability);
        return;
    }
    useLog(UseLogLevel::Info, "UseAbility: Entity {} is casting {}. Applying effects.", entity, ability.name);
    // Effects may add components of these kinds (a summon that uses abilities), so the use works on
    // copies and looks its components up again afterwards.
    std::vector<Kelvane::GridPosition> positions = user.targetPositions;
    std::deque<int> revenge = user.revengeValues;
    const int target = user.targetEntity;
    const bool applied = AbilityProcessor::applyEffects(*manager, entity, ability, target, positions, revenge, "");
    // An effect may have taken these components from the user, and without them there is no use
    // left to finish or charge.
    if (!manager->has<AbilityUser>(entity) || !manager->has<Actor>(entity))
        return;
    // From here on the `user` parameter is left alone: adding components during the effects may
    // have moved what it refers to.
    AbilityUser& after = manager->getComponent<AbilityUser>(entity);
    Actor& actorAfter = manager->getComponent<Actor>(entity);
    after.targetPositions = std::move(positions);
    after.revengeValues = std::move(revenge);
    // A use that did not take hold returns before completeUse, so it costs no time, cooldown,
    // stamina or items, and it leaves effects marked RemoveOnNextAbility running.
    if (!applied) {
        after.clearUse();
        // A creature's action would take the use up again and apply it for free every update.
        if (entity != playerEntityId) {
            if (!actorAfter.actionQueue.empty() && actorAfter.actionQueue.front().type == ActionType::UseAbility)
                actorAfter.actionQueue.pop_front();
            after.castAnimation = AbilityAnimation{};
            after.animationQueued = false;
            after.deflected = false;
        }
        return;
    }
    // When a second swing is queued, experience and costs wait. The next pass finds the repeat in
    // the queue, gets false here and pays once for both swings.
    if (!repeatWithSecondWeapon(entity, after, actorAfter)) {
        gainSkillExperience(entity, ability);
        completeUse(entity);
        AbilityUser& done = manager->getComponent<AbilityUser>(entity);
        done.castAnimation = AbilityAnimation{};
        done.animationQueued = false;
        done.deflected = false;
    }
    endRemoveOnNextAbility(entity, ability);
}

// Ends the entity's effects that last only until it uses another ability.
void UseAbility::endRemoveOnNextAbility(int entity, const Ability& ability)
{
    if (!manager->has<Effects>(entity))
        return;
    for (ActiveEffect& effect : manager->getComponent<Effects>(entity).activeEffects) {
        // An effect of the same ability is spared, since otherwise a use would end the very effect
        // it has just put on its caster. End times are minutes on the world clock, so 0.1 lies in
        // the past as soon as the clock is beyond it; the entry itself stays in the list here.
        if (effect.ability.id != ability.id && effect.ability.hasEffect(EffectKind::RemoveOnNextAbility))
            effect.endTime = 0.1f;
    }
}

void UseAbility::gainSkillExperience(int entity, const Ability& ability)
{
    if (ability.skill.empty())
        return;
    SkillDatabase& skills = SkillDatabase::instance();
    const Skill& skill = skills.getSkill(ability.skill);
    // The id is compared because the lookup may hand back a record other than the one asked for;
    // such a skill earns nothing, and neither does a disabled one.
    if (skill.id != ability.skill || skill.disabled)
        return;
    // Sources add up: a skill with two Ability sources gains from both in one use, each with its
    // own rate and level limit.
    for (const ExpSource& source : skill.expSources) {
        if (source.kind == ExpSourceKind::Ability)
            skills.addExperience(*manager, entity, source.rate, skill.id, source.maxLevel);
    }
}

// Answers true when a swing with the other hand has been queued, which tells applyUse to hold back
// the bill. The use itself is kept, so the second swing has the same ability and target.
bool UseAbility::repeatWithSecondWeapon(int entity, AbilityUser& user, Actor& actor)
{
    if (!manager->has<Equipment>(entity))
        return false;
    // One repeat per use: a creature's first action stays at the front, so a sure repeat would
    // otherwise go on for ever and fill its queue.
    if (queueHoldsRepeat(actor))
        return false;
    const std::vector<AbilityEffect> modifiers = collectAbilityModifiers(user.currentAbility());
    const AbilityEffect* repeat = firstModifierOf(modifiers, EffectKind::RepeatAbilitySecondWeapon);
    if (!repeat)
        return false;
    // The modifier's value is the chance: 0.3 against a draw of 0.5 ends here, against a draw of
    // 0.2 it goes on.
    if (repeat->value.asFloat() < static_cast<float>(Kelvane::randomDouble(random())))
        return false;
    const Equipment& equipment = manager->getComponent<Equipment>(entity);
    const auto right = static_cast<int>(equipment.slots[kPayRightHand]);
    const auto left = static_cast<int>(equipment.slots[kPayLeftHand]);
    int other = 0;
    // The use must have been made with the weapon in one hand while the other hand also holds a
    // Weapon. Anything else there, such as an item without that component, leaves `other` at 0 and
    // no repeat follows.
    if (user.weapon != 0 && user.weapon == right && manager->has<Weapon>(left))
        other = left;
    else if (user.weapon != 0 && user.weapon == left && manager->has<Weapon>(right))
        other = right;
    if (other == 0)
        return false;
    Action again(ActionType::UseAbility, kRepeatActionName, user.targetEntity);
    // The largest float leaves the repeat practically without a time limit while it waits at the
    // back of the queue.
    again.timeLimit = FLT_MAX;
    actor.actionQueue.push_back(std::move(again));
    // finishUse later reads this field, so after a repeat the cast time charged is worked out with
    // the second weapon.
    user.weapon = other;
    user.animationQueued = false;
    return true;
}

// Charges the cast time, takes the finished action off the queue and stamps the cooldown. It must
// run before clearUse, because it still reads the current ability and weapon.
void UseAbility::finishUse(int entity, AbilityUser& user, Actor& actor)
{
    const Ability& ability = user.currentAbility();
    const float cast = getAbilityCastTime(*manager, ability, user.weapon);
    actor.time += cast;
    if (!actor.actionQueue.empty() && actor.actionQueue.front().type == ActionType::UseAbility) {
        actor.actionQueue.pop_front();
        useLog(UseLogLevel::Info, "UseAbility: Ability finished - popping action.");
    }
    const bool isPlayer = entity == playerEntityId;
    // A creature's repeat waits behind the action it repeats; it has been carried out with it.
    if (!isPlayer && !actor.actionQueue.empty() && actor.actionQueue.front().name == kRepeatActionName)
        actor.actionQueue.pop_front();
    WorldClock& clock = WorldClock::instance();
    // Only the player's cast moves the world clock; a creature's cast is charged to its own actor
    // time above.
    if (isPlayer)
        clock.advance(cast);
    // Read after the clock has advanced, so the player's cooldown counts from the end of the cast
    // and not from its start.
    user.lastUse[ability.id] = clock.minute;
    // Done after the stamp above, so an ability that lists itself here ends with 0 and not with
    // the present minute.
    for (const std::string& id : user.cooldownsToReset)
        user.lastUse[id] = 0.0f;
    user.cooldownsToReset.clear();
}

// The order matters: finishUse and payCosts need the current ability, the weight is recomputed
// once items have paid, and clearUse comes last. Components are looked up anew for each step
// instead of being held across steps that may change them.
void UseAbility::completeUse(int entity)
{
    finishUse(entity, manager->getComponent<AbilityUser>(entity), manager->getComponent<Actor>(entity));
    payCosts(entity, manager->getComponent<AbilityUser>(entity));
    if (manager->has<Equipment>(entity))
        ItemHelper::recomputeCarriedWeight(*manager, manager->getComponent<Equipment>(entity));
    manager->getComponent<AbilityUser>(entity).clearUse();
    const int player = playerEntityId;
    // The player's view is marked for recomputing whoever the user was, since a creature's ability
    // can also change what the player sees.
    if (manager->has<Sight>(player))
        manager->getComponent<Sight>(player).fovDirty = true;
}

// Takes one unit from an item that pays from a tile or as the target. A stack of 3 becomes 2; a
// stack of 1, or an item that does not stack, is recorded as a death with the used-up cause.
void UseAbility::payOneUnit(int item)
{
    if (manager->has<Stackable>(item) && manager->getComponent<Stackable>(item).count > 1) {
        --manager->getComponent<Stackable>(item).count;
        return;
    }
    const WorldClock& clock = WorldClock::instance();
    // Taken before the death is recorded and held until the function returns.
    DeathLocks locks(*manager);
    manager->recordWorldDeath(item, clock.year, clock.day, kUsedUpCause);
}

// Searches the use's target tiles and pays with the first match, so one unit goes even when
// several tiles could pay. With a name, the layer's name decides and `itemType` is ignored; with
// an empty name, the item type or a usable corpse decides.
bool UseAbility::payFromTiles(const AbilityUser& user, int caster, const std::string& name, int itemType)
{
    const RegionMap& region = RegionMap::instance();
    for (const Kelvane::GridPosition& position : user.targetPositions) {
        for (const TileLayer& layer : region.tileAt(position)) {
            const int item = layer.entityId;
            if (item == 0)
                continue;
            const bool pays = !name.empty() ? layer.name == name
                                            : (manager->has<Item>(item) && manager->getComponent<Item>(item).itemType == itemType) ||
                                                  (itemType == kPayCorpseItemType && manager->isCorpseFor(item, caster));
            if (pays) {
                payOneUnit(item);
                return true;
            }
        }
    }
    return false;
}

// Settles everything but time and cooldown. Costs are signed amounts that are added, so a negative
// number takes away and a positive one gives back.
void UseAbility::payCosts(int entity, AbilityUser& user)
{
    // A copy, because the steps below may kill the user or change its components while the costs
    // are still being read.
    const Ability ability = user.currentAbility();
    const int target = user.targetEntity;
    if (manager->has<Stamina>(entity)) {
        manager->getComponent<Stamina>(entity).stamina +=
            static_cast<float>(amplifiedCost(ability, &AbilityAmplifier::costStamina, ability.costStamina));
    }
    if (manager->has<Health>(entity)) {
        Health& health = manager->getComponent<Health>(entity);
        // With 20 health, a cost of -25 gives -5, which is set to 0 and kills the user, who is
        // named as its own killer. A gain beyond the maximum is cut back to it.
        health.current -= static_cast<float>(amplifiedCost(ability, &AbilityAmplifier::costHealth, ability.costHealth));
        if (health.current >= health.maximum) {
            health.current = health.maximum;
            health.lastRegeneration = 0.0f;
        } else if (health.current <= 0.0f) {
            health.current = 0.0f;
            AbilityProcessor::killEntity(*manager, entity, entity, kOwnCostDamageType);
        }
    }
    if (manager->has<Equipment>(entity)) {
        // payFromTiles does the paying as part of this test, so the equipment is touched only when
        // no target tile held the named item.
        if (!ability.costItem.empty() && !payFromTiles(user, entity, ability.costItem, 0))
            consumeNamedItem(manager->getComponent<Equipment>(entity), ability.costItem);
        const int type = ability.costItemType;
        if (type != 0) {
            // For a cost by type the target itself pays first, then the equipment, then the tiles,
            // which is the reverse of the named cost's order for the last two.
            const bool targetPays = target != 0 && ((manager->has<Item>(target) &&
                                                     manager->getComponent<Item>(target).itemType == type) ||
                                                    (type == kPayCorpseItemType && manager->isCorpseFor(target, entity)));
            if (targetPays)
                payOneUnit(target);
            // Whatever the check found on the tiles pays when the equipment holds none.
            else if (!consumeTypedItem(manager->getComponent<Equipment>(entity), type))
                payFromTiles(manager->getComponent<AbilityUser>(entity), entity, "", type);
        }
        if (ability.costAmmo > 0) {
            Equipment& equipment = manager->getComponent<Equipment>(entity);
            consumeItemUnits(static_cast<int>(equipment.slots[kPayAmmoSlot]), equipment, ability.costAmmo);
        }
    }
    EntityAttack::endHideEffects(*manager, entity, ability.name);
    wearGrantingItem(entity, ability);
}

// Worn slots are searched before the backpack, so a worn item is spent while a spare is carried.
// The match is on the definition id, not on a displayed name. False means nothing was spent.
bool UseAbility::consumeNamedItem(Equipment& equipment, const std::string& name)
{
    const auto named = [&](std::uint32_t held) {
        const auto item = static_cast<int>(held);
        return item != 0 && manager->has<Name>(item) && manager->getComponent<Name>(item).definitionId == name;
    };
    for (std::size_t slot = 0; slot < kWornSlotCount; ++slot) {
        if (named(equipment.slots[slot])) {
            consumeItemUnits(static_cast<int>(equipment.slots[slot]), equipment, 1);
            return true;
        }
    }
    const auto found = std::find_if(equipment.backpack.begin(), equipment.backpack.end(), named);
    if (found == equipment.backpack.end())
        return false;
    consumeItemUnits(static_cast<int>(*found), equipment, 1);
    return true;
}

// Searches in the same order as consumeNamedItem, with the item type in place of the definition
// id.
bool UseAbility::consumeTypedItem(Equipment& equipment, int itemType)
{
    const auto typed = [&](std::uint32_t held) {
        const auto item = static_cast<int>(held);
        return item != 0 && manager->has<Item>(item) && manager->getComponent<Item>(item).itemType == itemType;
    };
    for (std::size_t slot = 0; slot < kWornSlotCount; ++slot) {
        if (typed(equipment.slots[slot])) {
            consumeItemUnits(static_cast<int>(equipment.slots[slot]), equipment, 1);
            return true;
        }
    }
    const auto found = std::find_if(equipment.backpack.begin(), equipment.backpack.end(), typed);
    if (found == equipment.backpack.end())
        return false;
    consumeItemUnits(static_cast<int>(*found), equipment, 1);
    return true;
}

// Used-up items are listed in usedUpItems and not taken from their slot or backpack here. A stack
// of 5 that pays 2 keeps 3 and stays; a stack of 2 that pays 2 reaches 0 and is listed, as is an
// item without a stack.
void UseAbility::consumeItemUnits(int item, Equipment& equipment, int count)
{
    if (item == 0)
        return;
    if (manager->has<Stackable>(item) && manager->getComponent<Stackable>(item).count > 0) {
        int& left = manager->getComponent<Stackable>(item).count;
        left -= count;
        if (left != 0)
            return;
    }
    equipment.usedUpItems.push_back(static_cast<std::uint32_t>(item));
}

// An ability granted by an item wears that item down with use; `itemEntity` 0 means no item stands
// behind it.
void UseAbility::wearGrantingItem(int entity, const Ability& ability)
{
    const int item = ability.itemEntity;
    if (item == 0 || !manager->has<Name>(item) || !manager->has<Equipment>(entity))
        return;
    Equipment& equipment = manager->getComponent<Equipment>(entity);
    // Whole-number division: a count of 5 gives a wear of 2.
    const int wear = ability.count / 2;
    if (!manager->has<Durability>(item) && manager->has<Stackable>(item)) {
        equipment.usedUpItems.push_back(static_cast<std::uint32_t>(item));
        return;
    }
    // A worn item has to be reduced through its slot; when no slot holds it, it is treated as
    // carried and reduced by entity.
    for (std::size_t slot = 0; slot < kWornSlotCount; ++slot) {
        if (static_cast<int>(equipment.slots[slot]) == item) {
            reduceSlotDurability(*manager, entity, equipment, static_cast<int>(slot), wear);
            return;
        }
    }
    reduceCarriedItemDurability(*manager, entity, item, wear);
}
