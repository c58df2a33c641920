#pragma once
// An object that turns into another once filled with liquid.

#include <string>
#include <utility>

#include "components/Component.h"

struct TransformLiquid : Component
{
    TransformLiquid() = default;
    TransformLiquid(std::string swapTo, int liquidLimit) : swapTo(std::move(swapTo)), liquidLimit(liquidLimit)
    {
    }

    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const TransformLiquid&) const = default;

    // The definition the entity turns into.
    std::string swapTo;
    int liquidLimit = -1;
};

template <>
struct Kelvane::ComponentTypeId<TransformLiquid> : ComponentTypeIdOf<ComponentType::TransformLiquid>
{
};
