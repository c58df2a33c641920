#pragma once
// The plans that handle items: picking up the nearest one of a wanted type the creature has seen and
// may take, equipping a given item or the best carried one of a type, and taking an equipped item off.

#include "ai/AIPlan.h"

class APickUp : public AIPlan
{
  public:
    using AIPlan::AIPlan;
    Action evaluate(int entity, const PlanGoal& goal) override;
    Action findItemOfType(int entity, int itemType);
    Action findWeaponOfType(int entity, int weaponType);
    // Only what nobody else, nor the creature's own family, claims, and only what it has seen.
    bool mayPickUp(int entity, int item);

  private:
    template <typename Kind> Action findNearest(int entity, int type, bool weapons);
};

class AWield : public AIPlan
{
  public:
    using AIPlan::AIPlan;
    Action evaluate(int entity, const PlanGoal& goal) override;
    // The most valuable carried item of the type; value 0 is never worn.
    Action wearItemOfType(int entity, int itemType);
    // The most valuable carried weapon of the type; answers with target 0 when none qualifies.
    Action wieldWeaponOfType(int entity, int weaponType, bool meleeOnly);
};

class AUnwield : public AIPlan
{
  public:
    using AIPlan::AIPlan;
    Action evaluate(int entity, const PlanGoal& goal) override;
};
