#pragma once
// Drives the music queue every update and, during combat music, checks at most once per
// five world minutes whether anything still fights the player; when nothing does, the biome's
// track is queued to follow. The game's system supplies the world through FaderWorld.

#include <cstdint>

namespace Kelvane {

class MusicPlayer;

class FaderWorld
{
  public:
    virtual ~FaderWorld() = default;
    virtual double runningMinutes() = 0;
    virtual double lastCombatMusicCheck() = 0;
    virtual void setLastCombatMusicCheck(double minutes) = 0;
    virtual bool playerHasPosition() = 0;
    // Some creature has the player among its enemies or its last queued action attacks the player.
    virtual bool playerIsFought() = 0;
    virtual std::int32_t playerBiome() = 0;
};

class MusicFader
{
  public:
    MusicFader(MusicPlayer& player, FaderWorld& world);

    int update();

  private:
    MusicPlayer& player;
    FaderWorld& world;
};

} // namespace Kelvane
