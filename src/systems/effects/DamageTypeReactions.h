#pragma once
// How an entity's passives answer the damage types that hit it.

#include <vector>

class Manager;

void applyDamageTypeReactions(Manager& manager, int entity, const std::vector<int>& damageTypes,
                              float weaponAttackSpeed);
