/*
 * Computes a creature's effective attributes, speed, sight, regeneration and maxima on demand from
 * its components, race, worn items, effects and passives. The five attributes share one routine
 * driven by small rule records, and the other figures build on them or on the same summing
 * helpers. Only the two update functions write their results into components; the getters return
 * fresh values. The player's entity and the clock come from replaceable services; without them
 * leader bonuses and the two updates do nothing, and time reads as zero.
 */
#include "data/stats/DerivedStatistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "components/Consumer.h"
#include "components/Effects.h"
#include "components/Equipment.h"
#include "components/Health.h"
#include "components/Humanoid.h"
#include "components/Moveable.h"
#include "components/Party.h"
#include "components/Sight.h"
#include "components/Skills.h"
#include "components/Stamina.h"
#include "components/Statistics.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/character/CharacterDatabase.h"
#include "data/manager/Manager.h"
#include "data/skills/Skill.h"
#include "data/skills/SkillDatabase.h"

namespace {

using PK = PassivePropertyKind;

// The function-local static is built on first use, so it is ready whichever start-up code asks
// first. Returning a reference lets the setter replace the contents for all later calls.
DerivedStatisticsServices& services()
{
    static DerivedStatisticsServices installed;
    return installed;
}

int playerEntity()
{
    return services().playerEntity ? services().playerEntity() : 0;
}

float currentTime()
{
    return services().currentTime ? services().currentTime() : 0.0f;
}

// Passive values come from mod data; a product far outside int must not be undefined behaviour.
int truncateToInt(double value)
{
    // NaN compares false with both bounds, so the clamp would pass it on to the cast.
    if (std::isnan(value))
        return 0;
    constexpr double low = std::numeric_limits<int>::min();
    constexpr double high = std::numeric_limits<int>::max();
    // Clamping must come before the cast, which is undefined for values outside int. 3e9 becomes
    // the largest int, and -2.9 becomes -2 because the cast drops the fraction.
    return static_cast<int>(std::clamp(value, low, high));
}

// The worn slots only: the second weapon set is not in use.
template <class T, class Visit> void forEachEquipped(Manager& manager, int entity, Visit visit)
{
    if (!manager.has<Equipment>(entity))
        return;
    const Equipment& equipment = manager.getComponent<Equipment>(entity);
    for (std::size_t slot = 0; slot < kWornSlotCount; ++slot) {
        const int item = static_cast<int>(equipment.slots[slot]);
        // A slot holding 0 is empty, and a worn item without a T contributes nothing.
        if (item != 0 && manager.has<T>(item))
            visit(manager.getComponent<T>(item));
    }
}

// The member pointer selects both the component type and the field, so one helper serves
// Statistics, Sight, Moveable and Stamina. Without Equipment the total stays zero.
template <class T, class V> V sumEquipped(Manager& manager, int entity, V T::*field)
{
    V total{};
    forEachEquipped<T>(manager, entity, [&total, field](const T& item) { total += item.*field; });
    return total;
}

// Attribute and sight modifiers are integers, speed and regeneration ones floats.
template <class V> V modifierValue(const EffectValue& value)
{
    if constexpr (std::is_same_v<V, float>)
        return value.asFloat();
    else
        return value.asInt();
}

// Adds one at a time, so that float totals keep the order of their terms.
template <class V>
void addModifiers(V& total, const std::vector<AbilityEffect>& effects, EffectKind kind, int times = 1)
{
    for (const AbilityEffect& effect : effects) {
        // Each matching entry counts, even when an ability lists the kind twice. For stacks, a
        // value of 2 with times 3 adds 6.
        if (effect.kind == kind)
            total += static_cast<V>(times) * modifierValue<V>(effect.value);
    }
}

// Effects whose end time is before `notBefore` are left out; without it every active effect counts.
template <class V>
void addActiveModifiers(V& total, const Effects& effects, EffectKind kind, std::optional<float> notBefore)
{
    for (const ActiveEffect& active : effects.activeEffects) {
        // The bound is inclusive: an effect ending exactly at notBefore still counts.
        if (!notBefore || active.endTime >= *notBefore)
            addModifiers(total, active.ability.effects, kind);
    }
}

template <class V> void addAmplifierModifiers(V& total, const Effects& effects, EffectKind kind)
{
    // The amplifier's effects are looked up in the database by name on each call, and no end time
    // is checked here.
    for (const ActiveAmplifier& amplifier : effects.activeAmplifiers)
        addModifiers(total, SkillDatabase::instance().getAmplifier(amplifier.name).effects, kind);
}

template <class V> void addStackModifiers(V& total, const Effects& effects, EffectKind kind)
{
    // The stack count becomes the multiplier, so a count of 0 leaves the total unchanged.
    for (const auto& [stacker, count] : effects.stacks)
        addModifiers(total, AbilityDatabase::instance().getEffect(stacker).effects, kind, count);
}

// Active effects whatever their end time, timed amplifiers and stacks.
template <class V> void addAllModifiers(V& total, Manager& manager, int entity, EffectKind kind)
{
    if (!manager.has<Effects>(entity))
        return;
    const Effects& effects = manager.getComponent<Effects>(entity);
    addActiveModifiers(total, effects, kind, std::nullopt);
    addAmplifierModifiers(total, effects, kind);
    addStackModifiers(total, effects, kind);
}

// Null when the entity has no race id.
const Race* raceOf(Manager& manager, int entity)
{
    if (!manager.has<Humanoid>(entity))
        return nullptr;
    const std::string& id = manager.getComponent<Humanoid>(entity).race;
    // The pointer borrows the database's own record; callers here use it only within the current
    // calculation.
    return id.empty() ? nullptr : &CharacterDatabase::instance().getRaceById(id);
}

// The first property of the kind among the race's passives; an empty one when none has it.
PassiveProperty racePassiveProperty(const Race& race, PK kind)
{
    for (const std::string& id : race.passives) {
        for (const PassiveProperty& property : SkillDatabase::instance().getPassive(id).properties) {
            if (property.kind == kind)
                return property;
        }
    }
    return {};
}

bool raceHasPassiveEffect(const Race& race, PK kind)
{
    // Relies on the kind of a default PassiveProperty differing from the kind asked for, since
    // that is what comes back when nothing matches.
    return racePassiveProperty(race, kind).kind == kind;
}

Passive firstPassive(Manager& manager, int entity, PK kind)
{
    return SkillDatabase::instance().findPassiveWithEffect(manager, entity, kind, kAnyWeaponType);
}

// Unlike firstPassive, this returns all matching passives, so percentage and leader bonuses from
// several of them add up or compound.
std::vector<Passive> allPassives(Manager& manager, int entity, PK kind)
{
    return SkillDatabase::instance().collectPassivesWithEffect(manager, entity, kind, kAnyWeaponType);
}

// Each property of the kind of the first passive in force that has one, in order.
template <class Visit> void forEachFirstPassiveProperty(Manager& manager, int entity, PK kind, Visit visit)
{
    // The Passive is a temporary, but binding its member in the range-for keeps the whole object
    // alive until the loop ends.
    for (const PassiveProperty& property : firstPassive(manager, entity, kind).properties) {
        if (property.kind == kind)
            visit(property);
    }
}

// Attribute numbers as passives name them.
enum class Attribute : int { Strength = 0, Dexterity = 1, Endurance = 2, Intelligence = 3, Willpower = 4 };

Attribute attributeNamed(int number)
{
    // Numbers outside 1 to 4, 0 included, mean Strength, in line with the default case in
    // getCarryAttribute.
    return number >= 1 && number <= 4 ? static_cast<Attribute>(number) : Attribute::Strength;
}

// Everything that differs between the attributes when they are computed. The same field pointer
// reads the creature's own Statistics, its race's and those of its worn items, so the three cannot
// get out of step.
struct AttributeRule
{
    int Statistics::*field;
    EffectKind modifier;
    Attribute attribute;
    // Bodily attributes lose the old-age penalty; the mind gains half of it.
    bool mental;
};

constexpr AttributeRule strengthRule{&Statistics::strength, EffectKind::Strength, Attribute::Strength, false};
constexpr AttributeRule enduranceRule{&Statistics::endurance, EffectKind::Endurance, Attribute::Endurance,
                                      false};
constexpr AttributeRule dexterityRule{&Statistics::dexterity, EffectKind::Dexterity, Attribute::Dexterity,
                                      false};
constexpr AttributeRule intelligenceRule{&Statistics::intelligence, EffectKind::Intelligence,
                                         Attribute::Intelligence, true};
constexpr AttributeRule willpowerRule{&Statistics::willpower, EffectKind::Willpower, Attribute::Willpower,
                                      true};

bool needsSwitchedOff(const Race* race)
{
    // Only the race's own passives are consulted, not those firstPassive would find. Without a
    // race, hunger and thirst apply.
    return race && raceHasPassiveEffect(*race, PK::DisableConsumer);
}

int applyPercentBonuses(Manager& manager, int entity, const AttributeRule& rule, int d)
{
    for (const Passive& passive : allPassives(manager, entity, PK::StatisticPercent)) {
        for (const PassiveProperty& property : passive.properties) {
            // The property's value names the attribute and its secondary value holds the fraction.
            // Truncating after each property makes bonuses compound: 15 with two bonuses of 0.1
            // goes to 16, then 17, where a single 0.2 would give 18.
            if (property.kind == PK::StatisticPercent &&
                attributeNamed(property.value.asInt()) == rule.attribute)
                d = truncateToInt(d * (1.0f + property.secondaryValue.asFloat()));
        }
    }
    return d;
}

// Declared ahead because applyLeaderBonus and attribute call each other.
int attribute(Manager& manager, int entity, const AttributeRule& rule);

int applyLeaderBonus(Manager& manager, int entity, const AttributeRule& rule, int d)
{
    const int player = playerEntity();
    // Without a player there is no one to lead the party.
    if (entity == 0 || player == 0 || entity == player || !manager.has<Party>(entity))
        return d;
    const std::vector<Passive> passives = allPassives(manager, entity, PK::LeaderStats);
    // Leaving here spares the full computation of the leader's attribute when no passive would use
    // it.
    if (passives.empty())
        return d;
    // The leader's value is the finished one, with its own effects, items and percentages. The
    // recursion stops after one level, because the call for the player returns at the entity ==
    // player test above.
    const int leader = attribute(manager, player, rule);
    for (const Passive& passive : passives) {
        for (const PassiveProperty& property : passive.properties) {
            if (property.kind == PK::LeaderStats)
                d += truncateToInt(leader * property.value.asFloat());
        }
    }
    return d;
}

// Adds flat terms first and scales afterwards. For strength, own 12, race 2 and worn items 1 make
// 15; thirst and hunger at stage 1 each leave 13; an old-age penalty of 2 leaves 11; a bonus of
// 0.1 then gives 12.
int attribute(Manager& manager, int entity, const AttributeRule& rule)
{
    // A creature without Statistics starts from 10, not 0, and still receives the terms below.
    int d = manager.has<Statistics>(entity) ? manager.getComponent<Statistics>(entity).*rule.field : 10;
    const Race* race = raceOf(manager, entity);
    if (race)
        d += race->statistics.*rule.field;
    addAllModifiers(d, manager, entity, rule.modifier);
    if (entity != 0)
        d += sumEquipped(manager, entity, rule.field);
    // Each stage of thirst or hunger costs one point, and the same cost applies to all five
    // attributes.
    if (entity != 0 && manager.has<Consumer>(entity) && !needsSwitchedOff(race)) {
        const Consumer& consumer = manager.getComponent<Consumer>(entity);
        d -= consumer.thirstStage + consumer.hungerStage;
    }
    if (rule.mental)
        d += manager.halfOldAgePenalty(entity);
    else
        d -= manager.oldAgePenalty(entity);
    // Percentages scale the sum after penalties. The leader's share comes later, so the member's
    // own percentages do not enlarge it.
    d = applyPercentBonuses(manager, entity, rule, d);
    d = applyLeaderBonus(manager, entity, rule, d);
    // Penalties can push the sum to zero or below; the result is still at least 1.
    return std::max(d, 1);
}

// The entity's own value and that of its worn items.
template <class V> V ownAndEquipped(Manager& manager, int entity, V Statistics::*field)
{
    V own{};
    if (manager.has<Statistics>(entity))
        own = manager.getComponent<Statistics>(entity).*field;
    // The race's value is not included; callers that want it add raceValue themselves.
    return own + sumEquipped(manager, entity, field);
}

int raceValue(Manager& manager, int entity, int Statistics::*field)
{
    const Race* race = raceOf(manager, entity);
    return race ? race->statistics.*field : 0;
}

} // namespace

