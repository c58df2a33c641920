#include "ai/AIPlan.h"

AIPlan::AIPlan(Manager& manager, std::string name, int actionType, std::vector<int> goalsSatisfied, float cost,
               std::vector<int> furtherGoals)
    : actionType(actionType), name(std::move(name)), goalsSatisfied(std::move(goalsSatisfied)),
      furtherGoals(std::move(furtherGoals)), cost(cost), manager(&manager)
{
}

Action AIPlan::evaluate(int, const PlanGoal&)
{
    return Action(0, std::string());
}

Action AIPlan::makeAction() const
{
    return Action(0, name);
}
