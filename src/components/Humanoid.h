#pragma once
// Race, subrace and gender of a person.

#include <cstdint>
#include <string>

#include "components/Component.h"

struct Humanoid : Component
{
    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const Humanoid&) const = default;

    std::string race;
    // One of the race's subraces.
    std::string subrace;
    // 1 male, 2 female.
    int gender = 0;
    int value1 = 0;
    std::uint32_t value2 = 0;
    // The entity it drags behind it; 0 none. Not saved.
    int dragged = 0;
};

template <> struct Kelvane::ComponentTypeId<Humanoid> : ComponentTypeIdOf<ComponentType::Humanoid>
{
};
