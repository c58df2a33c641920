// One blow of one attack slot: parry, sidestep or hit, and all that follows from it. The draws come from
// the global engine in a fixed order (attack value, roll, hit location, damage, critical, free attacks,
// thorns critical, attack name), so a blow follows from the seed and the state.
#include <algorithm>
#include <cmath>

#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/util/SafeFormat.h"
#include "Kelvane/util/Random.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/Armor.h"
#include "components/Controlled.h"
#include "components/Dialogue.h"
#include "components/Equipment.h"
#include "components/Fighter.h"
#include "components/Health.h"
#include "components/Item.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Party.h"
#include "components/Position2D.h"
#include "components/Stamina.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/abilities/DamageTypeNames.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityTemplates.h"
#include "data/manager/PlayerEntity.h"
#include "data/stats/DerivedStatistics.h"
#include "data/texts/ColorText.h"
#include "data/texts/MessageDatabase.h"
#include "data/texts/MessageLog.h"
#include "systems/abilities/AbilityProcessor.h"
#include "systems/combat/AttackLog.h"
#include "systems/combat/CombatSupport.h"
#include "systems/combat/EntityAttack.h"
#include "systems/crimes/Crimes.h"
#include "systems/items/ItemHelper.h"
#include "systems/items/NeedsAndWear.h"
#include "systems/movement/MovementRules.h"

