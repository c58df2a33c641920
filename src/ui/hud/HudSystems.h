#pragma once
// The game screen's drawing systems under their names in the registration order.

class SystemFactoryTable;

void installHudSystems(SystemFactoryTable& table);