// Replaces the whole set at once, so a member left empty also drops the one installed before. The
// parameter hides the accessor of the same name, hence the leading scope operator in the body.
void setDerivedStatisticsServices(DerivedStatisticsServices services)
{
    ::services() = std::move(services);
}

int getStrength(Manager& manager, int entity)
{
    return attribute(manager, entity, strengthRule);
}

int getEndurance(Manager& manager, int entity)
{
    return attribute(manager, entity, enduranceRule);
}

int getDexterity(Manager& manager, int entity)
{
    return attribute(manager, entity, dexterityRule);
}

int getIntelligence(Manager& manager, int entity)
{
    return attribute(manager, entity, intelligenceRule);
}

int getWillpower(Manager& manager, int entity)
{
    return attribute(manager, entity, willpowerRule);
}

int getMagicPower(Manager& manager, int entity)
{
    // Integer division drops the half: intelligence 15 gives 7, and with 1 from the race and 3
    // from own and worn values the result is 11. Effects reach magic power only through
    // intelligence.
    return getIntelligence(manager, entity) / 2 + raceValue(manager, entity, &Statistics::magicPower) +
           ownAndEquipped(manager, entity, &Statistics::magicPower);
}

int getBleedTotal(Manager& manager, int entity)
{
    // Bleed, like poison, burn and frostbite below, takes neither race nor attributes nor active
    // effects into account.
    return ownAndEquipped(manager, entity, &Statistics::bleed);
}