namespace {

// The message and sound constants are keys looked up in databases, so a changed number picks
// another text or sound. The texts behind the hit messages must also keep matching the arguments
// that postHitMessage passes.
constexpr int kHitMessage = 0;
constexpr int kParryMessage = 1;
constexpr int kTiredBlowMessage = 58;
constexpr int kObjectHitMessage = 243;
constexpr int kUnarmedWordMessage = 605;
constexpr int kSidestepMessage = 609;
constexpr int kThornsMessage = 622;
constexpr int kTiredBlowSound = 69;
// Slot 7 is also one of the hand slots that attack, so holding something there does not by itself
// make a shield; resolveBlow asks for an Armor component as well.
constexpr int kShieldSlot = 7;
// Location for targets that are no actors. It stays inside 0..6, the range damageAfterArmor
// accepts, and it also selects the message form without a body part.
constexpr int kNoLocation = 6;
constexpr int kAssault = 4;

// What a creature without Stamina pays from.
const Stamina& restedStamina()
{
    // One shared default, built on first use and const, so that no creature's payment can change
    // it for the others.
    static const Stamina rested;
    return rested;
}

// Null means that the creature keeps no stamina: it is tested against the default values and never
// charged.
Stamina* ownStamina(Manager& manager, int entity)
{
    return Combat::componentOrNull<Stamina>(manager, entity);
}

// Stamina counts upward as it is spent, and the comparison is strict. With a maximum of 10 and a
// cost of 3, a creature at 6.9 can pay and one at 7 cannot.
bool canPayStamina(Manager& manager, int entity, float cost)
{
    const Stamina* own = ownStamina(manager, entity);
    const Stamina& stamina = own ? *own : restedStamina();
    return stamina.stamina + cost < stamina.maxStamina;
}

// Adds the cost without testing it or capping the sum, so a caller that cares about the limit asks
// canPayStamina first.
void payStamina(Manager& manager, int entity, float cost)
{
    if (Stamina* stamina = ownStamina(manager, entity))
        stamina->stamina += cost;
}

// Health drops by the damage, held within 0 and the maximum; at 0 the entity is marked for death.
void takeBlowDamage(Manager& manager, int entity, int damage, int killer, int damageType)
{
    // An entity without Health takes no harm and cannot be killed by this path.
    auto* health = Combat::componentOrNull<Health>(manager, entity);
    if (!health)
        return;
    health->current -= static_cast<float>(damage);
    // Reached when the damage is 0 on full health, or when negative damage would lift health above
    // the maximum.
    if (health->current >= health->maximum) {
        health->current = health->maximum;
        health->savedValue = 0;
    }
    // Health is set to exactly 0 before killEntity runs, so the death handling does not meet a
    // negative value.
    if (health->current <= 0.0f) {
        health->current = 0.0f;
        AbilityProcessor::killEntity(manager, killer, entity, damageType);
    }
}

std::string fighterName(Manager& manager, int entity)
{
    return ItemHelper::creatureDisplayName(manager, entity);
}

// The name for debug lines, empty when the entity has no Name; messages to the player use
// fighterName instead.
std::string fighterPlainName(Manager& manager, int entity)
{
    const auto* name = Combat::componentOrNull<Name>(manager, entity);
    return name ? name->getFullName() : std::string();
}

// Tries the held item first, then the attacker's own Weapon component, then a template. An item
// that is no weapon is passed over, so its holder strikes with its own weapon. The result is a
// copy, which lets the record keep it through the whole blow.
Weapon blowWeapon(Manager& manager, int attacker, int item)
{
    if (const auto* weapon = Combat::componentOrNull<Weapon>(manager, item))
        return *weapon;
    if (const auto* own = Combat::componentOrNull<Weapon>(manager, attacker))
        return *own;
    return EntityTemplates::instance().getWeapon("");
}

// A load up to 5 times strength costs the flat 3, and a heavier one costs proportionally more;
// endurance then divides the cost. Strength 10, load 100 and endurance 20 give 100 / 50 = 2, times
// 3 = 6, divided by 4 = 1.5. Without Equipment the load is 0.
float staminaCostOf(Manager& manager, int entity)
{
    const auto* equipment = Combat::componentOrNull<Equipment>(manager, entity);
    const float weight = equipment ? equipment->carriedWeight : 0.0f;
    // A weakling or a creature of little endurance pays as one of 1, never by a division by zero.
    const float strength = std::max(1.0f, static_cast<float>(getStrength(manager, entity)));
    // Dividing by 5 as a float keeps the steps fine (12 gives 2.4), and the floor makes any
    // endurance below 5 cost the same as 5.
    const float endurance = std::max(1.0f, static_cast<float>(getEndurance(manager, entity)) / 5.0f);
    return std::max(1.0f, weight / (5.0f * strength)) * 3.0f / endurance;
}

// Looks at the tile's visibility, not at the attacker itself. A missing position or layer counts
// as unseen, which only silences messages and changes nothing about the blow.
bool attackerSeen(Manager& manager, int attacker)
{
    const auto* position = Combat::componentOrNull<Position2D>(manager, attacker);
    if (!position)
        return false;
    const TileLayer* layer = RegionMap::instance().findLayer(attacker, position->grid());
    return layer && layer->visible;
}

// Names each type once, in order of first appearance. The filter matters because strikeHit appends
// a combined entry whose type the weapon's own entries usually name already.
std::string damageTypesText(const std::vector<DamageEntry>& entries)
{
    std::vector<int> seen;
    std::string text;
    for (const DamageEntry& entry : entries) {
        if (std::find(seen.begin(), seen.end(), entry.damageType) != seen.end())
            continue;
        seen.push_back(entry.damageType);
        const Kelvane::TextLabel type = MessageDatabase::instance().getDamageType(entry.damageType);
        Kelvane::Color color = type.color;
        // The pulse is sampled once, when the text is built: an amplitude of 50 around a base of
        // 200 gives an alpha between 150 and 250. The cast passes through int because converting
        // an out-of-range floating value straight to an 8-bit type is undefined.
        if (type.pulseAmplitude != 0.0)
            color.a = static_cast<std::uint8_t>(static_cast<int>(
                std::sin(type.pulsePhase + type.pulseSpeed) * type.pulseAmplitude + type.alphaBase));
        if (!text.empty())
            text += ", ";
        text += colorText(type.text, color.packed());
    }
    return text;
}

} // namespace

float EntityAttack::attackCost(Manager& manager, int entity)
{
    return staminaCostOf(manager, entity);
}

// Half of what the same creature would pay to attack, so load and endurance weigh on both alike.
float EntityAttack::parryCost(Manager& manager, int entity)
{
    return staminaCostOf(manager, entity) * 0.5f;
}

