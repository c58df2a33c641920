#include "systems/abilities/AbilityProcessor.h"

#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"

#include "components/Moveable.h"

std::vector<Kelvane::GridPosition> computeAbilityArea(Manager&, const Ability&,
                                                      const Kelvane::GridPosition& position,
                                                      const Kelvane::GridPosition&)
{
    return {position};
}

bool isImmuneToEffect(Manager& manager, int entity, int restriction, int effectKind)
{
    if (!manager.has<Moveable>(entity))
        return true;
    for (const Passive& passive :
         SkillDatabase::instance().collectPassivesWithEffect(manager, entity, PassivePropertyKind::Immunity,
                                                             restriction)) {
        for (const PassiveProperty& property : passive.properties) {
            if (property.kind == PassivePropertyKind::Immunity && property.value.asInt() == effectKind)
                return true;
        }
    }
    return false;
}

namespace AbilityProcessor {

std::vector<AppliedUse>& appliedUses()
{
    static std::vector<AppliedUse> uses;
    return uses;
}

void applyEffects(Manager&, int caster, const Ability& ability, int target, const std::vector<Kelvane::GridPosition>&,
                  const std::set<int>&, const std::string&)
{
    appliedUses().push_back({caster, ability.id, target});
}

} // namespace AbilityProcessor
