#pragma once
// The floor colour of a tile. Saved by name only: a loaded background starts from the defaults.

#include "Kelvane/render/Color.h"
#include "components/Component.h"

struct Background : Component
{
    bool operator==(const Background&) const = default;

    Kelvane::Color color{0, 0, 0, 255};
    int noiseIntensity = 0;
    int noise = 0;
    float movementPenalty = 0.0f;
};

template <> struct Kelvane::ComponentTypeId<Background> : ComponentTypeIdOf<ComponentType::Background>
{
};
