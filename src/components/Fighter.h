#pragma once
// Unarmed fighting: the names of the attacks a creature makes without a weapon.

#include <string>
#include <vector>

#include "components/Component.h"

struct Fighter : Component
{
    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const Fighter&) const = default;

    int value1 = 0;
    int value2 = 0;
    // Not saved.
    bool flag = false;
    std::vector<std::string> attackNames{"Fist", "Kick", "Elbow", "Knee"};
};

template <> struct Kelvane::ComponentTypeId<Fighter> : ComponentTypeIdOf<ComponentType::Fighter>
{
};
