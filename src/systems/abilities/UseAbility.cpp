// The walk over the users of abilities and the checks a use passes before it is launched.

#include "systems/abilities/UseAbility.h"

#include <algorithm>
#include <cstdlib>

#include "Kelvane/ecs/BlockListSearch.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/Markup.h"
#include "components/AbilityUser.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/Effects.h"
#include "components/Equipment.h"
#include "components/Glyph.h"
#include "components/Health.h"
#include "components/Item.h"
#include "components/Name.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Stackable.h"
#include "components/Stamina.h"
#include "components/Weapon.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/abilities/AbilityTarget.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/EntityLog.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/SkillDatabase.h"
#include "data/texts/ColorText.h"
#include "data/texts/MessageDatabase.h"
#include "systems/abilities/AbilityFigures.h"
#include "systems/abilities/AbilityModifiers.h"
#include "systems/abilities/AbilityRange.h"
#include "systems/abilities/UseAbilityLog.h"
#include "systems/combat/LineOfFire.h"
#include "systems/items/ItemHelper.h"

namespace {

// Message numbers posted to the player when a use is refused; a creature's refusal is only logged
// or passes silently.
constexpr int kUseNoAmmoMessage = 4;
constexpr int kUseMissingItemTypeMessage = 13;
constexpr int kUseNoTargetMessage = 20;
constexpr int kUseTooTiredMessage = 58;
constexpr int kUseTooHurtMessage = 59;
constexpr int kUseMissingItemMessage = 60;
constexpr int kUseOutOfReachMessage = 88;
constexpr int kUseCooldownMessage = 273;
constexpr int kUseSelfHarmMessage = 571;
constexpr int kUseTiredSound = 69;
// Indexes into Equipment::slots, read by checkAmmoCost for the ammunition and the weapon that
// shoots it.
constexpr std::size_t kUseAmmoSlot = 4;
constexpr std::size_t kUseLeftHand = 7;
constexpr std::size_t kUseRightHand = 8;

// An entity without a Player component never pauses the walk, so creatures still act when there is
// no player.
bool usePaused(Manager& manager, int player)
{
    if (!manager.has<Player>(player))
        return false;
    const int state = manager.getComponent<Player>(player).state;
    return state == PlayerState::WorldMapView || state == PlayerState::DeathMessage;
}

// Removes the front action only if it is a use, so calling it on an empty queue or before another
// action changes nothing. What was planned behind the use stays, unlike with the refusals that
// clear the whole queue.
void popUseAction(Actor& actor)
{
    if (!actor.actionQueue.empty() && actor.actionQueue.front().type == ActionType::UseAbility)
        actor.actionQueue.pop_front();
}

// Target types whose user must see what it aims at.
bool needsSight(int target)
{
    using T = AbilityTarget;
    return target == static_cast<int>(T::Any) || target == static_cast<int>(T::Health) ||
           target == static_cast<int>(T::Line) || target == static_cast<int>(T::Actor);
}

// The member pointer picks which cost is added up, so stamina and health share one loop.
// Amplifiers giving 3 and 2 add 5 to the ability's own cost.
int amplifierSum(const Ability& ability, int AbilityAmplifier::*bonus)
{
    int sum = 0;
    for (const std::string& id : ability.amplifiers)
        sum += SkillDatabase::instance().getAmplifier(id).*bonus;
    return sum;
}

// Gives 0 when the ability has no modifier of this kind, so callers can add the result without
// asking first. The vector is held in a local because the found pointer is used after the search.
int firstModifierValue(const Ability& ability, EffectKind kind)
{
    const std::vector<AbilityEffect> modifiers = collectAbilityModifiers(ability);
    const AbilityEffect* found = firstModifierOf(modifiers, kind);
    return found ? found->value.asInt() : 0;
}

} // namespace

