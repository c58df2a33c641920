#pragma once

class SystemFactoryTable;

// Effects, needs, regeneration, respawning resources and deaths.
void installLivingSystems(SystemFactoryTable& table);
