#pragma once
// Plays the sounds queued for the player one after another, at least 250 ms apart, and shows where the
// player heard something and what it sensed without seeing it.

#include <deque>
#include <vector>

#include "Kelvane/util/GridPosition.h"
#include "data/manager/System.h"

class AssetRegistry;
class SoundWorld;
struct SoundClockTime;

class SoundQueue : public System
{
  public:
    SoundQueue(Manager& manager, SoundWorld& world, AssetRegistry& assets);

    int update(float elapsedMs) override;
    // The camera is not used: the pass already carries the map camera.
    void drawWorld(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera) override;

    // Milliseconds. Kept in double precision so that frame steps of 16.666666 ms add up as they do on
    // paper: fifteen of them leave a sliver of the 250 ms sound spacing, not a deficit.
    double soundDelay = 0.0;
    // Milliseconds the heard markers and the sensed entities are still shown.
    double heardTimer = 0.0;
    double sensedTimer = 0.0;
    std::vector<int> sensedEntities;
    std::vector<Kelvane::GridPosition> heardPositions;

  private:
    void playNext(std::deque<int>& queue, const SoundClockTime& time);
    void drawHeard(Kelvane::Renderer& renderer);
    void drawSensed(Kelvane::Renderer& renderer, int entity, double weight);

    SoundWorld& world;
    AssetRegistry& assets;
};

// Whether it is night for the sound queue's tutorial hint.
bool isNightForSounds(const SoundClockTime& time);
// How far a sensed glyph has faded in, from 0 (the map's background) to 1, over its 1000 ms.
double sensedFadeWeight(double sensedTimer);