UseAbility::UseAbility(Manager& manager, SoundPlayer playSound) : BaseAttack(manager), playSound(std::move(playSound))
{
    // The parameter has the same name as the member and has just been moved from, so the member
    // must be reached through this. An empty function would throw when called, hence the default.
    if (!this->playSound) {
        this->playSound = [](int type, int volume) { AssetRegistry::instance().playSoundAtVolume(type, volume, 0); };
    }
}

std::mt19937_64& UseAbility::random()
{
    // One engine for the whole program, created on the first call. With the fixed seed, the same
    // order of rolls gives the same results on each run.
    static std::mt19937_64 engine(1);
    return engine;
}

// Runs the walk over the users and then moves the player's bar timer on. While paused neither
// happens, so uses and timer both stand still.
int UseAbility::update(float elapsedMs)
{
    const int player = playerEntityId;
    if (usePaused(*manager, player))
        return 0;
    // Only the player's chosen slot or an actor's queued use starts anything: most frames neither is
    // there, and the walk over every ability user is skipped.
    const auto& actors = manager->getStorage<Actor>().components;
    const bool playerUses =
        manager->has<AbilityUser>(player) && manager->getComponent<AbilityUser>(player).usedSlot >= 0;
    const bool queued = Kelvane::anyEntry(actors, [](const Actor& actor) {
        return !actor.actionQueue.empty() && actor.actionQueue.front().type == ActionType::UseAbility;
    });
    // One waiting use is enough to start the whole walk; useOne then turns away each entity that
    // has nothing to do.
    if (playerUses || queued)
        for (const int entity : manager->getEntities(Kelvane::componentTypeId<AbilityUser>)) {
            if (manager->has<AbilityUser>(entity))
                useOne(entity, player);
        }
    if (manager->has<AbilityUser>(player)) {
        // Keeps the timer within a second: 990 plus a frame of 16 gives 1006, which becomes 6.
        // Subtracting instead of resetting keeps the remainder, so the cycle does not drift.
        float& timer = manager->getComponent<AbilityUser>(player).barAnimationTime;
        timer += elapsedMs;
        if (timer > 1000.0f)
            timer -= 1000.0f;
    }
    return 1;
}

// Answers whether this entity has a use to carry on with. For a creature it also copies the front
// action into the user, which is where the later checks and the launch read from.
bool UseAbility::takeUseFromAction(int entity, AbilityUser& user, Actor& actor, int player)
{
    if (entity == player)
        return user.usedSlot >= 0;
    if (actor.actionQueue.empty() || actor.actionQueue.front().type != ActionType::UseAbility)
        return false;
    // Copied only once, while no slot is taken. A use waiting for its animation comes by again on
    // later updates, and copying again would undo the tiles loaded meanwhile.
    if (user.usedSlot < 0) {
        const Action& front = actor.actionQueue.front();
        user.usedSlot = front.abilitySlot;
        user.targetEntity = front.target;
        // The tile is appended because the last entry counts as the aim. Without a tile, old
        // positions are dropped so that they do not steer the new use, except for a repeated
        // ability, which goes at the same tiles again.
        if (front.position != Kelvane::noPosition)
            user.targetPositions.push_back(front.position);
        else if (front.name != "Repeat Ability")
            user.targetPositions.clear();
    }
    return true;
}

