#pragma once
// The player's input states the everyday deeds read: the choosing states of the action keys, and the
// requests other parts of the interface leave for the rest and sleep keys.

#include "components/Player.h"

class Manager;

namespace InputState {
inline constexpr int ChoosingDrink = 12;
inline constexpr int RestRequest = 13;
inline constexpr int RestUntilHealedRequest = 14;
inline constexpr int SleepRequest = 15;
inline constexpr int SettingsScreen = 17;
inline constexpr int TutorialShown = 18;
inline constexpr int ChoosingCleaning = 19;
inline constexpr int ChoosingDrag = 20;
inline constexpr int ChoosingOpenable = 21;
inline constexpr int ItemAbilitiesForbidden = 22;
inline constexpr int ChoosingProductionTarget = 23;
inline constexpr int SleepTillMorningRequest = 29;
inline constexpr int SleepTillEveningRequest = 30;
inline constexpr int CheatConsole = 37;
} // namespace InputState

// Screens and overlays that own the input: nothing the player rests, drinks or acts by key then.
inline bool isRecoveryInputBlocked(int state)
{
    return state == PlayerState::Settings || state == PlayerState::DeathMessage || state == InputState::SettingsScreen ||
           state == InputState::TutorialShown || state == PlayerState::WorldMapView || state == InputState::CheatConsole;
}

// The state of a player who may act by key this frame: one with `Player` and `Actor`, while the game
// has input and `blocked` does not hold for the state. Null otherwise.
Player* playerTakingKeys(Manager& manager, int player, bool (*blocked)(int state));