// Gathers all that resolveBlow needs and draws the attack value. It must run first for every slot,
// because resolveBlow reads the Fighter components that are created here.
void EntityAttack::prepareBlow(AttackRecord& record, int attacker, Actor& actor, const Kelvane::GridPosition&,
                               int slot)
{
    // Clears what the previous slot's blow left in the record.
    record = AttackRecord{};
    record.attacker = attacker;
    record.attackerStrength = getStrength(*manager, attacker);
    record.attackerEndurance = getEndurance(*manager, attacker);
    record.attackerDexterity = getDexterity(*manager, attacker);
    record.attackerColoredName = fighterName(*manager, attacker);
    record.attackerName = fighterPlainName(*manager, attacker);
    record.slot = slot;
    if (const auto* equipment = Combat::componentOrNull<Equipment>(*manager, attacker))
        record.item = static_cast<int>(equipment->slots[static_cast<std::size_t>(slot)]);
    record.weapon = blowWeapon(*manager, attacker, record.item);
    record.attackerVisible = attackerSeen(*manager, attacker);
    record.target = actor.actionQueue.empty() ? 0 : actor.actionQueue.front().target;
    // Both fighters get the component now, since later steps fetch it with getComponent and do not
    // test for its absence.
    manager->getOrAdd<Fighter>(attacker);
    manager->getOrAdd<Fighter>(record.target);
    manager->getOrAddEffects(attacker);

    auto [low, high] = hitRating(*manager, attacker, record.attackerStrength, record.attackerDexterity);
    // value2 selects the size of the bonus: 0 draws 1 to 10, 1 draws 1 to 20, 2 draws 1 to 5, and
    // any other value draws nothing. closeBlow sets it back to 0, so a choice lasts for one
    // completed blow.
    const int mode = manager->getComponent<Fighter>(attacker).value2;
    // With neither bound positive no bonus is drawn, so this condition also decides how many draws
    // the blow takes from the engine.
    if ((low > 0.0f || high > 0.0f) && mode >= 0 && mode <= 2) {
        const int bonus = Kelvane::randomInt(1, mode == 0 ? 10 : mode == 1 ? 20 : 5);
        // One bonus serves both bounds, but a bound that is not positive stays as it is: 0 and 8
        // with a bonus of 4 become 0 and 12.
        if (low > 0.0f)
            low += static_cast<float>(bonus);
        if (high > 0.0f)
            high += static_cast<float>(bonus);
    }
    // Both bounds lose their fraction, and the upper one is raised to the lower if needed, so that
    // the draw never gets a reversed range. Bounds of 16.7 and 19.2 draw between 16 and 19.
    const int lowest = static_cast<int>(low);
    record.attackValue = static_cast<float>(Kelvane::randomInt(lowest, std::max(lowest, static_cast<int>(high))));

    const int target = record.target;
    record.targetStrength = getStrength(*manager, target);
    record.targetEndurance = getEndurance(*manager, target);
    record.defenceValue = parryRating(*manager, target, record.targetStrength, getDexterity(*manager, target));
    record.targetColoredName = fighterName(*manager, target);
    record.targetName = fighterPlainName(*manager, target);
    // Recorded before any damage falls, and it decides the hit location, the minimum damage and
    // the experience; closeBlow tests for the Actor again.
    record.targetIsActor = manager->has<Actor>(target);
}