// Takes one use through its stages: reading it, waiting for the cast time, the checks, the launch,
// a possible deflection and the effects. A use can stop at any stage and resume in a later update,
// so everything above the launch runs again until the animation is done.
void UseAbility::useOne(int entity, int player)
{
    if (!manager->has<Actor>(entity))
        return;
    AbilityUser& user = manager->getComponent<AbilityUser>(entity);
    Actor& actor = manager->getComponent<Actor>(entity);
    if (!takeUseFromAction(entity, user, actor, player))
        return;
    selectEntityLog(*manager, entity);
    // Must come before the cast time and range are asked for, as both depend on the weapon.
    if (user.weapon == 0)
        manager->pickAbilityWeapon(entity, user);
    const float now = WorldClock::instance().minute;
    const bool isPlayer = entity == player;
    // A creature waits until its cast time has passed since actor.time. With a cast time of 2 and
    // actor.time at 100, it still waits at minute 101 and goes on at 102. Its action stays queued
    // meanwhile.
    if (!isPlayer && getAbilityCastTime(*manager, user.currentAbility(), user.weapon) > now - actor.time)
        return;
    if (manager->isSilenced(entity, user, now)) {
        popUseAction(actor);
        useLog(UseLogLevel::Debug, "UseAbility: Caster silenced");
        return;
    }
    if (manager->isFrightened(entity, user, now)) {
        popUseAction(actor);
        useLog(UseLogLevel::Debug, "UseAbility: Caster frightened");
        return;
    }
    if (checkTargetRange(entity, user, actor))
        return;
    if (isPlayer && refuseSelfHarm(entity, user, actor))
        return;
    if (!isPlayer && !checkSight(entity, user, actor))
        return;
    // The first refusal ends the chain, so the player hears of one failed kind of check at a time.
    // Nothing is paid here; the checks only look.
    if (!checkCooldown(entity, user) || !checkStaminaCost(entity, user) || !checkHealthCost(entity, user) ||
        !checkItemCost(entity, user))
        return;
    if (!isPlayer && targetHidden(*manager, actor, user.targetEntity)) {
        user.clearUse();
        return;
    }
    // False covers both a use dropped for lack of room and one whose animation is still queued.
    // The second comes back here on the next update.
    if (!launchAbility(entity, user))
        return;
    // Launching may have queued actions and animations; the references still hold.
    const Ability ability = user.currentAbility();
    // Once there are tiles, whatever is on top of the last one is hit, even if it is not the
    // entity first aimed at. The target entity only counts when no tiles were set.
    const int hit = user.targetPositions.empty()
                        ? user.targetEntity
                        : RegionMap::instance().topLayerAt(user.targetPositions.back()).entityId;
    if (deflectAbility(entity, ability, hit))
        return;
    applyUse(entity, user, ability);
}

// Mind the answer: true means refused, the opposite of the cost checks. A use aimed at a tile with
// no target entity passes here unmeasured.
bool UseAbility::checkTargetRange(int entity, AbilityUser& user, Actor& actor)
{
    const int target = user.targetEntity;
    if (target == 0)
        return false;
    // The player is told why the use came to nothing: the target is gone, or out of reach.
    const auto fail = [&](int message, const std::string& name) {
        if (entity == playerEntityId)
            ItemHelper::postMessage(message, name);
        user.clearUse();
        actor.actionQueue.clear();
        return true;
    };
    const std::string name = user.currentAbility().name;
    if (!manager->has<Position2D>(target)) {
        useLog(UseLogLevel::Warn, "UseAbility: Target {} no longer available in manager.", target);
        return fail(kUseNoTargetMessage, name);
    }
    const Kelvane::GridPosition own = manager->getComponent<Position2D>(entity).grid();
    const Kelvane::GridPosition at = manager->getComponent<Position2D>(target).grid();
    // Levels are compared first, so that the distance is only measured between tiles on the same
    // level.
    if (own.z != at.z) {
        useLog(UseLogLevel::Info, "UseAbility: Target in different z-level. Caster z-level {}, target z-level {}",
               own.z, at.z);
        return fail(kUseOutOfReachMessage, name);
    }
    const Ability& ability = user.currentAbility();
    const int distance = Combat::tileDistance(own, at);
    // A Rollback modifier's value lengthens the reach: a range of 1 with a rollback of 3 reaches 4
    // tiles.
    const int reach = selectedAbilityRange(*manager, user) + firstModifierValue(ability, EffectKind::Rollback);
    const int aoeRange = firstModifierValue(ability, EffectKind::AoeRange);
    // The area's range counts the centre tile, so one is taken off: an AoeRange of 3 covers
    // targets up to 2 tiles away. Either the reach or the area is enough, so such a target passes
    // even with a reach of 1.
    const int area = aoeRange != 0 ? aoeRange - 1 : 0;
    if (reach >= distance || area >= distance)
        return false;
    useLog(UseLogLevel::Info, "UseAbility: Entity {} out of range {}, aoe range {} (distance {}) of ability {}.",
           target, reach, area, distance, ability.name);
    user.animationQueued = false;
    return fail(kUseOutOfReachMessage, name);
}

