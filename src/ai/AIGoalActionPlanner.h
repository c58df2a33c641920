#pragma once
// Gives every creature whose queue ran empty its next deeds: for its most pressing goal it searches
// backwards for the cheapest chain of plans that reaches it, and queues that chain.

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ai/AIPlan.h"
#include "core/maps/PassWalkTiles.h"
#include "data/manager/System.h"

class AIGoalActionPlanner : public System
{
  public:
    explicit AIGoalActionPlanner(Manager& manager);

    int update(float elapsedMs) override { return planTurn(); }

    int planTurn();
    // Empty when no chain reaches the goal.
    std::deque<Action> searchChain(int entity, const PlanGoal& goal);
    // A frightened creature that sees an enemy runs from it instead of planning.
    bool checkFleeing(int entity, std::deque<Action>& queue);

    // The plans in the order the search tries them.
    const std::vector<std::unique_ptr<AIPlan>>& plans() const { return plans_; }

  private:
    // A plan that throws on bad game data counts as not applying; each fault is reported once.
    Action evaluateSafely(AIPlan& plan, int entity, const PlanGoal& goal);
    std::vector<Action> searchSteps(int entity, const PlanGoal& goal);
    // The least any chain ending in `action` can cost, when each of its preconditions is a walk to a
    // place on the walker's level: a walk takes a tile of its path per tile it goes. Nothing otherwise.
    std::optional<float> walkFloor(int entity, const Action& action) const;

    // Which plans serve the goal, in the list's order.
    const std::vector<AIPlan*>& plansServing(int goal) const;
    // Made afresh by each call from outside: the list and the goals its plans serve are only changed
    // between calls, never while the creatures plan.
    void indexPlans();

    std::vector<std::unique_ptr<AIPlan>> plans_;
    // By goal, for the goals from 0 up; any other goal a plan serves is kept apart.
    std::vector<std::vector<AIPlan*>> plansByGoal_;
    std::map<int, std::vector<AIPlan*>> plansByOtherGoal_;
    // The one walk of the plans for a way, when the others are all chases; null otherwise.
    const AIPlan* floorWalk_ = nullptr;
    std::set<std::string> reportedFaults_;
    // The goals of the creature being planned, kept for their room.
    std::vector<std::pair<int, float>> goals_;
    // Plans only read the map, so the path searches of one pass share what they learn of it.
    PassWalkTiles walkTiles_;
};