// Tries the outcomes in a fixed order: parry, sidestep, hit. It returns false only when the
// attacker is too tired to strike, and then closeBlow is skipped.
bool EntityAttack::resolveBlow(AttackRecord& record)
{
    const int attacker = record.attacker;
    const int target = record.target;
    const int player = playerEntityId.load();
    const float now = WorldClock::instance().minute;
    auto* targetEquipment = Combat::componentOrNull<Equipment>(*manager, target);
    const int shieldItem = targetEquipment ? static_cast<int>(targetEquipment->slots[kShieldSlot]) : 0;
    const bool shield = shieldItem != 0 && manager->has<Armor>(shieldItem);

    // How many parries the defender may make before it attacks again: one, one more with a shield,
    // plus the passive's number. A shield and a passive of 2 allow 4.
    int parries = 1 + (shield ? 1 : 0) +
                  Combat::firstPassiveInt(*manager, target, PassivePropertyKind::BlockCounter, Combat::kNoWeapon);
    // With no parries allowed, a vulnerable defender can only sidestep or be hit.
    if (manager->getOrAddEffects(target).hasEffectKind(EffectKind::Vulnerable, now))
        parries = 0;
    // The roll must exceed this rate for a parry. Attack 30 against defence 45 gives 0.667 * 0.75
    // = 0.5. Attack 5 against 50 would give 0.075 and is lifted to 0.1. A defence of 0 takes the
    // fixed rate of 1, which also avoids the division.
    const float rate = record.defenceValue == 0.0f
                           ? 1.0f
                           : std::max(0.1f, record.attackValue / record.defenceValue * 0.75f);
    // value1 counts the parries made since the fighter's own last attack, so striking gives the
    // attacker its parries back, whatever becomes of this blow.
    manager->getComponent<Fighter>(attacker).value1 = 0;
    const float attackCostValue = attackCost(*manager, attacker);
    const float parryCostValue = parryCost(*manager, target);
    // Drawn before parries and stamina are looked at, so the order of later draws does not depend
    // on whether a parry was possible.
    const auto roll = static_cast<float>(Kelvane::randomDouble());
    Combat::logInfo("EntityAttack: Attacking [{}] {}: hit chance {}, parry chance {}, success rate {}, rolled {}",
                    target, record.targetName, record.attackValue, record.defenceValue, rate, roll);
    // A blow that involves the player is reported even when the attacker's tile is not visible.
    const bool seen = record.attackerVisible || attacker == player || target == player;

    Fighter& targetFighter = manager->getComponent<Fighter>(target);
    // Both sides must be able to pay, because a parry charges both. If any condition fails the
    // blow goes on to the sidestep.
    if (targetFighter.value1 < parries && canPayStamina(*manager, attacker, attackCostValue) &&
        canPayStamina(*manager, target, parryCostValue) && roll > rate) {
        ++targetFighter.value1;
        if (shield)
            trainShieldSkill(record);
        if (seen)
            ItemHelper::postMessage(kParryMessage, static_cast<int>(rate * 100.0f), record.attackerColoredName,
                                    record.targetColoredName);
        queueParryAnimation(*manager, attacker, target, delayOf(record));
        payStamina(*manager, attacker, attackCostValue);
        payStamina(*manager, target, parryCostValue);
        if (auto* equipment = Combat::componentOrNull<Equipment>(*manager, attacker))
            reduceSlotDurability(*manager, attacker, *equipment, record.slot, 1);
        // The Equipment is fetched anew instead of through the pointer taken at the start, so this
        // step does not rely on that pointer outlasting the calls in between.
        if (shield && targetEquipment)
            reduceSlotDurability(*manager, target, manager->getComponent<Equipment>(target), kShieldSlot, 1);
        grantFreeAttacks(record);
    } else if (tryDodge(*manager, target)) {
        // tryDodge has already moved the defender. It is asked before the attacker's stamina is
        // tested, so this payment can go past the maximum. A sidestepped blow wears no equipment.
        payStamina(*manager, attacker, attackCostValue);
        if (seen)
            ItemHelper::postMessage(kSidestepMessage, record.targetColoredName, record.attackerColoredName);
    } else if (canPayStamina(*manager, attacker, attackCostValue)) {
        // The cost is handed on rather than paid here, because strikeHit charges it only when
        // damage is dealt.
        strikeHit(record, attackCostValue);
    } else {
        // An exhausted striker lands nothing, and nothing of the blow happened.
        if (attacker == player) {
            ItemHelper::postMessage(kTiredBlowMessage);
            MovementRules::playSound(kTiredBlowSound);
        }
        Combat::logWarning("EntityAttack: Not enough stamina.");
        // Leaves value2 as it was, so the chosen bonus still holds for the next try.
        return false;
    }
    closeBlow(record);
    return true;
}

