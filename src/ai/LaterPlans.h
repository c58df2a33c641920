#pragma once
// The plans whose rules are still to come. They hold their places in the planner's table and answer
// "does not apply" until then.

#include "ai/AIPlan.h"

class ARest : public LaterPlan
{
  public:
    using LaterPlan::LaterPlan;
};

class ASleepInWorkplace : public LaterPlan
{
  public:
    using LaterPlan::LaterPlan;
};

class ASleepOnSpot : public LaterPlan
{
  public:
    using LaterPlan::LaterPlan;
};

class ADrink : public LaterPlan
{
  public:
    using LaterPlan::LaterPlan;
};

class ADrinkFromMap : public LaterPlan
{
  public:
    using LaterPlan::LaterPlan;
};

class AEat : public LaterPlan
{
  public:
    using LaterPlan::LaterPlan;
};

class AWorkingAtBuilding : public LaterPlan
{
  public:
    using LaterPlan::LaterPlan;
};

class ACrafting : public LaterPlan
{
  public:
    using LaterPlan::LaterPlan;
};

class AFishing : public LaterPlan
{
  public:
    using LaterPlan::LaterPlan;
};

class ABuilding : public LaterPlan
{
  public:
    using LaterPlan::LaterPlan;
};

class ARelaxAtHome : public LaterPlan
{
  public:
    using LaterPlan::LaterPlan;
};

class AIdle : public LaterPlan
{
  public:
    using LaterPlan::LaterPlan;
};
