#pragma once
// The needs of a creature that eats and drinks.

#include "components/Component.h"

struct Consumer : Component
{
    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const Consumer&) const = default;

    float food = 100.0f;
    float maxFood = 100.0f;
    // Rises by 2 each time the food runs out, falls by 2 each time eating overfills the bar.
    int hungerStage = 0;
    float water = 100.0f;
    float maxWater = 100.0f;
    int thirstStage = 0;
    // World times.
    float lastFoodStep = 0.0f;
    float lastWaterStep = 0.0f;
    float foodInterval = 15.6f;
    float waterInterval = 15.6f;
    // What the bars show; they follow food and water gradually and restart at them after loading.
    float shownFood = 0.0f;
    float shownWater = 0.0f;
};

template <> struct Kelvane::ComponentTypeId<Consumer> : ComponentTypeIdOf<ComponentType::Consumer>
{
};
