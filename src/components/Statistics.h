#pragma once
// A creature's attributes and the bonuses the derived statistics add on top of its race's values.

#include "components/Component.h"

struct Statistics : Component
{
    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const Statistics&) const = default;

    int strength = 0;
    int endurance = 0;
    int dexterity = 0;
    int intelligence = 0;
    int willpower = 0;
    // Gained on level-ups and not yet spent on the character screens.
    int unspentStatPoints = 0;
    int hearing = 0;
    int sneaking = 0;
    int magicPower = 0;
    float healthRegen = 0.0f;
    float healthRegenTick = 0.0f;
    int bleed = 0;
    int poison = 0;
    int burn = 0;
    // Neither read from definitions nor saved.
    int frostbite = 0;
};

template <> struct Kelvane::ComponentTypeId<Statistics> : ComponentTypeIdOf<ComponentType::Statistics>
{
};
