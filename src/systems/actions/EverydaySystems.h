#pragma once
// The everyday deeds and the player's keys for them, installed into the game's system table.

class SystemFactoryTable;

void installEverydaySystems(SystemFactoryTable& table);
