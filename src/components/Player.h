#pragma once
// Marks the player's entity and holds the player's runtime state. Saved by name only: a loaded player
// starts from these defaults.

#include <deque>
#include <vector>

#include "Kelvane/util/GridPosition.h"
#include "components/Component.h"

struct Player : Component
{
    bool operator==(const Player&) const = default;

    // Which overlay owns the input: 0 normal play, 8 quit, 9 back to the main menu, 10 death message,
    // 31 world map view.
    int state = 0;
    // Entity the player is dealing with (conversation, trade, stash); 0 none.
    int interactionTarget = 0;
    int worldMapMode = 0;
    int minimapViewX = 0;
    int minimapViewY = 0;
    // Added to the level of the tile under the mouse.
    int viewedLevelOffset = 0;
    // World-clock minute of the last autosave.
    float lastSaveMinute = 0.0f;
    // Sounds to play, oldest first; 0 is a pause.
    std::deque<int> queuedSounds;
    std::vector<int> sensedEntities;
    std::vector<Kelvane::GridPosition> heardPositions;
    // World-clock minute the sensed entities were last taken over.
    float sensedTime = 0.0f;
    // World-clock minute of the last check whether anything still fights the player.
    float combatMusicCheckTime = 0.0f;
};

template <> struct Kelvane::ComponentTypeId<Player> : ComponentTypeIdOf<ComponentType::Player>
{
};
