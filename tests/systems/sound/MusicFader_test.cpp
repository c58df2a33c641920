/*
 * Checks when the fader lets combat music give way to biome music, using a fake world and a player
 * on level 1. Combat music is already running at minute 100, so one update either queues the biome
 * track or queues nothing. The choice depends on the creatures that have an actor: one that is
 * hostile to the player, or whose last queued action attacks the player, keeps the combat music.
 * The world's check time shows whether the check ran at all.
 */
#include "systems/sound/MusicFader.h"

#include <gtest/gtest.h>

#include "SoundTestSupport.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Position2D.h"
#include "data/assets/AssetRegistry.h"

using SoundTest::FakeSoundWorld;

namespace {

// Keeps just a playing flag, so no audio device is needed; a start succeeds at once.
class SilentOutput : public Kelvane::MusicOutput
{
  public:
    bool isPlaying() override { return playing; }
    bool startNow(Kelvane::Music, int, int) override { return playing = true; }
    void fadeIn(Kelvane::Music, int) override { playing = true; }
    void fadeOut(int) override { playing = false; }
    void setVolume(int) override {}

    bool playing = false;
};

class MusicFaderTest : public testing::Test
{
  protected:
    MusicFaderTest()
    {
        manager.registerComponents();
        player = manager.createEntity();
        world.player = player;
        manager.addComponent(player, Position2D{{5, 5, 1}, 0});
        // Level 0 has a different biome from the player's level 1, so track 6 can be chosen only
        // by looking up the right level.
        world.levelBiomes = {{0, 3}, {1, 6}};
        assets.setMusicOutput(output);
        music().biomeMusic = {{3, Kelvane::Music{}}, {6, Kelvane::Music{}}};
        music().combatMusic = {Kelvane::Music{}};
        music().playCombatMusic(64);
        world.time.minutes = 100.0f;
    }

    Kelvane::MusicPlayer& music() { return assets.musicPlayer(); }

    int creature(bool withActor = true)
    {
        const int entity = manager.createEntity();
        if (withActor)
            manager.addComponent(entity, Actor{});
        manager.addComponent(entity, ArtificialIntelligence{});
        return entity;
    }

    // Declared before the asset registry that is given it, so the output is destroyed after the
    // registry.
    SilentOutput output;
    FakeSoundWorld world;
    Manager manager;
    AssetRegistry assets;
    MusicFader fader{manager, world, assets};
    int player = 0;
};

} // namespace

TEST_F(MusicFaderTest, CombatMusicGivesWayToTheBiomeOfThePlayersLevelWhenNoOneFights)
{
    creature();

    EXPECT_EQ(fader.update(16.0f), 1);

    EXPECT_EQ(music().state().musicKind, Kelvane::MusicCombat);
    EXPECT_EQ(music().state().queuedKind, Kelvane::MusicBiome);
    EXPECT_EQ(music().state().queuedTrack, 6);
    EXPECT_FLOAT_EQ(world.combatMusicCheckTime, 100.0f);
}

TEST_F(MusicFaderTest, AnEnemyThatKeepsThePlayerInItsSightsKeepsCombatMusic)
{
    const int wolf = creature();
    manager.getComponent<ArtificialIntelligence>(wolf).hostile.insert(static_cast<std::uint32_t>(player));

    fader.update(16.0f);

    EXPECT_EQ(music().state().queuedKind, Kelvane::MusicNone);
    EXPECT_FLOAT_EQ(world.combatMusicCheckTime, 100.0f);
}

TEST_F(MusicFaderTest, OnlyAnAttackOnThePlayerAsLastQueuedActionCountsAsFighting)
{
    struct Case
    {
        int type;
        bool onPlayer;
        bool fought;
    };
    // Types 9, 10 and 19 count when aimed at the player; a 9 at another target and a 5 at the
    // player do not.
    const Case cases[] = {
        {9, true, true}, {10, true, true}, {19, true, true}, {9, false, false}, {5, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const int wolf = creature();
        world.lastActions = {{wolf, QueuedAction{c.type, c.onPlayer ? player : wolf + 100}}};

        EXPECT_EQ(fader.isPlayerFought(), c.fought);
        manager.destroyEntity(wolf);
    }
}

TEST_F(MusicFaderTest, CreaturesThatDoNotActAreNotAsked)
{
    const int statue = creature(false);
    manager.getComponent<ArtificialIntelligence>(statue).hostile.insert(static_cast<std::uint32_t>(player));

    EXPECT_FALSE(fader.isPlayerFought());
}

TEST_F(MusicFaderTest, WithoutAPlacedPlayerTheCheckWaits)
{
    creature();
    manager.removeComponent(player, Kelvane::componentTypeId<Position2D>);

    fader.update(16.0f);

    EXPECT_EQ(music().state().musicKind, Kelvane::MusicCombat);
    EXPECT_EQ(music().state().queuedKind, Kelvane::MusicNone);
    // Still at its starting value: without a position there is no level to look up, so the check
    // is not marked as done.
    EXPECT_FLOAT_EQ(world.combatMusicCheckTime, 0.0f);
}
