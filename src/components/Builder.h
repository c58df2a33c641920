#pragma once
// State of the building menu for the entity that builds.

#include <cstdint>

#include "components/Component.h"

struct Builder : Component
{
    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const Builder&) const = default;

    std::uint32_t value = 0;
};

template <> struct Kelvane::ComponentTypeId<Builder> : ComponentTypeIdOf<ComponentType::Builder>
{
};
