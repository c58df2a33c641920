#include "data/abilities/GrantAbility.h"

#include "components/AbilityUser.h"
#include "data/abilities/AbilityDatabase.h"

void grantAbility(Kelvane::Manager& manager, int entity, const std::string& abilityId)
{
    if (!manager.hasComponent(entity, Kelvane::componentTypeId<AbilityUser>))
        manager.addComponent(entity, AbilityUser{});
    manager.getComponent<AbilityUser>(entity).abilities.push_back(
        AbilityDatabase::instance().getAbility(abilityId));
}
