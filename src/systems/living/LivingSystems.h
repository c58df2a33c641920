#pragma once

#include <functional>

class Manager;
class SystemFactoryTable;

// Effects, needs, regeneration, respawning resources and deaths. `enterRegion` takes the revived
// player into a region; it lies with world generation, above this layer.
void installLivingSystems(SystemFactoryTable& table, std::function<void(Manager&, int regionIndex)> enterRegion);
