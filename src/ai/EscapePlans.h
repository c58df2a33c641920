#pragma once
// The plans that move a creature for a reason other than reaching a chosen spot: a coward running from
// the nearest enemy, a step aside to keep distance, keeping near a controller or the player, and a
// patrol round a building of the region.

#include <random>
#include <vector>

#include "Kelvane/util/GridPosition.h"
#include "ai/AIPlan.h"

class AFleeing : public AIPlan
{
  public:
    using AIPlan::AIPlan;
    Action evaluate(int entity, const PlanGoal& goal) override;
    // The tile straight away from the enemy, else the neighbours nearest that direction, alternating
    // sides; no position when none can be entered.
    Kelvane::GridPosition fleeTile(int entity, const Kelvane::GridPosition& own,
                                   const Kelvane::GridPosition& enemy);
};

class ARetreat : public AIPlan
{
  public:
    using AIPlan::AIPlan;
    Action evaluate(int entity, const PlanGoal& goal) override;
    // The first free neighbour with a free neighbour of its own, so the step does not end in a corner.
    Kelvane::GridPosition retreatTile(int entity);
};

class AFollow : public AIPlan
{
  public:
    using AIPlan::AIPlan;
    Action evaluate(int entity, const PlanGoal& goal) override;

  private:
    Action standStill() const;
};

class APatrol : public AIPlan
{
  public:
    using AIPlan::AIPlan;
    Action evaluate(int entity, const PlanGoal& goal) override;
    // A path to a border tile of one building of the entity's region chosen at random; empty when no
    // border tile of it can be reached.
    std::vector<Kelvane::GridPosition> patrolPath(int entity);

    // The engine of the two shuffles, seeded with 1 at start.
    static std::mt19937_64& random();
};
