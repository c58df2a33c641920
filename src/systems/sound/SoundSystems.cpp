#include "systems/sound/SoundSystems.h"

#include <memory>

#include "data/manager/SystemFactoryTable.h"
#include "systems/sound/MusicFader.h"
#include "systems/sound/SoundQueue.h"

void installSoundSystems(SystemFactoryTable& table, SoundWorld& world, AssetRegistry& assets)
{
    table.install<SoundQueue>("SoundQueue",
                              std::function<std::unique_ptr<SoundQueue>(Manager&)>([&](Manager& manager) {
                                  return std::make_unique<SoundQueue>(manager, world, assets);
                              }));
    table.install<MusicFader>("MusicFader",
                              std::function<std::unique_ptr<MusicFader>(Manager&)>([&](Manager& manager) {
                                  return std::make_unique<MusicFader>(manager, world, assets);
                              }));
}
