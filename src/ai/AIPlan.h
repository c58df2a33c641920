#pragma once
// One thing a creature can do towards a goal. The planner asks every plan that serves a goal for the
// action it would queue; a plan that cannot serve answers an action of type 0. Plans keep no state
// between calls: everything is read from the registry at each call.

#include <string>
#include <vector>

#include "components/Action.h"

class Manager;

class AIPlan
{
  public:
    AIPlan(Manager& manager, std::string name, int actionType, std::vector<int> goalsSatisfied, float cost,
           std::vector<int> furtherGoals = {});
    AIPlan(const AIPlan&) = delete;
    AIPlan& operator=(const AIPlan&) = delete;
    virtual ~AIPlan() = default;

    // Called only for a goal among goalsSatisfied. Must not throw on game data; the planner still
    // catches what does.
    virtual Action evaluate(int entity, const PlanGoal& goal);
    virtual bool applicable() const { return true; }
    virtual std::vector<int> getFurtherGoals() const { return furtherGoals; }
    virtual float getCost() const { return cost; }
    // The "does not apply" answer: type 0 under the plan's name.
    virtual Action makeAction() const;

    int actionType = 0;
    std::string name = "unknown";
    std::vector<int> goalsSatisfied;
    // Not consulted by the search.
    std::vector<int> furtherGoals;
    float cost = 0.0f;
    Manager* manager;
};
