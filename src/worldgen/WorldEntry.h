#pragma once
// Starting a saved world chosen in the world generation screen's list, and entering it: the game with
// its player, or the player creation when it has none yet. Main thread only.

#include <cstdint>
#include <optional>

struct NewWorld;

// Loads the chosen world's mods and files; nothing when no world is chosen.
void startWorld(NewWorld& world);

// Nothing until a world is chosen and its history has run; then the game screen, or the player
// creation for a world without a player.
void enterWorld(NewWorld& world);

// Entering a world seeds the shared engine from the clock, so a new character's name, family and start
// differ from run to run. A scripted run fixes the seed instead, so that a run repeats; nullopt goes back
// to the clock.
void fixWorldEntrySeed(std::optional<std::uint64_t> seed);
