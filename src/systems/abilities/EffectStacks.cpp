// Effects that work on what earlier effects left behind: stacks added or turned into a lasting effect,
// a running damage over time cashed in at once, and afflictions cleansed.

#include <algorithm>

#include "Kelvane/text/Markup.h"

#include "components/Effects.h"
#include "components/Health.h"
#include "components/Name.h"
#include "components/Party.h"
#include "components/Position2D.h"
#include "components/Summon.h"
#include "core/maps/RegionMap.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/manager/Manager.h"
#include "data/skills/Skill.h"
#include "data/stats/DerivedStatistics.h"
#include "data/texts/MessageDatabase.h"
#include "data/world/WeatherDatabase.h"
#include "systems/abilities/AbilityModifiers.h"
#include "systems/abilities/ActiveEffects.h"
#include "systems/abilities/EffectHandlers.h"
#include "systems/combat/BaseAttack.h"

namespace {

constexpr int kStacksConvertedMessage = 698;
// Stands for an ability without a DamageType modifier, so that mode 0 is not turned into the
// damage mode.
constexpr int kConsumedDamageTypeUnset = 8;
// This and the next are modes of applyConsumeTickDamage. With another mode the running entry and
// the health of both sides stay as they are.
constexpr int kHealMode = 4;
constexpr int kDamageMode = 10;

struct DotConversion
{
    // Serves three uses at once: the key in the damageOverTime map, the damage type of the entry,
    // and the type that armor is looked up by. Changing a number moves all three.
    int key;
    const char* animation;
};

// The damage over time a stack conversion makes, by effect type.
bool dotConversionOf(EffectKind type, DotConversion& out)
{
    // Answers true and fills the result for four kinds. For others the result is left untouched,
    // so it must not be read after a false.
    switch (type) {
    case EffectKind::Frostbite: out = {2, "163"}; return true;
    case EffectKind::PoisonEffect: out = {5, "34"}; return true;
    case EffectKind::Burn: out = {1, "37"}; return true;
    case EffectKind::Bleed: out = {0, "120"}; return true;
    default: return false;
    }
}

// The kinds for which applyEffectPerStack calls loseEffectTime instead of starting a damage over
// time.
bool stunsLike(EffectKind type)
{
    switch (type) {
    case EffectKind::Fear:
    case EffectKind::Immobilize:
    case EffectKind::Corrupt:
    case EffectKind::Stun:
    case EffectKind::Challenge:
    case EffectKind::Silence:
        return true;
    default:
        return false;
    }
}

// The caster's own total for a damage kind, used as the starting amount of a conversion. The cases
// match those of dotConversionOf; a kind added there but not here would start from 0.
int casterDotTotal(Manager& manager, int caster, EffectKind type)
{
    if (caster == 0)
        return 0;
    switch (type) {
    case EffectKind::PoisonEffect: return getPoisonTotal(manager, caster);
    case EffectKind::Burn: return getBurnTotal(manager, caster);
    case EffectKind::Bleed: return getBleedTotal(manager, caster);
    case EffectKind::Frostbite: return getFrostbiteTotal(manager, caster);
    default: return 0;
    }
}

// Keeps all names of the kind in collected order. applyStacker uses the whole list,
// applyEffectPerStack takes the last name, and for IgnoreParty it matters just whether there is
// one.
std::vector<std::string> namedTexts(const Ability& ability, EffectKind kind)
{
    std::vector<std::string> texts;
    for (const NamedAbilityEffect& effect : collectAbilityNamedEffects(ability)) {
        if (effect.kind == kind)
            texts.push_back(effect.name);
    }
    return texts;
}

// Cashing in a damage over time as damage; the damage actually dealt.
int consumeAsDamage(EffectUse& use, int entity, int key, int amount, int damageType)
{
    Manager& manager = use.manager;
    // Ends the entry before any damage is done. This invalidates an iterator the caller holds to
    // it, which is why the key and the amount are passed in as plain numbers.
    manager.getComponent<Effects>(entity).damageOverTime.erase(key);
    Health& health = manager.getComponent<Health>(entity);
    health.current -= static_cast<float>(amount);
    if (health.current <= 0.0f) {
        // Health below 0 is damage that had nothing left to hit: 15 against 10 health leaves -5,
        // so 10 is returned. It has to be worked out before killEntity, and the health reference
        // is not used after that call.
        amount += static_cast<int>(health.current);
        AbilityProcessor::killEntity(manager, use.caster, entity, Combat::kTrueDamage);
        // Reads the target's Health again, so the lowered value must already be stored when this
        // runs.
        AbilityProcessor::resetCooldownOnKill(manager, use.caster, use.ability, entity);
    }
    // No animation and no number for a hit that took nothing. A target without a position gets its
    // number at noPosition.
    if (amount > 0) {
        BaseAttack::queueHitAnimation(manager, use.caster, entity, amount, 0.0f);
        const Kelvane::GridPosition tile =
            manager.has<Position2D>(entity) ? manager.getComponent<Position2D>(entity).grid() : Kelvane::noPosition;
        addDamageNumber(amount, damageType, tile, 0.0f, false);
    }
    return amount;
}

} // namespace