int getPoisonTotal(Manager& manager, int entity)
{
    return ownAndEquipped(manager, entity, &Statistics::poison);
}

int getBurnTotal(Manager& manager, int entity)
{
    return ownAndEquipped(manager, entity, &Statistics::burn);
}

int getFrostbiteTotal(Manager& manager, int entity)
{
    return ownAndEquipped(manager, entity, &Statistics::frostbite);
}

int getCarryAttribute(Manager& manager, int entity)
{
    int number = 0;
    // The visitor overwrites the number, so if the passive has several such properties the last
    // one decides.
    forEachFirstPassiveProperty(
        manager, entity, PK::CarryWeightStat,
        [&number](const PassiveProperty& property) { number = property.value.asInt(); });
    // For a Humanoid the race has the last word: its own passive replaces the number found above,
    // and a missing race id means strength whatever that number was. Other creatures keep the
    // number.
    if (manager.has<Humanoid>(entity)) {
        const Race* race = raceOf(manager, entity);
        if (!race)
            return getStrength(manager, entity);
        if (raceHasPassiveEffect(*race, PK::CarryWeightStat))
            number = racePassiveProperty(*race, PK::CarryWeightStat).value.asInt();
    }
    // The numbers are those of Attribute; 0 and unknown ones fall through to strength.
    switch (number) {
    case 1:
        return getDexterity(manager, entity);
    case 2:
        return getEndurance(manager, entity);
    case 3:
        return getIntelligence(manager, entity);
    case 4:
        return getWillpower(manager, entity);
    default:
        return getStrength(manager, entity);
    }
}

