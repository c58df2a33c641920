// What the ability code keeps on entities: revenge values, stacks, the thirst damage types cause, and
// whether the creatures have caught up with the player.

#include "systems/abilities/AbilityOperations.h"

#include <algorithm>
#include <array>

#include "Kelvane/map/GridShapes.h"
#include "components/AbilityUser.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Consumer.h"
#include "components/Effects.h"
#include "components/Health.h"
#include "components/Humanoid.h"
#include "components/Position2D.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/character/CharacterDatabase.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "data/stats/DerivedStatistics.h"
#include "systems/abilities/AbilityModifiers.h"
#include "systems/abilities/AbilityProcessor.h"
#include "systems/abilities/ActiveEffects.h"
#include "systems/abilities/EffectHandlers.h"

namespace {

// Race passive kind that makes death damage slake and holy damage parch.
constexpr int kDamageThirstPassive = 9;
// Thirst stage at which parching kills. Stages rise by 2, so a creature at stage 0 dies on the
// fifth step.
constexpr int kDeadlyThirst = 10;
// Used when the amplifiers give no radius from 1 to kMaxCountRadius.
constexpr int kDefaultCountRadius = 10;
constexpr int kMaxCountRadius = 60;
constexpr int kProlongedDamageMessage = 599;
constexpr int kProlongedEffectMessage = 600;
// Marks a damage over time as prolonged.
constexpr float kProlongedFactor = 8.0f;
// Kinds whose running effect can be given a later end. Damage over time is picked out by its key
// before this list is consulted, and a kind found in neither is ignored.
constexpr std::array<EffectKind, 6> kProlongedKinds{EffectKind::Fear,    EffectKind::Immobilize, EffectKind::Regeneration,
                                                    EffectKind::Corrupt, EffectKind::Stun,       EffectKind::Vulnerable};

// Entity 0 stands for nobody. The component checks must come before the race is read, and an empty
// race is not looked up.
bool drinksFromDamage(Manager& manager, int entity)
{
    if (entity == 0 || !manager.has<Humanoid>(entity) || !manager.has<Consumer>(entity))
        return false;
    const std::string& race = manager.getComponent<Humanoid>(entity).race;
    return !race.empty() && CharacterDatabase::instance().getRaceById(race).hasPassiveEffect(kDamageThirstPassive);
}

void slake(Consumer& consumer, float q)
{
    consumer.water += q;
    // Each full measure of water beyond the maximum buys back one step of thirst. With a maximum
    // of 100, water 90, stage 2 and q 30, the 120 becomes stage 0 and water 20. At stage 0 the
    // surplus is cut off below instead.
    while (consumer.water > consumer.maxWater && consumer.thirstStage > 0) {
        consumer.thirstStage -= 2;
        consumer.water -= consumer.maxWater;
    }
    consumer.water = std::min(consumer.water, consumer.maxWater);
}

// True when the parching killed.
bool parch(Consumer& consumer, float q)
{
    consumer.water -= q;
    // Without room for water no refill can ever lift it back.
    if (consumer.maxWater <= 0.0f)
        return false;
    // The reverse of slaking: with a maximum of 100, water 10 less 30 gives -20, which becomes
    // water 80 and a stage 2 higher. The loop ends because maxWater is above 0 here.
    while (consumer.water < 0.0f) {
        consumer.thirstStage += 2;
        consumer.water += consumer.maxWater;
        if (consumer.thirstStage >= kDeadlyThirst) {
            consumer.water = 0.0f;
            return true;
        }
    }
    return false;
}

} // namespace

void Manager::rememberDamageTaken(int entity, int amount)
{
    if (!has<AbilityUser>(entity))
        return;
    std::deque<int>& values = getComponent<AbilityUser>(entity).revengeValues;
    // New amounts go to the back and old ones leave at the front, the order newestDamageSum relies
    // on when it counts from the end.
    values.push_back(amount);
    while (values.size() > kRevengeValueCount)
        values.pop_front();
}

void Manager::addStackerStacks(const std::string& stackerName, int entity, float extraTime, int count)
{
    Effects& effects = getOrAddEffects(entity);
    const float now = abilityNow();
    const auto end = effects.stackEndTimes.find(stackerName);
    // Stacks that have run out start again from 0 instead of being added to; one ending exactly
    // now still counts.
    if (!effects.stacks.contains(stackerName) || end == effects.stackEndTimes.end() || end->second < now)
        effects.stacks[stackerName] = 0;
    const AbilityStacker stacker = AbilityDatabase::instance().getEffect(stackerName);
    int& stacks = effects.stacks[stackerName];
    // With 4 stacks held, 3 added and a maximum of 5, the result is 5.
    stacks = std::min(stacks + count, stacker.maxStacks);
    // All stacks of one stacker share a single end time, so a new stack renews the older ones as
    // well, even when the count was already at its maximum.
    effects.stackEndTimes[stackerName] = stacker.duration + now + extraTime;
}