// Gives -1 for kinds that have no damage over time. The stored keys start at 0, so callers can
// test the sign before a lookup.
int damageOverTimeKeyOf(EffectKind type)
{
    DotConversion conversion{};
    return dotConversionOf(type, conversion) ? conversion.key : -1;
}

namespace AbilityProcessor {

// Adds stacks of each Stacker name on the ability to each target. Returns false when the ability
// names none.
bool applyStacker(EffectUse& use)
{
    Manager& manager = use.manager;
    const std::vector<std::string> stackers = namedTexts(use.ability, EffectKind::Stacker);
    if (stackers.empty())
        return false;
    // The ability's own StackerCount modifier overrides the amplifier's value, and the result is
    // never below 1. An amplifier of 2 with an own count of 3 gives 3; neither of them gives 1.
    int count = getAmplifierValue(EffectKind::Stacker, use.ability).asInt();
    const std::vector<AbilityEffect> collected = collectAbilityModifiers(use.ability);
    if (const AbilityEffect* own = lastModifierOf(collected, EffectKind::StackerCount))
        count = own->value.asInt();
    count = std::max(count, 1);
    for (const int entity : collectActorTargets(manager, use.caster, use.target, use.targetPositions, use.ability)) {
        for (const std::string& stacker : stackers) {
            manager.addStackerStacks(stacker, entity, use.castTime, count);
            // Stacks change nothing to be seen until they are spent: the line is all the player gets.
            const AbilityStacker definition = AbilityDatabase::instance().getEffect(stacker);
            // The count is read back after the adding, so the line shows the total held next to
            // the limit rather than what this cast added.
            logEffectOutcome(EffectKind::Stacker, true, coloredName(manager, entity), definition.name,
                             manager.getComponent<Effects>(entity).stacks[stacker], definition.maxStacks);
        }
    }
    return true;
}

// Spends a target's stacks of one stacker and turns them into an effect whose length grows with
// their number. An ability that names no stacker has nothing to convert and still returns true.
bool applyEffectPerStack(EffectUse& use)
{
    Manager& manager = use.manager;
    const std::vector<std::string> names = namedTexts(use.ability, EffectKind::EffectPerStack);
    if (names.empty())
        return true;
    // The list is checked for being empty first, since back() needs an entry. The last name wins.
    const std::string& stacker = names.back();
    // The amplifier carries both halves of the conversion: its value is the effect kind to
    // produce, and its third value is the length each stack is worth.
    const auto converted = getAmplifierValue(EffectKind::EffectPerStack, use.ability).asKind();
    const float perStack = getAmplifierThirdValue(EffectKind::EffectPerStack, use.ability).asFloat();
    // Sparing the party may be written as a plain modifier or as a named effect, and either form
    // is enough.
    const bool sparesParty = hasAbilityModifier(use.ability, EffectKind::IgnoreParty) ||
                             !namedTexts(use.ability, EffectKind::IgnoreParty).empty();
    const int player = abilityPlayerEntity();
    // Read once before the loop, so an entry added to one target, even to the caster, cannot raise
    // the amount for the next.
    const int base = casterDotTotal(manager, use.caster, converted);
    const int magic = use.caster != 0 ? getMagicPower(manager, use.caster) : 0;
    const float now = abilityNow();
    const std::string stackerName = AbilityDatabase::instance().getEffect(stacker).name;
    for (const int entity : collectActorTargets(manager, use.caster, use.target, use.targetPositions, use.ability)) {
        Effects& held = manager.getOrAddEffects(entity);
        const auto stacks = held.stacks.find(stacker);
        if (stacks == held.stacks.end())
            continue;
        // Immune and spared targets are passed over before the stacks are erased, so they keep
        // their stacks for a later cast.
        if (isImmuneToEffect(manager, entity, kAnyWeaponType, static_cast<int>(converted)))
            continue;
        if (sparesParty && (entity == player || manager.has<Party>(entity)))
            continue;
        // Every target starts from the caster's own total.
        const float length = static_cast<float>(stacks->second) * perStack;
        // Length counts in the strength too. Three stacks at 0.5 make a length of 1.5; with a base
        // of 4 and a magic power of 10 the amount is 4 + 15 = 19.
        const int amount = base + static_cast<int>(static_cast<float>(magic) * length);
        DotConversion conversion{};
        if (stunsLike(converted)) {
            loseEffectTime(manager, entity, length);
        } else if (dotConversionOf(converted, conversion) && manager.has<Health>(entity)) {
            // Armor is worked out for all hit locations, but just the torso value is used, so the
            // result does not depend on where a blow would land.
            const int armor = BaseAttack::armorByHitLocation(manager, entity, conversion.key, getEndurance(manager, entity),
                                                             getWillpower(manager, entity), use.caster,
                                                             kAnyWeaponType)[kTorsoLocation];
            DamageOverTime entry;
            // Both ends are the same, so the entry has no spread: an amount of 19 against an armor
            // of 6 gives 13 for each.
            entry.minAmount = amount - armor;
            entry.maxAmount = amount - armor;
            entry.animation = conversion.animation;
            entry.damageType = conversion.key;
            entry.tick = 1.0f;
            // Start and end are both moved by the cast time, so the entry keeps its full length:
            // at time 100 with a cast time of 2 and a length of 6, it runs from 102 to 108.
            entry.endTime = use.castTime + now + length;
            entry.lastTick = use.castTime + now;
            entry.source = static_cast<std::uint32_t>(use.caster);
            // An entry already stored under this key stays as it is, because try_emplace does not
            // overwrite.
            manager.getComponent<Effects>(entity).damageOverTime.try_emplace(conversion.key, entry);
        }
        // The ability's own duration is taken off the length handed over: a length of 6 with a
        // duration of 2 passes 4.
        addEffect(manager, use.caster, use.ability, entity, use.castTime, length - getAbilityDuration(use.ability), false, 0);
        logEffectOutcome(converted, true, coloredName(manager, entity), length);
        // All stacks go at once, however many there were. The entry is looked up again by name,
        // and the iterator found earlier must not be used past this point.
        manager.getComponent<Effects>(entity).stacks.erase(stacker);
        Kelvane::TextLabel line = MessageDatabase::instance().getMessage(kStacksConvertedMessage);
        line.text = Kelvane::safeFormat(line.text, use.ability.name, stackerName, coloredName(manager, entity));
        MessageLog::instance().add(line);
    }
    return true;
}

// Ends a running damage over time on each target and turns it into instant damage or into healing
// for the caster. The mode and the healing share come from the amplifier, the kind to consume from
// the modifier.
bool applyConsumeTickDamage(EffectUse& use)
{
    Manager& manager = use.manager;
    const std::vector<AbilityEffect> modifiers = collectAbilityModifiers(use.ability);
    const AbilityEffect* consumed = lastModifierOf(modifiers, EffectKind::ConsumeTickDamage);
    const auto type = consumed ? consumed->value.asKind() : EffectKind::None;
    const AbilityEffect* damageType = lastModifierOf(modifiers, EffectKind::DamageType);
    const int dt = damageType ? damageType->value.asInt() : kConsumedDamageTypeUnset;
    int mode = getAmplifierValue(EffectKind::ConsumeTickDamage, use.ability).asInt();
    // An ability that sets a damage type but no mode is taken to mean damage.
    if (mode == 0 && dt != kConsumedDamageTypeUnset)
        mode = kDamageMode;
    const float healing = getAmplifierThirdValue(EffectKind::ConsumeTickDamage, use.ability).asFloat();
    const std::string label = casterLabel(manager, use.caster, use.sourceText);
    const std::string effectName = MessageDatabase::instance().getAbilityEffect(static_cast<int>(type));
    const int key = damageOverTimeKeyOf(type);
    for (const int entity : collectHealthTargets(manager, use.caster, use.target, use.targetPositions, use.ability)) {
        Effects& effects = manager.getOrAddEffects(entity);
        // A kind without a key goes straight to end(), so it is reported as failed on each target,
        // like a target that does not carry the effect.
        const auto entry = key >= 0 ? effects.damageOverTime.find(key) : effects.damageOverTime.end();
        if (entry == effects.damageOverTime.end() || !manager.has<Health>(entity)) {
            logEffectOutcome(EffectKind::ConsumeTickDamage, false, label, effectName, coloredName(manager, entity));
            continue;
        }
        const Health& health = manager.getComponent<Health>(entity);
        // Taken from the entry before either branch erases it. Capped at whole points of health: a
        // maximum of 12 against 7.8 health gives 7.
        const int pool = std::min(entry->second.maxAmount, static_cast<int>(health.current));
        if (mode == kDamageMode) {
            const int dealt = consumeAsDamage(use, entity, key, pool, dt);
            logEffectOutcome(EffectKind::Damage, true, label, dealt, MessageDatabase::instance().getDamageType(Combat::kTrueDamage).text,
                             use.ability.name, coloredName(manager, entity));
        } else if (mode == kHealMode) {
            // The target loses the effect without losing health, even if there is no caster to
            // heal.
            effects.damageOverTime.erase(entry);
            if (use.caster != 0 && manager.has<Health>(use.caster)) {
                Health& own = manager.getComponent<Health>(use.caster);
                float gain = applyHealingSign(manager, use.caster, static_cast<float>(pool) * healing);
                // Healing is cut to what is missing: a pool of 12 at a share of 0.5 is 6, but with
                // 4 missing the gain is 4. If applyHealingSign turned it negative, the cap leaves
                // it alone and the caster loses health.
                gain = std::min(gain, own.maximum - own.current);
                if (gain != 0.0f) {
                    changeHealthWithin(own, gain);
                    logEffectOutcome(EffectKind::Heal, true, label, gain);
                }
            }
        }
        logEffectOutcome(EffectKind::ConsumeTickDamage, true, label, effectName, coloredName(manager, entity));
    }
    return true;
}

// Takes one kind of effect off the targets. Effects held as active abilities are removed the same
// way for any kind; the switch then handles kinds that also live in other places.
bool applyNeutralize(EffectUse& use, EffectKind neutralized)
{
    Manager& manager = use.manager;
    if (neutralized == EffectKind::None)
        return false;
    const std::string effectName = MessageDatabase::instance().getAbilityEffect(static_cast<int>(neutralized));
    const float now = abilityNow();
    std::vector<int> removed;
    const auto report = [&](const std::string& name) {
        logEffectOutcome(EffectKind::Neutralize, true, use.ability.name, effectName, name);
    };
    for (const int entity : collectHealthTargets(manager, use.caster, use.target, use.targetPositions, use.ability)) {
        if (!manager.has<Effects>(entity))
            continue;
        const std::string name = Kelvane::escapeMarkup(manager.has<Name>(entity) ? manager.getComponent<Name>(entity).getFullName() : std::string{});
        Effects& effects = manager.getComponent<Effects>(entity);
        // A whole active effect goes if its ability contains the kind, along with whatever else
        // that ability does. A line is written for each one removed, so one target can give
        // several.
        std::erase_if(effects.activeEffects, [&](const ActiveEffect& active) {
            if (!active.ability.hasEffect(neutralized))
                return false;
            report(name);
            return true;
        });
        const int key = damageOverTimeKeyOf(neutralized);
        switch (neutralized) {
        case EffectKind::Summon:
            if (manager.has<Summon>(entity)) {
                // Just noted here; the entity and its components remain until the loop over the
                // targets is done.
                removed.push_back(entity);
                report(name);
            }
            break;
        case EffectKind::Fear:
            if (effects.getFearTime() > now)
                report(name);
            break;
        case EffectKind::PoisonEffect:
        case EffectKind::Burn:
        case EffectKind::Bleed:
            // The erase tells whether an entry was there, so a target without one gets no line.
            if (effects.damageOverTime.erase(key) > 0)
                report(name);
            break;
        case EffectKind::Hide:
            if (effects.hideEndTime > now) {
                // A time in the past ends the hiding. The check above keeps one that already ran
                // out from being reported.
                effects.hideEndTime = -1.0f;
                report(name);
            }
            break;
        case EffectKind::SummonWeather:
            // Weather is held by WeatherDatabase and not by the target, so the line names the
            // area.
            WeatherDatabase::instance().stopWeather();
            logEffectOutcome(EffectKind::Neutralize, true, use.ability.name, effectName, "area");
            break;
        default:
            break;
        }
    }
    // Destroyed only now, so no target disappears while the others are still handled.
    RegionMap& map = RegionMap::instance();
    for (const int entity : removed) {
        // The tile is cleared before the entity is destroyed, because the position to clear is
        // read from the entity's own component.
        if (manager.has<Position2D>(entity))
            map.removeEntityAt(entity, manager.getComponent<Position2D>(entity).grid());
        manager.destroyEntity(entity);
    }
    return true;
}

} // namespace AbilityProcessor
