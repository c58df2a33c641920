#pragma once
// The plans that keep people busy: working at their workplace's tools, making what was ordered there,
// fishing, and helping finish the player's constructions.

#include <random>
#include <string_view>
#include <vector>

#include "ai/AIPlan.h"

// One walk to a tool of the workplace for the last missing tool type; empty when none is missing or
// the workplace holds none. `prefix` names the plan in the log; empty for no line.
std::vector<PlanGoal> toolPathPrecondition(Manager& manager, int entity,
                                           const std::vector<int>& missingToolTypes, std::string_view prefix);

class AWorkingAtBuilding : public AIPlan
{
  public:
    using AIPlan::AIPlan;
    Action evaluate(int entity, const PlanGoal& goal) override;

    // The engine of the work plans' shuffles, seeded with 1 at start.
    static std::mt19937_64& random();
};

class ACrafting : public AIPlan
{
  public:
    using AIPlan::AIPlan;
    Action evaluate(int entity, const PlanGoal& goal) override;
};

class AFishing : public AIPlan
{
  public:
    using AIPlan::AIPlan;
    Action evaluate(int entity, const PlanGoal& goal) override;

    struct Spot
    {
        int entity = 0;
        // Beside the fisher with nothing in the line's way.
        bool withinReach = false;
    };
    Spot findFishingSpot(int entity);
};

class ABuilding : public AIPlan
{
  public:
    using AIPlan::AIPlan;
    Action evaluate(int entity, const PlanGoal& goal) override;
};