void Manager::addPassiveStacks(int entity, const std::vector<int>& damageTypes, float extraTime)
{
    for (const Passive& passive : SkillDatabase::instance().collectPassivesWithEffect(
             *this, entity, PassivePropertyKind::OnDamageTypeStack, kAnyWeaponType)) {
        for (const PassiveProperty& property : passive.properties) {
            // A collected passive may hold properties of other kinds, hence the second check of
            // the kind. Each matching property adds one stack, however often its damage type
            // occurs in the list.
            if (property.kind == PassivePropertyKind::OnDamageTypeStack &&
                std::find(damageTypes.begin(), damageTypes.end(), property.secondaryValue.asInt()) != damageTypes.end())
                addStackerStacks(property.text, entity, extraTime, 1);
        }
    }
}

void Manager::applyDamageThirst(int attacker, int victim, bool death, bool holy, float amount, float divisor)
{
    if (!death && !holy)
        return;
    for (const int entity : {attacker, victim}) {
        if (!drinksFromDamage(*this, entity))
            continue;
        Consumer& consumer = getComponent<Consumer>(entity);
        // An amount of 30 with divisor 2 moves 5 units of water.
        const float q = amount / 3.0f / divisor;
        if (death)
            slake(consumer, q);
        // Damage that is both death and holy slakes first and parches after. If that kills, health
        // drops to 0 and the entity joins the death candidates.
        if (holy && parch(consumer, q) && has<Health>(entity)) {
            getComponent<Health>(entity).current = 0.0f;
            deathCandidates.insert(entity);
        }
    }
}

// Creatures may lag by up to 2 time units: at time 10 an actor at 8 has caught up, one at 7.5 has
// not. With no such actors the answer is true.
bool Manager::actorsCaughtUp(float time)
{
    for (const int entity : view<Actor, ArtificialIntelligence>()) {
        if (time - getComponent<Actor>(entity).time > 2.0f)
            return false;
    }
    return true;
}

int Manager::effectParryChance(int entity, float time)
{
    if (!has<Effects>(entity))
        return 0;
    const Effects& effects = getComponent<Effects>(entity);
    // Effects, amplifiers and stacks are all merged into this one value, by the same rule that
    // joins modifiers on an ability.
    EffectValue total;
    const auto add = [&total](const std::vector<AbilityEffect>& list, int times) {
        for (const AbilityEffect& effect : list) {
            if (effect.kind == EffectKind::ParryChance)
                combineModifierValue(total, EffectKind::ParryChance, effect.value, times);
        }
    };
    for (const ActiveEffect& active : effects.activeEffects) {
        if (active.endTime >= time)
            add(active.ability.effects, 1);
    }
    for (const ActiveAmplifier& amplifier : effects.activeAmplifiers) {
        if (amplifier.endTime >= time)
            add(SkillDatabase::instance().getAmplifier(amplifier.name).effects, 1);
    }
    // The number of stacks goes in as `times`, so one entry stands for the whole pile.
    for (const auto& [id, count] : effects.stacks)
        add(AbilityDatabase::instance().getEffect(id).effects, count);
    return total.asInt();
}

int abilityMagicPower(Manager& manager, int caster, const Ability& ability)
{
    int power = getMagicPower(manager, caster);
    // Without a position there are no surroundings to count, so the plain magic power is returned.
    if (!manager.has<Position2D>(caster))
        return power;
    const Kelvane::GridPosition centre = manager.getComponent<Position2D>(caster).grid();
    const int wanted = getAmplifierValue(EffectKind::MagicPowerPerEntity, ability).asInt();
    // A value out of range falls back to the default and is not clamped: 60 is used as it is,
    // while 0 and 61 both give 10.
    const int radius = wanted >= 1 && wanted <= kMaxCountRadius ? wanted : kDefaultCountRadius;
    const RegionMap& map = RegionMap::instance();
    for (const NamedAbilityEffect& named : collectAbilityNamedEffects(ability)) {
        if (named.kind != EffectKind::MagicPowerPerEntity)
            continue;
        // The disc is walked once for each matching named effect, and a tile adds one for every
        // layer of that name, so two such layers on one tile add 2.
        for (const Kelvane::GridPosition& tile : Kelvane::discPositions(centre, radius)) {
            if (!map.isInBounds(tile))
                continue;
            for (const TileLayer& layer : map.tileAt(tile))
                power += layer.name == named.name ? 1 : 0;
        }
    }
    return power;
}

