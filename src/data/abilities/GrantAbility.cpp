/*
 * Appends a registry ability to an entity's AbilityUser and links it to the action bar by index.
 */
#include "data/abilities/GrantAbility.h"

#include <algorithm>

#include "components/AbilityUser.h"
#include "data/abilities/AbilityDatabase.h"

void grantAbility(Kelvane::Manager& manager, int entity, const std::string& abilityId)
{
    if (!manager.hasComponent(entity, Kelvane::componentTypeId<AbilityUser>))
        manager.addComponent(entity, AbilityUser{});
    AbilityUser& user = manager.getComponent<AbilityUser>(entity);
    user.abilities.push_back(AbilityDatabase::instance().getAbility(abilityId));
    // A slot of -1 is free; with two abilities already held, the new one is stored as 2.
    const auto free = std::find(user.slots.begin(), user.slots.end(), -1);
    if (free != user.slots.end())
        *free = static_cast<int>(user.abilities.size() - 1);
}
