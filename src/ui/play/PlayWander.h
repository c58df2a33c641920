#pragma once
// The wanderer's state between its ticks and the limits its waits share (PlayWander.cpp for the play
// itself, PlayWanderScreens.cpp for the screens it opens).

#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "Kelvane/util/GridPosition.h"
#include "ui/play/PlayDriver.h"

// Frames the game has after an action to take the player's input again.
inline constexpr int wanderSettleFrames = 300;
// Frames a walk of several tiles, a journey or a reload may take before it is judged.
inline constexpr int wanderLongFrames = 1800;
// Frames a sleep may take: from deep fatigue, on the ground and with little willpower, one runs past a
// walk's limit while its bar still fills. A sleep a walk's click began counts by this limit too.
inline constexpr int wanderSleepFrames = 7200;
// How far from the player the wanderer looks for somebody to talk to, trade with or strike.
inline constexpr int wanderNear = 8;

enum class WanderKind { Walk, ToEdge, Travel, Click, Talk, Trade, Produce, Rest, Sleep, Attack, Menu, Screen };

struct PlayDriver::Wander
{
    Wander(int actions, std::uint64_t seed) : engine(seed), seed(seed), total(actions) {}

    std::mt19937_64 engine;
    std::uint64_t seed;
    int total;
    // Actions finished.
    int done = 0;
    std::string action;
    // The kinds of the actions to come, dealt in order (every fiftieth action is the reload instead).
    std::vector<WanderKind> deck;
    std::size_t dealt = 0;
    // Frames the check after the action gives the game to take the player's input again.
    int settleLimit = wanderSettleFrames;
    std::deque<std::string> recent;
    std::size_t errorOffset = 0;
    std::string worldName;
    int region = -1;
    // The region the last check found the player in, so the log tells each crossing.
    int checkedRegion = -1;
    Kelvane::GridPosition from = Kelvane::noPosition;
    int hops = 0;
    // Clicks in a row that took the player nowhere.
    int misses = 0;
    glm::ivec2 heading{0, 0};
    std::uint32_t actionStarted = 0;
    int actionFrame = 0;
    // Frames the player's tile has shown only the ground since the last action ended.
    int hiddenFrames = 0;
    // Times the check after the action closed what the action left open.
    int tidies = 0;
};

// SDL's key code of a key's name ("m", "Escape").
std::uint32_t wanderKey(const char* name);
// The player's state (PlayerState); -1 while there is no player.
int wanderPlayerState();
