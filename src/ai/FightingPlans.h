#pragma once
// The plans that answer "attack": in melee with a weapon (or the creature's own body when it has no
// equipment), at range, or with bare hands. Each scores the enemies it may aim at and names the goals
// that still stand between it and the blow.

#include "ai/AIPlan.h"

struct Equipment;

class AMelee : public AIPlan
{
  public:
    using AIPlan::AIPlan;
    Action evaluate(int entity, const PlanGoal& goal) override;
};

class ARanged : public AIPlan
{
  public:
    using AIPlan::AIPlan;
    Action evaluate(int entity, const PlanGoal& goal) override;
    // The item type of the missing ammunition (15 arrows, 21 bolts); 0 when none is missing.
    int ammunitionNeeded(const Equipment& equipment, int weaponType);
};

class AUnarmed : public AIPlan
{
  public:
    using AIPlan::AIPlan;
    Action evaluate(int entity, const PlanGoal& goal) override;
};
