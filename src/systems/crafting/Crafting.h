#pragma once
// Base of the systems whose work wears the worker out: climbing, crafting, production and salvaging.
// Paying stamina for a piece of work, resting when there is none left, and the pace of the work (one
// game minute a step) are the same for all of them.

#include <string>

#include "data/manager/System.h"

struct Actor;

class Crafting : public System
{
  public:
    // What the worker's log says when the stamina runs out.
    struct TiredLines
    {
        std::string rest = "Producing: Auto rest.";
        std::string giveUp = "Producing: No stamina to climb.";
    };

    // Spends `cost` (at least 1) stamina when the entity has that much left (no Stamina: free).
    // Otherwise the player is told, and an entity not yet worn out rests first (a "Rest" goes in front,
    // the work waits behind it); a worn-out one gives the work up. False when the work cannot go on now.
    bool useStamina(int entity, float cost);
    bool useStamina(int entity, float cost, const TiredLines& lines);

    // Real milliseconds gathered toward the player's next working minute.
    float pendingMs = 0.0f;

  protected:
    explicit Crafting(Manager& manager) : System(manager) {}

    // Runs `step` (returning true when the work is done) when the entity's next working minute is due:
    // for the player once enough real time has passed (the clock moves with it, at most a step a frame),
    // for others once the clock has passed their time. True when a step ran and finished.
    template <class Step> bool paced(int entity, Actor& actor, float elapsedMs, bool refreshOthersSight, Step step)
    {
        if (!minuteDue(entity, actor, elapsedMs, refreshOthersSight))
            return false;
        const bool finished = step();
        if (entity == playerEntity())
            pendingMs = finished ? 0.0f : pendingMs - minuteMs();
        return finished;
    }

  private:
    bool minuteDue(int entity, Actor& actor, float elapsedMs, bool refreshOthersSight);
    static int playerEntity();
    static float minuteMs();
};