// Stops a damaging ability that the player has turned on their own character. The caller must make
// sure the entity is the player, as the Player component is fetched without asking whether it
// exists.
bool UseAbility::refuseSelfHarm(int entity, AbilityUser& user, Actor& actor)
{
    Player& player = manager->getComponent<Player>(entity);
    if (player.interactionTarget != entity)
        return false;
    if (!AbilityDatabase::instance().getAbility(user.currentAbility().id).hasEffect(EffectKind::Damage))
        return false;
    user.clearUse();
    actor.actionQueue.clear();
    if (manager->has<Glyph>(entity))
        manager->getComponent<Glyph>(entity).highlight = 0;
    // The choice of target is reset along with the highlight; left in place, it would refuse the
    // next damaging use as well.
    player.interactionTarget = 0;
    ItemHelper::postMessage(kUseSelfHarmMessage);
    return true;
}

// Passes whenever there is nothing to look at: a target type that needs no sight, or no tile and
// no target with a position. Only a known tile with a blocked line refuses the use.
bool UseAbility::checkSight(int entity, AbilityUser& user, Actor& actor)
{
    if (!needsSight(user.currentAbility().target))
        return true;
    // The target's tile is stored in the use and not just looked at, so the stages after this one
    // find it as the aimed tile.
    if (user.targetPositions.empty() && user.targetEntity != 0 && manager->has<Position2D>(user.targetEntity))
        user.targetPositions.push_back(manager->getComponent<Position2D>(user.targetEntity).grid());
    if (user.targetPositions.empty())
        return true;
    const Kelvane::GridPosition own = manager->getComponent<Position2D>(entity).grid();
    if (isLineClear(*manager, RegionMap::instance(), own, user.targetPositions.back()))
        return true;
    popUseAction(actor);
    useLog(UseLogLevel::Info, "UseAbility: Target not in sight.");
    return false;
}

bool UseAbility::checkCooldown(int entity, AbilityUser& user)
{
    const Ability& ability = user.currentAbility();
    // A remainder below 0.1 minutes counts as over, so a tiny rest from float arithmetic does not
    // refuse the use: 0.05 passes, 0.5 does not.
    if (remainingCooldown(user, ability, WorldClock::instance().minute) < 0.1f)
        return true;
    if (entity == playerEntityId) {
        ItemHelper::postMessage(kUseCooldownMessage, ability.name);
        useLog(UseLogLevel::Info, "UseAbility: Player state {}", manager->getComponent<Player>(entity).state);
    } else {
        useLog(UseLogLevel::Info, "UseAbility: Ability {} is on cooldown!", ability.name);
    }
    user.clearUse();
    return false;
}

// Shared ending of the stamina, health and item refusals. Besides clearing the use, it makes the
// top entity on the caster's tile visible again.
void UseAbility::refuseCost(int entity, AbilityUser& user)
{
    user.clearUse();
    if (!manager->has<Position2D>(entity))
        return;
    RegionMap& region = RegionMap::instance();
    const Kelvane::GridPosition own = manager->getComponent<Position2D>(entity).grid();
    const TileLayer& top = region.topLayerAt(own);
    if (top.entityId != 0) {
        // The layer from topLayerAt is read-only, so the entity is looked up once more to get one
        // that can be changed. That search may find nothing, hence the test.
        if (TileLayer* layer = region.findLayer(top.entityId, own))
            layer->hidden = false;
    }
}