bool isSpawnSpotTaken(Manager& manager, const std::string& entityName, const std::string& replaceable,
                      std::vector<Kelvane::GridPosition>& candidates, const Kelvane::GridPosition& position)
{
    const RegionMap& map = RegionMap::instance();
    const LayerStack& layers = map.tileAt(position);
    // An open tile that already holds such a summon is refused but stays among the candidates.
    if (!map.isBlocked(manager, position, true, true)) {
        return std::any_of(layers.begin(), layers.end(),
                           [&entityName](const TileLayer& layer) { return layer.name == entityName; });
    }
    const bool foreignBlock = std::any_of(layers.begin(), layers.end(), [&replaceable](const TileLayer& layer) {
        return layer.blocksMovement && layer.name != replaceable;
    });
    // Erasing shifts the vector, so a caller must not keep iterators into `candidates` across this
    // call. A tile blocked only by `replaceable` layers falls through and counts as free.
    if (layers.empty() || foreignBlock) {
        std::erase(candidates, position);
        return true;
    }
    return false;
}

std::string formatEffectText(const std::string& templateText, const std::string& first, const std::string& second,
                             float number)
{
    return Kelvane::safeFormat(templateText, first, second, number);
}

// Strengthens or lengthens one effect already running on the entity, which must have Effects.
// Damage over time gets higher amounts, the listed kinds a later end; if nothing of the kind runs,
// nothing changes and no message appears.
void Manager::prolongEffects(int entity, int effectKind, float factor, float offset)
{
    const auto kind = static_cast<EffectKind>(effectKind);
    Effects& effects = getComponent<Effects>(entity);
    // A negative key means the kind is no damage over time.
    if (const int key = damageOverTimeKeyOf(kind); key >= 0) {
        const auto found = effects.damageOverTime.find(key);
        if (found == effects.damageOverTime.end())
            return;
        DamageOverTime& entry = found->second;
        // The increase is cut to a whole number: with factor 0.5, 10 becomes 15 and 15 becomes 22.
        entry.minAmount += static_cast<int>(static_cast<float>(entry.minAmount) * factor);
        entry.maxAmount += static_cast<int>(static_cast<float>(entry.maxAmount) * factor);
        entry.factor = kProlongedFactor;
        reportProlongedDamageOverTime(entity, effectKind, entry);
        return;
    }
    if (std::find(kProlongedKinds.begin(), kProlongedKinds.end(), kind) == kProlongedKinds.end())
        return;
    const auto running = std::find_if(effects.activeEffects.begin(), effects.activeEffects.end(),
                                      [kind](const ActiveEffect& active) { return active.ability.hasEffect(kind); });
    if (running == effects.activeEffects.end())
        return;
    const float now = abilityNow();
    // The offset comes off the time left before it is scaled. An end at 20, now 10, offset 2 and
    // factor 0.5 leave 8, add 4 and move the end to 22.
    const float remaining = running->endTime - now - offset;
    const float added = factor * remaining;
    running->endTime = now + remaining + added;
    // A stunned actor's own time moves along with the new end. For the player the world clock also
    // advances, by the added part alone, since `now` was read before.
    if (kind == EffectKind::Stun) {
        if (has<Actor>(entity))
            getComponent<Actor>(entity).time = running->endTime;
        if (entity == abilityPlayerEntity())
            WorldClock::instance().advance(added);
    }
    Kelvane::TextLabel line = MessageDatabase::instance().getMessage(kProlongedEffectMessage);
    line.text = formatEffectText(line.text, MessageDatabase::instance().getAbilityEffect(effectKind),
                                 coloredName(*this, entity), remaining + added);
    MessageLog::instance().add(line);
}

// Called after the entry has been raised, so the message shows the new amounts.
void Manager::reportProlongedDamageOverTime(int entity, int effectKind, const DamageOverTime& entry)
{
    Kelvane::TextLabel line = MessageDatabase::instance().getMessage(kProlongedDamageMessage);
    line.text = Kelvane::safeFormat(line.text, MessageDatabase::instance().getAbilityEffect(effectKind),
                                    coloredName(*this, entity), entry.minAmount, entry.maxAmount, entry.factor);
    MessageLog::instance().add(line);
}
