#pragma once
// The difficulty of the running game (0, 1 or 2), chosen on the difficulty screen and at character
// creation and saved with the world. 0 switches the age rules off. Read by the history tasks too.

#include <atomic>

inline std::atomic<int> gameDifficulty{1};
