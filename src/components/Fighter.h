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

    // Parries made since its own last blow.
    int value1 = 0;
    // Attack mode of its next blow: 0, 1 and 2 add a bonus roll to the attack value.
    int value2 = 0;
    // Not saved. A deflection has already flown its next shot.
    bool flag = false;
    std::vector<std::string> attackNames{"Fist", "Kick", "Elbow", "Knee"};
};

template <> struct Kelvane::ComponentTypeId<Fighter> : ComponentTypeIdOf<ComponentType::Fighter>
{
};