// An entity without a Stamina component pays nothing and always passes. The same holds for Health
// in the next check.
bool UseAbility::checkStaminaCost(int entity, AbilityUser& user)
{
    if (!manager->has<Stamina>(entity))
        return true;
    const Ability& ability = user.currentAbility();
    const int cost = ability.costStamina + amplifierSum(ability, &AbilityAmplifier::costStamina);
    const Stamina& stamina = manager->getComponent<Stamina>(entity);
    // Stamina counts upwards as it is spent, and reaching the maximum exactly is allowed: at 95 of
    // 100 a cost of 5 passes and 6 is refused. A total cost below 0 counts as 0.
    if (stamina.stamina + static_cast<float>(std::max(0, cost)) <= stamina.maxStamina)
        return true;
    if (entity == playerEntityId) {
        ItemHelper::postMessage(kUseTooTiredMessage);
        playSound(kUseTiredSound, GlobalSettings::instance().getEffectsVolume());
    }
    refuseCost(entity, user);
    return false;
}

bool UseAbility::checkHealthCost(int entity, AbilityUser& user)
{
    if (!manager->has<Health>(entity))
        return true;
    const Ability& ability = user.currentAbility();
    const int cost = ability.costHealth + amplifierSum(ability, &AbilityAmplifier::costHealth);
    // Something must be left over: with 10 health a cost of 9 passes, while 10 would leave 0 and
    // is refused.
    if (manager->getComponent<Health>(entity).current - static_cast<float>(std::max(0, cost)) > 0.0f)
        return true;
    if (entity == playerEntityId)
        ItemHelper::postMessage(kUseTooHurtMessage);
    refuseCost(entity, user);
    return false;
}

bool UseAbility::checkAmmoCost(int entity, AbilityUser& user)
{
    const Ability& ability = user.currentAbility();
    if (ability.costAmmo < 1)
        return true;
    // The flag tells whether the player gets the message about ammunition. It is left out when the
    // weapon in hand is the reason, since the message would not fit.
    const auto refuse = [&](bool tell) {
        if (tell && entity == playerEntityId)
            ItemHelper::postMessage(kUseNoAmmoMessage);
        user.clearUse();
        return false;
    };
    if (!manager->has<Equipment>(entity))
        return refuse(true);
    const Equipment& equipment = manager->getComponent<Equipment>(entity);
    const auto ammo = static_cast<int>(equipment.slots[kUseAmmoSlot]);
    // Ammunition that does not stack counts as a single piece, so it only covers a cost of exactly
    // 1. A stack must hold at least the cost.
    const bool enough = ammo != 0 && (manager->has<Stackable>(ammo)
                                          ? manager->getComponent<Stackable>(ammo).count >= ability.costAmmo
                                          : ability.costAmmo == 1);
    int weapon = 0;
    // The right hand is looked at first and wins if both hold a weapon; the left one only counts
    // when the right has none.
    for (const std::size_t hand : {kUseRightHand, kUseLeftHand}) {
        const auto held = static_cast<int>(equipment.slots[hand]);
        if (weapon == 0 && manager->has<Weapon>(held))
            weapon = held;
    }
    const int weaponType = weapon != 0 ? manager->getComponent<Weapon>(weapon).weaponType : -1;
    if (weaponType != Combat::kBow && weaponType != Combat::kCrossbow)
        return refuse(false);
    // Each weapon takes one item type: 15 for a bow and 21 for a crossbow. A full stack of the
    // other type is refused like an empty slot.
    const int needed = weaponType == Combat::kBow ? 15 : 21;
    if (!enough || !manager->has<Item>(ammo) || manager->getComponent<Item>(ammo).itemType != needed)
        return refuse(true);
    return true;
}

