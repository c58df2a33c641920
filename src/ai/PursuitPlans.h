#pragma once
// The plans that move a creature across the map: chasing an entity, walking to a place, tracking an
// enemy it knows of, and wandering. They share one way of asking for a path and of turning doors and
// obstacles on it into goals to reach first.

#include <random>
#include <string_view>
#include <vector>

#include "Kelvane/util/GridPosition.h"
#include "ai/AIPlan.h"

// Tag "2" keeps a creature from passing doors.
bool hasTagTwo(Manager& manager, int entity);

// One path request of the shared frame: from the entity's tile to `to`, eight directions, the octile
// estimate, the walkable-area check on. An empty answer of a plan that `fillsEmpty` becomes the entity's
// own tile. A path whose end is neither `to` nor next to it is refused (empty).
struct PathRequest
{
    std::string_view prefix;
    int limit;
    bool creaturesBlock;
    bool fillsEmpty;
};
std::vector<Kelvane::GridPosition> requestPath(Manager& manager, int entity, const Kelvane::GridPosition& to,
                                               const PathRequest& request);
// Doors and items that stand in the way on an accepted path, in path order, as goals to reach first.
std::vector<PlanGoal> blockerPreconditions(Manager& manager, int entity,
                                           const std::vector<Kelvane::GridPosition>& path,
                                           std::string_view prefix);

class AChase : public AIPlan
{
  public:
    using AIPlan::AIPlan;
    Action evaluate(int entity, const PlanGoal& goal) override;
    std::vector<Kelvane::GridPosition> pathTo(int entity, const Kelvane::GridPosition& destination);
};

class AWalk : public AIPlan
{
  public:
    using AIPlan::AIPlan;
    Action evaluate(int entity, const PlanGoal& goal) override;
    std::vector<Kelvane::GridPosition> pathTo(int entity, const Kelvane::GridPosition& destination);
};

class ATracking : public AIPlan
{
  public:
    using AIPlan::AIPlan;
    Action evaluate(int entity, const PlanGoal& goal) override;
    std::vector<Kelvane::GridPosition> pathTo(int entity, const Kelvane::GridPosition& destination);
};

class AWander : public AIPlan
{
  public:
    using AIPlan::AIPlan;
    Action evaluate(int entity, const PlanGoal& goal) override;
    // Within the region's special location when it has one, else within 10 tiles; no position when
    // twenty tries found nothing.
    Kelvane::GridPosition pickPosition(int entity);

    // The engine of the near picks, seeded with 1 at start.
    static std::mt19937_64& random();
};
