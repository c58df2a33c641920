#pragma once
// Hunger and thirst of the player's character as world time passes: food and water fall, an empty
// stomach or water skin turns into a need stage and at the last stage into death, and the character
// eats and drinks from its backpack by itself when in need.

#include "data/manager/System.h"

struct Consumer;

class ProgressNeeds : public System
{
  public:
    explicit ProgressNeeds(Manager& manager) : System(manager) {}

    // 0 always; works once per 50 ms of frame time.
    int update(float elapsedMs) override;

    void autoEat(int entity, Consumer& consumer);
    void autoDrink(int entity, Consumer& consumer);

    // Milliseconds not yet stepped.
    float accumulator = 0.0f;

  private:
    void progress(int entity, float frameMs);
    // Food or water ran out: a further need stage, or death at the last.
    void overflow(int entity, bool hunger, bool keepsFoodEmpty);
    void starve(int entity, bool hunger);
};
