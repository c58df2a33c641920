#pragma once
// The fighting systems under their names in the registration order.

class SystemFactoryTable;

void installCombatSystems(SystemFactoryTable& table);
