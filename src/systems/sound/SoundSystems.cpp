/*
 * Registers the two sound systems by name, each with a factory that captures the world and assets
 * by reference and passes them on with the manager when the system is built.
 */
#include "systems/sound/SoundSystems.h"

#include <memory>

#include "data/manager/SystemFactoryTable.h"
#include "systems/sound/MusicFader.h"
#include "systems/sound/SoundQueue.h"

void installSoundSystems(SystemFactoryTable& table, SoundWorld& world, AssetRegistry& assets)
{
    table.install<SoundQueue>("SoundQueue", [&world, &assets](Manager& manager) {
        return std::make_unique<SoundQueue>(manager, world, assets);
    });
    table.install<MusicFader>("MusicFader", [&world, &assets](Manager& manager) {
        return std::make_unique<MusicFader>(manager, world, assets);
    });
}
