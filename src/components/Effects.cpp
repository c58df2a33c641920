/*
 * Answers which effects are in force on an entity, and turns them into save text and back. Queries
 * look through ability effects, then amplifiers, then damage over time. An amplifier is stored by
 * name and end time only, so what it does is asked of a callback, which setAmplifierEffectsSource
 * must install before amplifiers can count in any query. That callback is shared by all Effects
 * objects. Saving writes the collections in a fixed order, each behind its count, and loading
 * follows the same order.
 */
#include "components/Effects.h"

#include <utility>

#include <fmt/format.h>

#include "components/AbilityCopyText.h"
#include "components/SaveText.h"

namespace {

// Held inside a function so that it is built on first use, whatever the order in which other
// static objects are initialised.
Effects::AmplifierEffectsSource& amplifierEffectsSource()
{
    static Effects::AmplifierEffectsSource source;
    return source;
}

bool amplifierHasEffect(const std::string& id, EffectKind kind)
{
    // Calling an empty std::function would throw; without a source, amplifiers simply have no
    // effects.
    if (!amplifierEffectsSource())
        return false;
    for (const AbilityEffect& effect : amplifierEffectsSource()(id)) {
        if (effect.kind == kind)
            return true;
    }
    return false;
}

// The damage-over-time key that stands for an effect kind; -1 for kinds without one.
int damageOverTimeKey(EffectKind kind)
{
    switch (kind) {
    case EffectKind::Bleed:
        return static_cast<int>(DamageOverTimeKind::Bleed);
    case EffectKind::Burn:
        return static_cast<int>(DamageOverTimeKind::Burn);
    case EffectKind::Frostbite:
        return static_cast<int>(DamageOverTimeKind::Frostbite);
    case EffectKind::PoisonEffect:
        return static_cast<int>(DamageOverTimeKind::Poison);
    default:
        return -1;
    }
}

// Times are written with six decimals.
std::string sixDecimals(float value)
{
    return fmt::format("{:.6f}", static_cast<double>(value));
}

// The map key is not part of the record; loading takes it from damageType.
FieldWriter writeDamageOverTime(const DamageOverTime& dot)
{
    FieldWriter record('*');
    record.addInt(dot.minAmount).addInt(dot.maxAmount).addText(dot.animation).addInt(dot.damageType);
    record.addRaw(sixDecimals(dot.tick)).addRaw(sixDecimals(dot.endTime)).addRaw(sixDecimals(dot.lastTick));
    return record.addUInt(dot.source);
}

DamageOverTime readDamageOverTime(FieldReader& in)
{
    FieldReader record = in.readRecord("damageOverTime", '*');
    DamageOverTime dot;
    dot.minAmount = record.readInt("minAmount");
    dot.maxAmount = record.readInt("maxAmount");
    dot.animation = record.readText("animation");
    dot.damageType = record.readInt("damageType");
    dot.tick = record.readFloat("tick");
    dot.endTime = record.readFloat("endTime");
    dot.lastTick = record.readFloat("lastTick");
    // Written unsigned, so it is read unsigned: a source above 2^31 must survive a save.
    dot.source = record.readUInt("source");
    return dot;
}

} // namespace

void Effects::setAmplifierEffectsSource(AmplifierEffectsSource source)
{
    amplifierEffectsSource() = std::move(source);
}

namespace {
// −1 marks an effect that never runs out.
bool stillInForce(float endTime, float time)
{
    // The end is inclusive: an effect ending at 50 still counts at time 50 but not at 50.5. The
    // marker is compared exactly, which holds after a reload because -1 is written as "-1.000000".
    return endTime == -1.0f || endTime >= time;
}
} // namespace

bool Effects::hasEffectKind(EffectKind kind, float time) const
{
    for (const ActiveEffect& effect : activeEffects) {
        if (stillInForce(effect.endTime, time) && effect.ability.hasEffect(kind))
            return true;
    }
    for (const ActiveAmplifier& amplifier : activeAmplifiers) {
        if (stillInForce(amplifier.endTime, time) && amplifierHasEffect(amplifier.name, kind))
            return true;
    }
    // Damage over time is judged by presence alone, without looking at endTime, so an entry counts
    // until it is erased from the map.
    const int key = damageOverTimeKey(kind);
    return key >= 0 && damageOverTime.contains(key);
}

// The first Fear effect in list order decides, with ability effects ahead of amplifiers. The
// result is 0 when there is none and can be -1 for fear without end.
float Effects::getFearTime() const
{
    for (const ActiveEffect& effect : activeEffects) {
        if (effect.ability.hasEffect(EffectKind::Fear))
            return effect.endTime;
    }
    for (const ActiveAmplifier& amplifier : activeAmplifiers) {
        if (amplifierHasEffect(amplifier.name, EffectKind::Fear))
            return amplifier.endTime;
    }
    return 0.0f;
}

