#pragma once
// The price of one unit of an item.

#include "components/Component.h"

struct Value : Component
{
    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const Value&) const = default;

    int price = 0;
};

template <> struct Kelvane::ComponentTypeId<Value> : ComponentTypeIdOf<ComponentType::Value>
{
};