// Works out the damage, applies it, then handles what depends on it. Health changes first, so the
// later steps may be dealing with a target already marked for death.
void EntityAttack::strikeHit(AttackRecord& record, float attackCostValue)
{
    const int attacker = record.attacker;
    const int target = record.target;
    const int player = playerEntityId.load();
    // Only actors cost a draw for the location.
    const int location = record.targetIsActor ? AbilityProcessor::rollHitLocation() : kNoLocation;
    const Effects& attackerEffects = manager->getOrAddEffects(attacker);
    // The range arrives as (high, low), while the DamageEntry built below takes low first.
    const auto [high, low] = weaponDamageRange(*manager, attacker, record.weapon, record.item, attackerEffects,
                                               record.attackerStrength, record.attackerDexterity);

    // A copy, because the loop below empties the entries and the record's weapon must stay intact.
    std::vector<DamageEntry> entries = record.weapon.damage;
    int mainType = Combat::kNoDamageType;
    int greatest = 0;
    bool death = false;
    bool holy = false;
    std::vector<int> types;
    // The weapon's range is folded into one entry of the type with the greatest maximum, the first
    // one on a tie. The old entries stay at 0 so that their types still count. Entries (2, 6, type
    // 0) and (1, 9, type 4) with a range of 5 to 20 become (0, 0, 0), (0, 0, 4) and (5, 20, 4). A
    // weapon with no positive maximum keeps type 8.
    for (DamageEntry& entry : entries) {
        if (entry.maximum > greatest) {
            greatest = entry.maximum;
            mainType = entry.damageType;
        }
        death = death || entry.damageType == static_cast<int>(DamageType::Death);
        holy = holy || entry.damageType == static_cast<int>(DamageType::Holy);
        entry.minimum = entry.maximum = 0;
        types.push_back(entry.damageType);
    }
    entries.push_back(DamageEntry{low, high, mainType});
    const Effects& targetEffects = manager->getOrAddEffects(target);
    // Runs after the combined entry is added, so that the passives work on the real range and not
    // only on the emptied entries.
    applyDamageToEffectPassives(*manager, attacker, entries, targetEffects, record.weapon.weaponType);
    addCooldownDamage(*manager, attacker, entries);

    int damage = damageAfterDefences(*manager, attacker, target, entries, manager->getOrAddEffects(target), location,
                                     record.weapon);
    // Computed from the damage that got through the defences and added afterwards, so armour does
    // not reduce the critical part.
    const int critical = criticalBonus(*manager, attacker, damage);
    damage += critical;
    // An actor always loses at least 1, while an object may take nothing.
    if (damage < 1)
        damage = record.targetIsActor ? 1 : 0;
    takeBlowDamage(*manager, target, damage, attacker, mainType);
    if (record.attackerVisible || attacker == player || target == player)
        postHitMessage(record, location, damage, entries, critical > 0);
    queueHitAnimation(*manager, attacker, target, damage, delayOf(record));
    if (damage < 1) {
        Combat::logWarning("EntityAttack: No damage.");
    } else {
        addDamageNumber(damage, mainType, manager->getComponent<Position2D>(target).grid(), delayOf(record),
                        critical > 0);
        // Only blows against actors teach a weapon skill, so striking objects gives no practice.
        if (record.weapon.weaponType != Combat::kNoWeapon && record.targetIsActor)
            SkillDatabase::instance().awardExperience(*manager, attacker, ExpSourceKind::Attack,
                                                      record.weapon.weaponType, "", "", 1);
        manager->rememberDamageTaken(target, damage);
        manager->addPassiveStacks(target, types, record.weapon.attackSpeed);
        // The entry count includes the emptied weapon entries and the combined one, so a change to
        // the folding above changes this argument too.
        manager->applyDamageThirst(attacker, target, death, holy, static_cast<float>(damage),
                                   static_cast<float>(entries.size()));
        if (mainType == 0 || mainType == Combat::kTrueDamage)
            spillCorpseLiquid(*manager, target);
        if (auto* dialogue = Combat::componentOrNull<Dialogue>(*manager, target))
            dialogue->pending.push_back({2, attacker, {}});
        if (auto* dialogue = Combat::componentOrNull<Dialogue>(*manager, attacker))
            dialogue->pending.push_back({3, target, {}});
        payStamina(*manager, attacker, attackCostValue);
        // The passive is searched by weapon type and may carry other properties as well, hence the
        // test of each kind in the loop.
        const Passive prolonging = SkillDatabase::instance().findPassiveWithEffect(
            *manager, attacker, PassivePropertyKind::IncreaseEffectValue, record.weapon.weaponType);
        for (const PassiveProperty& property : prolonging.properties) {
            if (property.kind == PassivePropertyKind::IncreaseEffectValue)
                manager->prolongEffects(target, property.value.asInt(), property.secondaryValue.asFloat(),
                                        record.weapon.attackSpeed);
        }
    }
    // Thorns and wear follow every hit, even one that dealt no damage or killed the target.
    applyThorns(record);
    if (auto* equipment = Combat::componentOrNull<Equipment>(*manager, attacker))
        reduceSlotDurability(*manager, attacker, *equipment, record.slot, 1);
    if (auto* equipment = Combat::componentOrNull<Equipment>(*manager, target))
        wearArmorAtHitLocation(*manager, target, *equipment, location);
}

