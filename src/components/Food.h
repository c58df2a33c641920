/*
 * Pairs a nutrition number with a text for the effect of eating; both are saved, and a default one
 * has no nutrition and an empty effect.
 */
#pragma once
// What eating an item gives.

#include <string>
#include <utility>

#include "components/Component.h"

struct Food : Component
{
    Food() = default;
    Food(int nutrition, std::string onEat) : nutrition(nutrition), onEat(std::move(onEat)) {}

    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const Food&) const = default;

    int nutrition = 0;
    std::string onEat;
};

template <> struct Kelvane::ComponentTypeId<Food> : ComponentTypeIdOf<ComponentType::Food>
{
};
