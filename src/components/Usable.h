#pragma once
// What using an item does: performs an ability, teaches a recipe, or grants skill points.

#include <string>
#include <utility>

#include "components/Component.h"

struct Usable : Component
{
    Usable() = default;
    Usable(std::string ability, std::string recipe, std::string skillPoint)
        : ability(std::move(ability)), recipe(std::move(recipe)), skillPoint(std::move(skillPoint))
    {
    }

    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const Usable&) const = default;

    std::string ability;
    std::string recipe;
    std::string skillPoint;
};

template <> struct Kelvane::ComponentTypeId<Usable> : ComponentTypeIdOf<ComponentType::Usable>
{
};