// Intelligence shifts the range by one per full ten points away from 10, since the division
// truncates toward zero: 25 adds 1, 5 changes nothing, 0 takes 1 away.
int getSightRange(Manager& manager, int entity, const Sight& sight, float time)
{
    int range = sight.range + sumEquipped(manager, entity, &Sight::range);
    // The entity's own intelligence, not the derived one: a poor mind may cost sight.
    if (manager.has<Statistics>(entity))
        range += (manager.getComponent<Statistics>(entity).intelligence - 10) / 10;
    if (manager.has<Effects>(entity)) {
        const Effects& effects = manager.getComponent<Effects>(entity);
        // Expiry is judged by the caller's time, not by the clock service. Timed amplifiers are
        // not added for sight.
        addActiveModifiers(range, effects, EffectKind::Sight, time);
        addStackModifiers(range, effects, EffectKind::Sight);
    }
    return std::clamp(range, 1, 30);
}

float getMovementSpeed(Manager& manager, int entity)
{
    const int player = playerEntity();
    // When the player has the party speed passive, a party member's entity is swapped for the
    // player's. Everything below then reads the player's components, and the member's own speed,
    // items and effects have no influence.
    if (entity != player && manager.has<Party>(entity) &&
        firstPassive(manager, player, PK::PartyMoveSpeed).hasProperty(PK::PartyMoveSpeed))
        entity = player;
    float speed = manager.has<Moveable>(entity) ? manager.getComponent<Moveable>(entity).speed : 0.0f;
    speed += sumEquipped(manager, entity, &Moveable::speed);
    addAllModifiers(speed, manager, entity, EffectKind::MovementSpeed);
    forEachFirstPassiveProperty(manager, entity, PK::MoveSpeed, [&speed](const PassiveProperty& property) {
        speed += property.value.asFloat();
    });
    // The floor keeps the speed positive however strong the slowing modifiers are.
    return std::max(speed, 0.1f);
}

