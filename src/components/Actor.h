#pragma once
// An entity that acts in turns. Saved by name only: a loaded actor starts again from time 0 with an
// empty queue.

#include <deque>

#include "components/Action.h"
#include "components/Component.h"

struct Actor : Component
{
    bool operator==(const Actor&) const = default;

    // The world-clock minute up to which the actor has acted.
    float time = 0.0f;
    // Front: the action being carried out; back: the last one queued.
    std::deque<Action> actionQueue;
};

template <> struct Kelvane::ComponentTypeId<Actor> : ComponentTypeIdOf<ComponentType::Actor>
{
};
