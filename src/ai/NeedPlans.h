#pragma once
// The plans for the body's needs and the day's rest: eating and drinking what the creature carries,
// drinking from water on the map, resting, sleeping where it stands or in a bed of its workplace,
// spending the evening in its work building, and idling.

#include <random>

#include "ai/AIPlan.h"

class AEat : public AIPlan
{
  public:
    using AIPlan::AIPlan;
    Action evaluate(int entity, const PlanGoal& goal) override;
};

class ADrink : public AIPlan
{
  public:
    using AIPlan::AIPlan;
    Action evaluate(int entity, const PlanGoal& goal) override;
};

class ADrinkFromMap : public AIPlan
{
  public:
    using AIPlan::AIPlan;
    Action evaluate(int entity, const PlanGoal& goal) override;
};

class ARest : public AIPlan
{
  public:
    using AIPlan::AIPlan;
    Action evaluate(int entity, const PlanGoal& goal) override;
};

class ASleepOnSpot : public AIPlan
{
  public:
    using AIPlan::AIPlan;
    Action evaluate(int entity, const PlanGoal& goal) override;
};

class ASleepInWorkplace : public AIPlan
{
  public:
    using AIPlan::AIPlan;
    Action evaluate(int entity, const PlanGoal& goal) override;
    // A bed on the work building's levels that no living co-worker owns; 0 when none. A building
    // whose map is gone has none.
    int findRestingPlace(int entity);
};

class ARelaxAtHome : public AIPlan
{
  public:
    using AIPlan::AIPlan;
    Action evaluate(int entity, const PlanGoal& goal) override;

    // The engine of the detour draws and tile shuffles, seeded with 1 at start.
    static std::mt19937_64& random();
};

class AIdle : public AIPlan
{
  public:
    using AIPlan::AIPlan;
    Action evaluate(int entity, const PlanGoal& goal) override;
};
