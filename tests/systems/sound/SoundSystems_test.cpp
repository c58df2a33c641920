/*
 * Installs the sound systems into a factory table and checks that the manager builds exactly two
 * from it, the queue ahead of the fader, each tied to that manager.
 */
#include "systems/sound/SoundSystems.h"

#include <gtest/gtest.h>

#include "SoundTestSupport.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/SystemFactoryTable.h"
#include "data/manager/SystemOrder.h"
#include "systems/sound/MusicFader.h"
#include "systems/sound/SoundQueue.h"

TEST(SoundSystems, TakeTheirPlacesInTheRegistrationOrder)
{
    SoundTest::FakeSoundWorld world;
    AssetRegistry assets;
    SystemFactoryTable table;
    installSoundSystems(table, world, assets);
    Manager manager;
    manager.registerComponents();

    manager.registerSystems(table);

    ASSERT_EQ(manager.systems.size(), 2u);
    EXPECT_NE(dynamic_cast<SoundQueue*>(manager.systems[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<MusicFader*>(manager.systems[1].get()), nullptr);
    // Ties the list positions above to the order table, where each system is looked up by name.
    EXPECT_LT(systemOrderIndex("SoundQueue"), systemOrderIndex("MusicFader"));
    for (const auto& system : manager.systems)
        EXPECT_EQ(static_cast<const System&>(*system).manager, &manager);
}
