#pragma once
// Puts the in-game menu into the game's system table.

class SystemFactoryTable;

void installMenuSystems(SystemFactoryTable& table);