// Runs after a parry, a sidestep or a hit alike, so an attack that did no harm still counts as
// one.
void EntityAttack::closeBlow(const AttackRecord& record)
{
    const int attacker = record.attacker;
    const int target = record.target;
    const int player = playerEntityId.load();
    Combat::logInfo("EntityAttack: Attacked entity {}", target);
    // The Actor is tested again because the record's flag dates from before the blow and
    // getComponent below needs the component.
    if (record.targetIsActor && manager->has<Actor>(target)) {
        registerAttack(*manager, attacker, target);
        // A party member's blow against a Member is charged to the player, not to the one who
        // struck.
        if ((attacker == player || manager->has<Party>(attacker)) && manager->has<Member>(target))
            addBounty(*manager, kAssault, player, target, 0, false);
        // Lines written while the defender wakes belong in its own log. The attacker's log must be
        // selected again afterwards, or the rest of the attack would be logged under the target.
        selectEntityLog(*manager, target);
        wakeDefender(*manager, target, manager->getComponent<Actor>(target), attacker);
        selectEntityLog(*manager, attacker);
    }
    // Stands outside the actor test, so it applies to blows against objects too.
    clampAttackerTime(*manager, attacker, target);
    manager->getComponent<Fighter>(attacker).value2 = 0;
}

// Each AttackOnParry property makes its own draw, so one parry can earn several attacks. They join
// the end of the defender's queue, behind what is already planned.
void EntityAttack::grantFreeAttacks(const AttackRecord& record)
{
    auto* actor = Combat::componentOrNull<Actor>(*manager, record.target);
    const Passive passive = SkillDatabase::instance().findPassiveWithEffect(
        *manager, record.target, PassivePropertyKind::AttackOnParry, Combat::kNoWeapon);
    for (const PassiveProperty& property : passive.properties) {
        if (property.kind != PassivePropertyKind::AttackOnParry)
            continue;
        // A value of 0.3 succeeds on a draw of 0.3 or less. The actor is tested last so that the
        // draw is taken even when there is no queue to fill.
        if (Combat::floatValue(property.value) >= static_cast<float>(Kelvane::randomDouble()) && actor)
            actor->actionQueue.emplace_back(ActionType::FreeAttack, "Free Attack", record.attacker,
                                            Kelvane::noPosition, 0.0f);
    }
}

// The experience goes to the defender, and resolveBlow calls this only for a parry made with a
// shield.
void EntityAttack::trainShieldSkill(const AttackRecord& record)
{
    SkillDatabase::instance().awardExperience(*manager, record.target, ExpSourceKind::Parry, Combat::kNoWeapon,
                                              "", "", 1);
}

