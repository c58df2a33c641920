#pragma once
// What the sound systems need of the running game beyond the registry and the assets: the player's
// lists, the world clock, the region map, the tutorial and the drawing of layered glyphs. The game
// provides it when it installs the systems; tests give their own.

#include <deque>
#include <optional>
#include <vector>

#include "Kelvane/render/Color.h"
#include "Kelvane/render/Rect.h"
#include "Kelvane/util/GridPosition.h"

namespace Kelvane {
class Renderer;
}
struct Glyph;

// The lists other systems fill on the player's Player component and the sound systems empty.
struct PlayerSenses
{
    // Oldest first; 0 is a pause.
    std::deque<int>& queuedSounds;
    std::vector<int>& sensedEntities;
    std::vector<Kelvane::GridPosition>& heardPositions;
    // World minutes when the sensed entities were last taken over.
    float& sensedTime;
    // World minutes of the last check whether anything still fights the player.
    float& combatMusicCheckTime;
};

// The clock as the sound systems read it (the spawning services have a WorldTime of their own).
struct SoundClockTime
{
    // Running minutes: never wrapped, only grows.
    float minutes = 0.0f;
    int minutesPerDay = 1440;
    // The clock's two mode flags: only the first holds it at night, only the second at day, both
    // make days of 360 minutes.
    bool heldAtNight = false;
    bool heldAtDay = false;
};

// The last action an actor has queued.
struct QueuedAction
{
    int type = 0;
    int target = 0;
};

class SoundWorld
{
  public:
    virtual ~SoundWorld() = default;

    // 0 while no game runs.
    virtual int playerEntity() const = 0;
    // Nothing while the player has no Player component.
    virtual std::optional<PlayerSenses> playerSenses() = 0;
    virtual SoundClockTime worldTime() const = 0;
    // The biome of a level of the current region map.
    virtual int biomeOfLevel(int level) const = 0;
    // Nothing when the actor's queue is empty.
    virtual std::optional<QueuedAction> lastQueuedAction(int actor) const = 0;
    // Not silent: the tutorial plays its notice when the subject is new.
    virtual void activateTutorialSubject(int subject) = 0;
    virtual void drawGlyphLayers(Kelvane::Renderer& renderer, const Glyph& glyph, const Kelvane::Rect& tile,
                                 float depth, Kelvane::Color color) = 0;
    virtual Kelvane::Color entityMarkerColour(int entity) const = 0;
};
