#include "systems/effects/EffectTotals.h"

#include "components/Effects.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"

int effectsParryBonus(Manager& manager, int entity, float minute)
{
    if (!manager.has<Effects>(entity))
        return 0;
    const Effects& effects = manager.getComponent<Effects>(entity);
    int total = 0;
    const auto add = [&total](const std::vector<AbilityEffect>& list, int times) {
        for (const AbilityEffect& effect : list) {
            if (effect.kind == EffectKind::ParryChance)
                total += effect.value.asInt() * times;
        }
    };
    for (const ActiveEffect& active : effects.active) {
        if (active.endTime >= minute)
            add(active.ability.effects, 1);
    }
    for (const TimedAmplifier& amplifier : effects.timedAmplifiers) {
        if (amplifier.endTime >= minute)
            add(SkillDatabase::instance().getAmplifier(amplifier.id).effects, 1);
    }
    for (const auto& [id, count] : effects.stacks)
        add(AbilityDatabase::instance().getEffect(id).effects, count);
    return total;
}
