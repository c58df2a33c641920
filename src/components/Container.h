#pragma once
// An item that holds others, or a liquid.

#include "components/Component.h"

enum class ContainerKind : int { None = 0, Liquid = 1, Backpack = 2, Stash = 3 };

struct Container : Component
{
    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const Container&) const = default;

    // A ContainerKind; kept as the number the save holds.
    int kind = 0;
    int capacity = 0;
};

template <> struct Kelvane::ComponentTypeId<Container> : ComponentTypeIdOf<ComponentType::Container>
{
};
