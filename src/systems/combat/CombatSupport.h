#pragma once
// Reads the fighting rules share: optional components, the three layers of an entity's effects and the
// passives in force. Missing components drop their terms instead of failing.

#include <string>

#include "components/Effects.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"

namespace Combat {

template <class T> T* componentOrNull(Manager& manager, int entity)
{
    return entity != 0 && manager.has<T>(entity) ? &manager.getComponent<T>(entity) : nullptr;
}

// Whether the player sees the tile: one inside a level map with no layers, or whose bottom layer is
// visible.
bool tileVisible(const Kelvane::GridPosition& tile);

// An entity without Effects reads as this.
const Effects& noEffects();
const Effects& effectsOf(Manager& manager, int entity);

inline int intValue(const EffectValue& value)
{
    return value.asInt();
}

inline float floatValue(const EffectValue& value)
{
    return value.asFloat();
}

// Calls visit(value, count) for every property of `kind` in the active effects, the amplifiers in force
// and the stacked effects (count = the stack count, 1 elsewhere). End times are not looked at.
template <class Visit> void forEachEffectValue(const Effects& effects, EffectKind kind, Visit visit)
{
    for (const ActiveEffect& active : effects.activeEffects) {
        for (const AbilityEffect& effect : active.ability.effects) {
            if (effect.kind == kind)
                visit(effect.value, 1);
        }
    }
    const SkillDatabase& skills = SkillDatabase::instance();
    for (const ActiveAmplifier& timed : effects.activeAmplifiers) {
        for (const AbilityEffect& effect : skills.getAmplifier(timed.name).effects) {
            if (effect.kind == kind)
                visit(effect.value, 1);
        }
    }
    const AbilityDatabase& abilities = AbilityDatabase::instance();
    for (const auto& [id, count] : effects.stacks) {
        for (const AbilityEffect& effect : abilities.getEffect(id).effects) {
            if (effect.kind == kind)
                visit(effect.value, count);
        }
    }
}

// The sum of the float values of `kind` over the three layers, stacks counted.
float sumEffectFloat(const Effects& effects, EffectKind kind);
int sumEffectInt(const Effects& effects, EffectKind kind);

// The first passive granting the kind, for the weapon type; its properties of the kind summed.
float firstPassiveFloat(Manager& manager, int entity, PassivePropertyKind kind, int weaponType);
int firstPassiveInt(Manager& manager, int entity, PassivePropertyKind kind, int weaponType);

// The parameter an amplifier or stacked effect gives a kind; reports a missing one once per record and
// kind to "errors.log" and answers false, so the property adds nothing.
bool kindParameter(const std::map<EffectKind, EffectValue>& parameters, EffectKind kind,
                   const std::string& owner, int& parameter);

} // namespace Combat
