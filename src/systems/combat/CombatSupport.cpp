/*
 * Small lookups and sums that attack code uses to work out a blow. Weapon and effect reads fall
 * back to a default where a component is absent, so callers add up terms without null checks. The
 * effect sums go through forEachEffectValue, the passive sums through SkillDatabase. Two
 * function-local statics outlive the calls: the shared empty Effects and the set of problems
 * already logged.
 */
#include "systems/combat/CombatSupport.h"

#include <cstdlib>
#include <set>
#include <utility>

#include "Kelvane/log/Logger.h"
#include "components/Equipment.h"
#include "systems/combat/BaseAttack.h"

namespace Combat {

Weapon defaultWeapon()
{
    Weapon weapon;
    weapon.damage.clear();
    return weapon;
}

Weapon weaponInSlot(Manager& manager, const Equipment& equipment, int slot)
{
    // The slot holds an entity id, and slot itself must be a valid index. The result is a copy, so
    // changing it leaves the equipped item alone.
    const int item = static_cast<int>(equipment.slots[static_cast<std::size_t>(slot)]);
    if (const Weapon* weapon = componentOrNull<Weapon>(manager, item))
        return *weapon;
    return defaultWeapon();
}

int tileDistance(const Kelvane::GridPosition& a, const Kelvane::GridPosition& b)
{
    // Levels are added on top of the longer flat axis: (0,0,0) to (3,-2,1) is 3 + 1 = 4.
    return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)) + std::abs(a.z - b.z);
}

const Effects& noEffects()
{
    static const Effects empty;
    return empty;
}

const Effects& effectsOf(Manager& manager, int entity)
{
    const Effects* effects = componentOrNull<Effects>(manager, entity);
    return effects ? *effects : noEffects();
}

float sumEffectFloat(const Effects& effects, EffectKind kind)
{
    float sum = 0.0f;
    forEachEffectValue(effects, kind, [&sum](const EffectValue& value, int count) {
        sum += floatValue(value) * static_cast<float>(count);
    });
    return sum;
}

int sumEffectInt(const Effects& effects, EffectKind kind)
{
    int sum = 0;
    forEachEffectValue(effects, kind,
                       [&sum](const EffectValue& value, int count) { sum += intValue(value) * count; });
    return sum;
}

float firstPassiveFloat(Manager& manager, int entity, PassivePropertyKind kind, int weaponType)
{
    float sum = 0.0f;
    for (const PassiveProperty& property :
         SkillDatabase::instance().findPassiveWithEffect(manager, entity, kind, weaponType).properties) {
        // The passive found may carry other kinds too, which must stay out of the sum.
        if (property.kind == kind)
            sum += floatValue(property.value);
    }
    return sum;
}

int firstPassiveInt(Manager& manager, int entity, PassivePropertyKind kind, int weaponType)
{
    int sum = 0;
    for (const PassiveProperty& property :
         SkillDatabase::instance().findPassiveWithEffect(manager, entity, kind, weaponType).properties) {
        if (property.kind == kind)
            sum += intValue(property.value);
    }
    return sum;
}

bool kindParameter(const std::map<EffectKind, EffectValue>& parameters, EffectKind kind,
                   const std::string& owner, int& parameter)
{
    const auto found = parameters.find(kind);
    if (found != parameters.end()) {
        parameter = found->second.asInt();
        return true;
    }
    // Main thread only, like every fighting rule.
    static std::set<std::pair<std::string, int>> reported;
    // emplace reports true the first time a pair goes in, which limits the log to one line per
    // owner and kind. The caller's parameter stays as it was.
    if (reported.emplace(owner, static_cast<int>(kind)).second)
        Kelvane::getLogger("errors.log")
            ->error("BaseAttack: \"{}\" has an effect of kind {} without its damage type; it adds nothing.",
                    owner, static_cast<int>(kind));
    return false;
}

} // namespace Combat
