#pragma once
// Installs the creatures' systems and the player's field of view under their names in the system order.

class SystemFactoryTable;

void installAISystems(SystemFactoryTable& table);
