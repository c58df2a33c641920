#pragma once
// Moves the music queue on every update and ends combat music once nothing fights the player any more,
// checking at most once per five world minutes. The engine's fader does the timing; this system tells
// it about the game's world.

#include "Kelvane/audio/MusicFader.h"
#include "data/manager/System.h"

class AssetRegistry;
class SoundWorld;

class MusicFader : public System
{
  public:
    MusicFader(Manager& manager, SoundWorld& world, AssetRegistry& assets);

    int update(float elapsedMs) override;

    // Some creature has the player among its enemies, or its last queued action attacks the player
    // (a melee attack, a shot or an ability). The scan stops at the first one.
    bool isPlayerFought() const;

  private:
    class FaderWorld : public Kelvane::FaderWorld
    {
      public:
        explicit FaderWorld(MusicFader& fader) : fader(fader) {}
        double runningMinutes() override;
        double lastCombatMusicCheck() override;
        void setLastCombatMusicCheck(double minutes) override;
        bool playerHasPosition() override;
        bool playerIsFought() override { return fader.isPlayerFought(); }
        std::int32_t playerBiome() override;

      private:
        MusicFader& fader;
    };

    SoundWorld& world;
    FaderWorld faderWorld{*this};
    Kelvane::MusicFader fader;
};
