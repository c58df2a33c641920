#pragma once
// A bed or bedroll: how well one rests on it.

#include "components/Component.h"

struct RestingPlace : Component
{
    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const RestingPlace&) const = default;

    int value = 100;
};

template <> struct Kelvane::ComponentTypeId<RestingPlace> : ComponentTypeIdOf<ComponentType::RestingPlace>
{
};
