#pragma once
// Bodies mending between actions: the shown health follows the real one, health comes back in ticks
// (faster while resting or sleeping), and used stamina recovers down to the fatigue level.

#include "data/manager/System.h"

class Regeneration : public System
{
  public:
    explicit Regeneration(Manager& manager) : System(manager) {}

    // 0 always; works in whole 50 ms steps.
    int update(float elapsedMs) override;

    // Milliseconds not yet stepped.
    float accumulator = 0.0f;

  private:
    void regainHealth(float stepMs);
    void recoverStamina();
};

// The shown value moves towards the real one by a quarter of the maximum per second of `ms`, and
// lands on it within one step.
float easeTowards(float shown, float real, float maximum, float ms);