void updateMaxHealth(Manager& manager, int entity)
{
    // Only the player's maximum is derived here; for other entities the call changes nothing.
    if (entity == 0 || entity != playerEntity() || !manager.has<Health>(entity) ||
        !manager.has<Equipment>(entity))
        return;
    Health& health = manager.getComponent<Health>(entity);
    // Must be read before the maximum changes, or a creature at full health could no longer be
    // told from a wounded one.
    const bool wasFull = health.current == health.maximum;
    // Endurance 12 gives 110.
    float maximum = static_cast<float>(50 + 5 * getEndurance(manager, entity));
    forEachFirstPassiveProperty(manager, entity, PK::HealthBonusPercent,
                                [&maximum](const PassiveProperty& property) {
                                    // The value is a fraction and the bonus is rounded down: 110
                                    // with 0.25 gains 27 and becomes 137. Several properties
                                    // compound.
                                    maximum = std::floor(maximum * property.value.asFloat()) + maximum;
                                });
    health.maximum = maximum;
    // Full health stays full when the maximum grows, so 110 of 110 becomes 137 of 137, while 80 of
    // 110 stays at 80. A lowered maximum caps the current value.
    if (wasFull || health.current >= maximum)
        health.current = maximum;
}

void updateMaxStamina(Manager& manager, int entity)
{
    if (entity == 0 || entity != playerEntity() || !manager.has<Stamina>(entity) ||
        !manager.has<Equipment>(entity))
        return;
    // Passives add whole points to a base of 100, then worn items add theirs as floats: 100, 20
    // and 5.5 give 125.5.
    int fromPassives = 100;
    forEachFirstPassiveProperty(
        manager, entity, PK::MaxStamina,
        [&fromPassives](const PassiveProperty& property) { fromPassives += property.value.asInt(); });
    const float maximum =
        static_cast<float>(fromPassives) + sumEquipped(manager, entity, &Stamina::maxStamina);
    Stamina& stamina = manager.getComponent<Stamina>(entity);
    // Stamina and fatigue share one maximum, so both must be set together.
    stamina.maxStamina = maximum;
    stamina.maxFatigue = maximum;
}

