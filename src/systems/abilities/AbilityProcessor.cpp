#include "systems/abilities/AbilityProcessor.h"

#include "components/Moveable.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"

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

void applyEffects(Manager&, int, const Ability&, int, const std::vector<Kelvane::GridPosition>&, const std::set<int>&,
                  const std::string&)
{
}

} // namespace AbilityProcessor
