/*
 * Fills the given factory table with five systems, tying each type to the text name it is
 * installed under; UseAbility goes in beside the attack systems.
 */
#include "systems/combat/CombatSystems.h"

#include "data/manager/SystemFactoryTable.h"
#include "systems/abilities/UseAbility.h"
#include "systems/combat/EntityAttack.h"
#include "systems/combat/RangedAttack.h"
#include "systems/combat/Throw.h"
#include "systems/combat/Tracking.h"

void installCombatSystems(SystemFactoryTable& table)
{
    table.install<Throw>("Throw");
    table.install<Tracking>("Tracking");
    table.install<EntityAttack>("EntityAttack");
    table.install<RangedAttack>("RangedAttack");
    table.install<UseAbility>("UseAbility");
}
