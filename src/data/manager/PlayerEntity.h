#pragma once
// The player's entity; 0 when there is none. Set by Manager::createPlayerEntity and by loading, cleared
// by the world reset; save tasks on the pool read it while the main thread waits, so it is atomic.

#include <atomic>

inline std::atomic<int> playerEntityId{0};