// Wraps the real check so that each way it can fail, ammunition included, also drops a creature's
// action. The Actor component is fetched unasked, which holds because useOne turns away entities
// without one.
bool UseAbility::checkItemCost(int entity, AbilityUser& user)
{
    if (!checkItemCosts(entity, user)) {
        // Waiting pays no item: a creature's kept action would hold it still until its queue is
        // emptied, so it plans again instead.
        if (entity != playerEntityId)
            popUseAction(manager->getComponent<Actor>(entity));
        return false;
    }
    return true;
}

// Looks for the cost in widening circles: the equipment, then the targeted tiles, then the target
// itself. An ability may ask for an item by name, by type or both, and each part may be met from a
// different place.
bool UseAbility::checkItemCosts(int entity, AbilityUser& user)
{
    if (!checkAmmoCost(entity, user))
        return false;
    const Ability& ability = user.currentAbility();
    const bool named = !ability.costItem.empty();
    const bool typed = ability.costItemType != 0;
    if (!named && !typed)
        return true;
    // Comes before the other searches: without Equipment the use is refused even if the item lies
    // on a targeted tile.
    if (!manager->has<Equipment>(entity)) {
        refuseCost(entity, user);
        return false;
    }
    // A cost that is not asked for counts as met from the start, so the searches below only deal
    // with what is still open.
    bool nameMet = !named;
    bool typeMet = !typed;
    const Equipment& equipment = manager->getComponent<Equipment>(entity);
    if (manager->findItemCostInEquipment(ability.costItem, ability.costItemType, nameMet, typeMet, equipment))
        return true;
    // The tiles search reports only both together, so it is asked once for each cost still open.
    const RegionMap& region = RegionMap::instance();
    // The half that is not being asked about is passed in as already met; otherwise the search
    // could not succeed on the open half alone.
    if (!nameMet)
        nameMet = manager->findItemCostOnTiles(entity, region, user.targetPositions, false, true, ability.costItem, 0);
    if (!typeMet)
        typeMet = manager->findItemCostOnTiles(entity, region, user.targetPositions, true, false, "",
                                               ability.costItemType);
    const int target = user.targetEntity;
    // The thing aimed at can itself be the cost, for instance an item of the asked type. It needs
    // a Name component to be considered at all.
    if (target != 0 && manager->has<Name>(target)) {
        if (!typeMet && manager->has<Item>(target) && manager->getComponent<Item>(target).itemType == ability.costItemType)
            typeMet = true;
        if (!nameMet && manager->getComponent<Name>(target).definitionId == ability.costItem)
            nameMet = true;
    }
    if (nameMet && typeMet)
        return true;
    if (entity == playerEntityId) {
        if (!nameMet) {
            // Falls back to the item's id when the definition is no object or has no name in text
            // form, so the message still names something.
            const nlohmann::json& definition = EntityDatabase::instance().getDefinitionJson(ability.costItem);
            const std::string name = definition.is_object() && definition.contains("name") && definition["name"].is_string()
                                         ? definition["name"].get<std::string>()
                                         : ability.costItem;
            // Uses the first rarity colour, or white when none are loaded. The name is escaped
            // first so that characters in it are not read as markup.
            const auto& colours = AssetRegistry::instance().rarityColors;
            const std::uint32_t colour = colours.empty() ? Kelvane::Color{255, 255, 255, 255}.packed() : colours.front().packed();
            ItemHelper::postMessage(kUseMissingItemMessage, colorText(Kelvane::escapeMarkup(name), colour));
        }
        // Not an alternative to the message above: when both parts are missing, the player gets
        // both.
        if (!typeMet)
            ItemHelper::postMessage(kUseMissingItemTypeMessage,
                                    MessageDatabase::instance().getItemType(ability.costItemType).text);
    }
    useLog(UseLogLevel::Warn, "UseAbility: Unable to find item or item cost requirement for ability {}", ability.name);
    refuseCost(entity, user);
    return false;
}