float getHealthRegenInterval(Manager& manager, int entity)
{
    float interval = 10.0f;
    // A positive race value replaces the default of 10 outright, whereas the same field on the
    // creature or an item is a fraction to take off.
    if (const Race* race = raceOf(manager, entity); race && race->statistics.healthRegenTick > 0.0f)
        interval = race->statistics.healthRegenTick;
    // Each reduction applies to what the earlier ones left: 10 with 0.2 becomes 8, and a further
    // 0.25 makes it 6. A negative fraction lengthens the interval.
    if (manager.has<Statistics>(entity))
        interval -= interval * manager.getComponent<Statistics>(entity).healthRegenTick;
    forEachEquipped<Statistics>(manager, entity, [&interval](const Statistics& item) {
        interval -= interval * item.healthRegenTick;
    });
    if (manager.has<Skills>(entity))
        forEachFirstPassiveProperty(manager, entity, PK::HealthTick,
                                    [&interval](const PassiveProperty& property) {
                                        interval -= interval * property.value.asFloat();
                                    });
    // However many reductions pile up, the interval does not fall below 1.
    return std::max(interval, 1.0f);
}

float getHealthRegeneration(Manager& manager, int entity)
{
    // Converted to float before dividing, so willpower 15 contributes 1.5, not 1.
    float regeneration = static_cast<float>(getWillpower(manager, entity)) / 10.0f;
    if (const Race* race = raceOf(manager, entity); race && race->statistics.healthRegen > 0.0f)
        regeneration += race->statistics.healthRegen;
    if (manager.has<Effects>(entity)) {
        const Effects& effects = manager.getComponent<Effects>(entity);
        // Only effects that have not ended by the clock service's time count here, unlike
        // attributes and movement speed, which ignore end times.
        addActiveModifiers(regeneration, effects, EffectKind::Regeneration, currentTime());
        addStackModifiers(regeneration, effects, EffectKind::Regeneration);
    }
    regeneration += ownAndEquipped(manager, entity, &Statistics::healthRegen);
    if (manager.has<Skills>(entity))
        forEachFirstPassiveProperty(
            manager, entity, PK::Regeneration,
            [&regeneration](const PassiveProperty& property) { regeneration += property.value.asFloat(); });
    // No floor is applied, so negative modifiers can make the result negative.
    return regeneration;
}

int getSneaking(Manager& manager, int entity)
{
    // The race acts twice, through its own sneaking value and through its share in dexterity;
    // effects act only through dexterity.
    return raceValue(manager, entity, &Statistics::sneaking) + getDexterity(manager, entity) +
           ownAndEquipped(manager, entity, &Statistics::sneaking);
}

int getHearing(Manager& manager, int entity)
{
    // Built like sneaking, with willpower in place of dexterity, so hunger, thirst and effects on
    // willpower also change hearing.
    return getWillpower(manager, entity) + raceValue(manager, entity, &Statistics::hearing) +
           ownAndEquipped(manager, entity, &Statistics::hearing);
}

float getStaminaRegeneration(Manager& manager, int entity)
{
    const float own =
        manager.has<Stamina>(entity) ? manager.getComponent<Stamina>(entity).regeneration : 0.0f;
    // Worn items count even when the creature has no Stamina of its own; race, effects and
    // passives play no part.
    return own + sumEquipped(manager, entity, &Stamina::regeneration);
}