int Effects::getDamageOverTimeValue(EffectKind kind) const
{
    // A kind without a key looks up -1 and gets 0, as long as no entry is stored under -1.
    const auto found = damageOverTime.find(damageOverTimeKey(kind));
    return found == damageOverTime.end() ? 0 : found->second.maxAmount;
}

void Effects::removeDamageOverTime(EffectKind kind)
{
    const int key = damageOverTimeKey(kind);
    // Kinds without a key are ignored.
    if (key >= 0)
        damageOverTime.erase(key);
}

std::string Effects::serialize() const
{
    FieldWriter out;
    out.addCount(activeEffects.size());
    for (const ActiveEffect& effect : activeEffects)
        out.addRecord(writeAbilityCopy(effect.ability)).addRaw(sixDecimals(effect.endTime));
    // The empty piece and the hide time are both skipped on loading, but must still be written,
    // since the reader finds lastMinuteStep by position.
    out.addRaw("").addRaw(sixDecimals(hideEndTime)).addRaw(sixDecimals(lastMinuteStep));
    out.addCount(damageOverTime.size());
    for (const auto& [key, dot] : damageOverTime)
        out.addRecord(writeDamageOverTime(dot));
    out.addCount(activeAmplifiers.size());
    for (const ActiveAmplifier& amplifier : activeAmplifiers)
        out.addText(amplifier.name).addRaw(sixDecimals(amplifier.endTime));
    out.addCount(stacks.size());
    for (const auto& [id, count] : stacks)
        out.addText(id).addInt(count);
    out.addCount(stackEndTimes.size());
    for (const auto& [name, number] : stackEndTimes)
        out.addText(name).addRaw(sixDecimals(number));
    return out.str();
}

// Appends to the vectors and leaves map entries that already exist, so it expects a component
// whose collections are empty. The first three sections must be present; the text may end before
// the amplifiers, the stacks or the stack end times.
void Effects::deserialize(std::string_view text)
{
    FieldReader in("Effects", text);
    const std::size_t effectCount = in.readCount("effectCount", CountRule::Lenient, 2);
    for (std::size_t i = 0; i < effectCount; ++i) {
        ActiveEffect effect;
        effect.ability = readAbilityCopy(in, "ability");
        effect.endTime = in.readFloat("endTime");
        activeEffects.push_back(std::move(effect));
    }
    // The hide end written in the text is stale; the effects in force decide it.
    for (const ActiveEffect& effect : activeEffects) {
        // With several hiding effects the last in the list wins; with none, hideEndTime keeps its
        // value.
        if (effect.ability.hasEffect(EffectKind::Hide))
            hideEndTime = effect.endTime;
    }
    in.skip("separator");
    in.skip("hideEndTime");
    lastMinuteStep = in.readFloat("lastMinuteStep");

    const std::size_t dotCount = in.readCount("damageOverTimeCount", CountRule::Lenient);
    for (std::size_t i = 0; i < dotCount; ++i) {
        DamageOverTime dot = readDamageOverTime(in);
        // Keyed by damageType, which must therefore match the key that damageOverTimeKey gives, or
        // queries would miss the entry after loading. If two records share a type, the first is
        // kept.
        damageOverTime.try_emplace(dot.damageType, std::move(dot));
    }
    if (in.hasMore()) {
        const std::size_t amplifierCount = in.readCount("timedAmplifierCount", CountRule::Lenient, 2);
        for (std::size_t i = 0; i < amplifierCount; ++i) {
            ActiveAmplifier amplifier;
            amplifier.name = in.readText("amplifier");
            amplifier.endTime = in.readFloat("amplifierEndTime");
            activeAmplifiers.push_back(std::move(amplifier));
        }
    }
    // Stacks can only follow the amplifier section, so a text with stacks but no amplifiers still
    // carries an amplifier count of 0.
    if (in.hasMore()) {
        const std::size_t stackCount = in.readCount("stackCount", CountRule::Lenient, 2);
        for (std::size_t i = 0; i < stackCount; ++i) {
            std::string id = in.readText("stacker");
            const int count = in.readInt("stacks");
            stacks.try_emplace(std::move(id), count);
        }
    }
    if (in.hasMore()) {
        const std::size_t valueCount = in.readCount("valueCount", CountRule::Lenient, 2);
        for (std::size_t i = 0; i < valueCount; ++i) {
            std::string name = in.readText("name");
            const float number = in.readFloat("number");
            stackEndTimes.try_emplace(std::move(name), number);
        }
    }
}
