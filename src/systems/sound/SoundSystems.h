#pragma once
// Puts the factories of the sound queue and the music fader into the registration's table. The world
// and the assets must outlive every system built from the table.

class AssetRegistry;
class SoundWorld;
class SystemFactoryTable;

void installSoundSystems(SystemFactoryTable& table, SoundWorld& world, AssetRegistry& assets);
