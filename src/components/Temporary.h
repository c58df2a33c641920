#pragma once
// An entity with a limited lifetime.

#include "components/Component.h"

struct Temporary : Component
{
    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const Temporary&) const = default;

    // The world-clock minute at which the entity's life ends.
    float endTime = 0.0f;
};

template <> struct Kelvane::ComponentTypeId<Temporary> : ComponentTypeIdOf<ComponentType::Temporary>
{
};
