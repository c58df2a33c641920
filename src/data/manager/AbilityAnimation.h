#pragma once
// One playing instance of an ability animation, held by value in the game Manager's queues. The
// animation builder fills it from a definition; a name without a definition gives this default.

#include <string>
#include <vector>

#include "Kelvane/util/GridPosition.h"

struct AbilityAnimation
{
    std::string id;
    std::string soundId;
    // Sound volume, 0..128.
    int volume = 100;
    int repeat = 1;
    // Milliseconds the animation waits in its queue before it starts.
    float startDelay = 0.0f;
    float totalDuration = 0.0f;
    bool started = false;
    // A blocking animation holds the player's keyboard while it runs.
    bool blocking = true;
    std::vector<Kelvane::GridPosition> targets;

    bool operator==(const AbilityAnimation&) const = default;
};
