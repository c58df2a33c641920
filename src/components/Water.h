#pragma once
// A body of water; swimming water is deep enough to swim in.

#include "components/Component.h"

struct Water : Component
{
    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const Water&) const = default;

    bool swimming = false;
};

template <> struct Kelvane::ComponentTypeId<Water> : ComponentTypeIdOf<ComponentType::Water>
{
};
