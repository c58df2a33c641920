#pragma once
// Marks the player's entity. Saved by name only.

#include "components/Component.h"

struct Player : Component
{
    bool operator==(const Player&) const = default;
};

template <> struct Kelvane::ComponentTypeId<Player> : ComponentTypeIdOf<ComponentType::Player>
{
};
