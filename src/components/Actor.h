#pragma once
// An entity that acts in turns. Saved by name only: a loaded actor starts again from time 0 with an
// empty queue.

#include <deque>

#include "components/Action.h"
#include "components/Component.h"

struct Actor : Component
{
    bool operator==(const Actor&) const = default;

    // Whether a blow may break off what the actor is doing: resting, fleeing, lighting, turning and a
    // deed aimed at someone carry on.
    bool canBeWoken() const
    {
        if (actionQueue.empty())
            return false;
        const Action& last = actionQueue.back();
        switch (last.type) {
        case 4:
        case 8:
        case 22:
        case 31:
            return false;
        case 9:
        case 10:
        case 19:
        case 21:
        case 38:
            return last.target == 0;
        default:
            return true;
        }
    }

    // The world-clock minute up to which the actor has acted.
    float time = 0.0f;
    // Front: the action being carried out; back: the last one queued.
    std::deque<Action> actionQueue;
    // The planner's cost of the chain it queued last.
    float plannedCost = 10000.0f;
};

template <> struct Kelvane::ComponentTypeId<Actor> : ComponentTypeIdOf<ComponentType::Actor>
{
};
