#pragma once
// One queued deed of an actor and the planner goal record an action lists as its preconditions. Plain
// values: the queue in Actor holds them by value and every copy is a deep copy.

#include <cfloat>
#include <string>
#include <vector>

#include "Kelvane/util/GridPosition.h"

struct PlanGoal
{
    PlanGoal() = default;
    explicit PlanGoal(int goal) : goal(goal) {}

    int goal = 0;
    int target = 0;
    Kelvane::GridPosition position = Kelvane::noPosition;
    // 0 = any; a particular item is asked for through target instead.
    int itemType = 0;
    bool meleeOnly = false;
    // 9 = none.
    int weaponType = 9;

    bool operator==(const PlanGoal&) const = default;
};

struct Action
{
    Action(int type, std::string name, int target, const Kelvane::GridPosition& position, float cost)
        : type(type), target(target), position(position), name(std::move(name)), cost(cost)
    {
    }
    Action(int type, std::string name) : Action(type, std::move(name), 0, Kelvane::noPosition, 0.0f) {}
    Action(int type, std::string name, int target) : Action(type, std::move(name), target, Kelvane::noPosition, 0.0f)
    {
    }
    Action(int type, const char* name, int target, const Kelvane::GridPosition& position)
        : Action(type, std::string(name), target, position, 0.0f)
    {
    }

    // 0 is no action: the planner reads it as a plan that does not apply.
    int type = 0;
    // Production actions only: the production action's id.
    std::string productionAction;
    // Ability use only: the action-bar slot; -1 none.
    int abilitySlot = -1;
    int target = 0;
    Kelvane::GridPosition position = Kelvane::noPosition;
    // World-clock minute at which the action ends; FLT_MAX = never.
    float timeLimit = FLT_MAX;
    float startTime = 0.0f;
    // Stays at the front after each round while its target stack lasts.
    bool repeat = false;
    std::string name;
    // Destination first, next step last.
    std::vector<Kelvane::GridPosition> path;
    std::vector<PlanGoal> preconditions;
    float cost = 0.0f;
    // The deed would be a crime where it is done.
    bool crime = false;
    // A walk the world map's travel button sent to the region's edge: it ends on the world map.
    bool toWorldMap = false;

    bool operator==(const Action&) const = default;
};
