#pragma once
// Marks the player's entity and holds the player's runtime state. Saved by name only: a loaded player
// starts from these defaults.

#include <deque>
#include <string>
#include <vector>

#include "Kelvane/util/GridPosition.h"
#include "components/Component.h"

// The values of Player::state that more than one system reads.
namespace PlayerState {
inline constexpr int Normal = 0;
inline constexpr int BuildingMenu = 6;
inline constexpr int Settings = 7;
inline constexpr int Quit = 8;
inline constexpr int MainMenu = 9;
inline constexpr int DeathMessage = 10;
inline constexpr int MapConnectorTravel = 16;
inline constexpr int ConfirmOnEnter = 24;
inline constexpr int FirstCameraHold = 25;
inline constexpr int LastCameraHold = 27;
inline constexpr int WorldMapView = 31;
inline constexpr int Conversation = 32;
inline constexpr int Trading = 33;
inline constexpr int CheatConsole = 37;
} // namespace PlayerState

struct Player : Component
{
    static constexpr int kNoWorldMapFocus = -1000;

    bool operator==(const Player&) const = default;

    // Which overlay owns the input: 0 normal play, 8 quit, 9 back to the main menu, 10 death message,
    // 31 world map view.
    int state = 0;
    // Entity the player is dealing with (conversation partner, trade, stash); 0 none.
    int interactionTarget = 0;
    // The in-game menu tab to open on next (0 the world map, 3 crafting ...); -1 none. The menu takes it
    // and sets it back to -1.
    int worldMapMode = -1;
    // The world tile the world map is asked to show and select; -1000, -1000 none.
    int minimapViewX = kNoWorldMapFocus;
    int minimapViewY = kNoWorldMapFocus;
    // World-clock minute the minimap was last made at; below any clock so the first draw makes it.
    float minimapTime = -1.0f;
    // Added to the level of the tile under the mouse.
    int viewedLevelOffset = 0;
    // World-clock minute of the last autosave.
    float lastSaveMinute = 0.0f;
    // Sounds to play, oldest first; 0 is a pause. Steps heard add at most four.
    std::deque<int> queuedSounds;
    std::vector<int> sensedEntities;
    // Tiles of noises the player heard but could not see.
    std::vector<Kelvane::GridPosition> heardPositions;
    // World-clock minute of the resource respawner's last pass.
    float lastRespawnPass = 0.0f;
    // World-clock minute the sensed entities were last taken over.
    float sensedTime = 0.0f;
    // World-clock minute at which the temporary things were last looked at.
    float lastTemporaryRun = 0.0f;
    // World-clock minute of the last check whether anything still fights the player.
    float combatMusicCheckTime = 0.0f;
    // Marked by the player's input as aimed at; 0 none.
    int aimEntity = 0;
    // A walking key went down since the last bump into something was told: the next bump is a new
    // attempt and is told again. Set by the keys' input pass, which alone sees a press as it comes.
    bool walkPressed = false;
    // Highlighted by the pointer or the targeting; 0 none.
    int highlightedEntity = 0;
    Kelvane::GridPosition targetPosition = Kelvane::noPosition;
    // World-clock minute falls were last looked for; below any clock so the first update looks.
    float lastFallCheck = -1.0f;
    // Building the player was sent to; -1 none.
    int destinationBuilding = -1;
    // The crafter whose order the world map view is placing; 0 none.
    int orderPartner = 0;
    // A trainer the HUD points the player to until they talk; 0 none.
    int markedEntity = 0;
    // A paid sea passage is under way; cleared when the menu closes.
    bool sailing = false;
    // The travel button sent the player's walk to the world map; honoured only while that walk lasts. Not saved.
    bool leavingForWorldMap = false;
    // The production action a production key chose, waiting for its target; empty none.
    std::string chosenProduction;
    // The entity the next click-to-move order goes to instead of the player; 0 none.
    int orderedEntity = 0;
    // The tile the action ring is open on; the no-position value while it is closed.
    Kelvane::GridPosition menuTarget = Kelvane::noPosition;
    // Set by whatever changes the walkable ground: the hover path is searched again once.
    bool pathDirty = false;
    // World-clock minute an order last earned experience.
    float lastOrderTime = 0.0f;
    // A construction of the player's was finished; whoever shows it clears it.
    bool constructionFinished = false;
};

template <> struct Kelvane::ComponentTypeId<Player> : ComponentTypeIdOf<ComponentType::Player>
{
};
