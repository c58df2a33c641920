#pragma once
// A building or production under way.

#include <cstdint>

#include "components/Component.h"

struct InProgress : Component
{
    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const InProgress&) const = default;

    float done = 0.0f;
    float required = 0.0f;
    std::uint32_t number = 0;
};

template <> struct Kelvane::ComponentTypeId<InProgress> : ComponentTypeIdOf<ComponentType::InProgress>
{
};
