#pragma once
// The walking systems under their names in the registration order.

class SystemFactoryTable;

void installMovementSystems(SystemFactoryTable& table);
