#pragma once
// One playing instance of an ability animation, held by value in the game Manager's queues. The
// animation builder fills it from a definition; an id without a definition gives this default.

#include <string>
#include <vector>

#include "Kelvane/util/GridPosition.h"
#include "components/AnimationParticle.h"

struct AbilityAnimation
{
    std::string id;
    // Every particle step, in the order the builder made them.
    std::vector<AnimationParticle> steps;
    // Milliseconds of animation time; how long a blocking animation holds the world.
    float totalDuration = 0.0f;
    std::string soundId;
    // 0..128.
    int volume = 100;
    bool started = false;
    int shakeType = 1;
    // Seconds; 0 = no shake.
    float shakeDuration = 0.0f;
    float shakePower = 0.0f;
    int shakeBounces = 0;
    // A blocking animation holds the player's keyboard and the waiting queue while it runs.
    bool blocking = true;
    // Particles play one after another.
    bool chainParticles = false;
    // Milliseconds of real time the animation waits at the front of its queue before it starts.
    float startDelay = 0.0f;
    std::vector<Kelvane::GridPosition> targets;

    bool operator==(const AbilityAnimation&) const = default;
};