// Returns damage to the attacker. Next to the target the thorns count in full; from a distance of
// 2 they need a ThornsRanged passive, whose value scales them.
void EntityAttack::applyThorns(const AttackRecord& record)
{
    const int attacker = record.attacker;
    const int target = record.target;
    const auto* from = Combat::componentOrNull<Position2D>(*manager, attacker);
    const auto* to = Combat::componentOrNull<Position2D>(*manager, target);
    if (!from || !to)
        return;
    // Height is added to the flat distance, so a diagonal neighbour one level up is at 1 + 1 = 2
    // and already counts as ranged.
    const int distance = Combat::tileDistance(from->grid(), to->grid());
    float factor = 1.0f;
    if (distance >= 2) {
        const Passive ranged = SkillDatabase::instance().findPassiveWithEffect(
            *manager, target, PassivePropertyKind::ThornsRanged, Combat::kNoWeapon);
        bool found = false;
        for (const PassiveProperty& property : ranged.properties) {
            if (property.kind == PassivePropertyKind::ThornsRanged) {
                // With several such properties the last one sets the factor.
                factor = Combat::floatValue(property.value);
                found = true;
            }
        }
        if (!found)
            return;
    }
    // The fraction is dropped: 12 thorns at 0.5 give 6, but 1 at 0.5 gives 0 and the attacker goes
    // unharmed.
    int thorns = static_cast<int>(static_cast<float>(totalThorns(*manager, target)) * factor);
    if (thorns <= 0)
        return;
    bool critical = false;
    const Passive sharp = SkillDatabase::instance().findPassiveWithEffect(
        *manager, target, PassivePropertyKind::ThornsCrit, Combat::kNoWeapon);
    const bool hasSharp = std::any_of(sharp.properties.begin(), sharp.properties.end(), [](const PassiveProperty& p) {
        return p.kind == PassivePropertyKind::ThornsCrit;
    });
    // The passive is tested first, so a target without it costs no draw.
    if (hasSharp && criticalChance(*manager, target) > static_cast<float>(Kelvane::randomDouble())) {
        // The multiplier gives the extra part: 6 thorns with 1.5 become 6 + 9 = 15.
        thorns += static_cast<int>(thorns * criticalMultiplier(*manager, target));
        critical = true;
    }
    // The roles are swapped here: the target counts as the killer if the attacker dies. No armour
    // is consulted on this path.
    takeBlowDamage(*manager, attacker, thorns, target, Combat::kTrueDamage);
    addDamageNumber(thorns, Combat::kTrueDamage, from->grid(), delayOf(record), critical);
    ItemHelper::postMessage(kThornsMessage, record.attackerColoredName, thorns);
}

// Builds the coloured line. The weapon word is the item's name, else a random attack name of the
// fighter, else a general word.
void EntityAttack::postHitMessage(const AttackRecord& record, int location, int damage,
                                  const std::vector<DamageEntry>& entries, bool critical)
{
    const int player = playerEntityId.load();
    std::string word;
    int rarity = 0;
    if (record.item != 0 && manager->has<Name>(record.item)) {
        // Names are escaped because they are placed inside a line that carries markup of its own.
        word = Kelvane::escapeMarkup(manager->getComponent<Name>(record.item).getFullName());
    } else if (const auto* fighter = Combat::componentOrNull<Fighter>(*manager, record.attacker);
               fighter && !fighter->attackNames.empty()) {
        // The test for an empty list above is essential, since size() - 1 would wrap around to a
        // huge number. This draw happens only when a message is posted and no named item is held.
        const auto pick = Kelvane::randomUpTo(fighter->attackNames.size() - 1);
        word = Kelvane::escapeMarkup(fighter->attackNames[static_cast<std::size_t>(pick)]);
    } else {
        word = MessageDatabase::instance().getMessage(kUnarmedWordMessage).text;
    }
    if (const auto* item = Combat::componentOrNull<Item>(*manager, record.item))
        rarity = item->rarity;
    word = colorText(word, AssetRegistry::instance().getRarityColor(rarity).packed());
    const std::string amount = std::to_string(damage) + (critical ? "!" : "");
    const std::string typesText = damageTypesText(entries);

    const MessageDatabase& texts = MessageDatabase::instance();
    // The two texts take different arguments: the one for actors has the hit location as an extra
    // third argument, so text and branch must be chosen by the same test.
    const Kelvane::TextLabel& hit = texts.getMessage(location == kNoLocation ? kObjectHitMessage : kHitMessage);
    std::string line;
    if (location == kNoLocation) {
        line = Kelvane::safeFormat(hit.text, record.attackerColoredName, record.targetColoredName, word, amount,
                                   typesText);
    } else {
        const auto named = texts.hitLocations.find(location);
        std::string where;
        if (named != texts.hitLocations.end()) {
            where = named->second;
        } else {
            Kelvane::getLogger("errors.log")->error("Unable to determine hit location {}.", location);
            where = texts.unknownLabel.text;
        }
        line = Kelvane::safeFormat(hit.text, record.attackerColoredName, record.targetColoredName, where, word,
                                   amount, typesText);
    }
    // Both forms start from the colour of the ordinary hit message. Being struck is tested before
    // striking, so it decides the colour if the player is both.
    Kelvane::Color color = texts.getMessage(kHitMessage).color;
    if (record.target == player)
        color = Kelvane::Color(244, 193, 73, 255);
    else if (record.attacker == player)
        color = Kelvane::Color(158, 224, 239, 255);
    MessageLog::instance().add(Kelvane::TextLabel(line, color, 0));
}
