#pragma once
// The kinds of work an item serves as a tool for, with its quality at each.

#include <map>

#include "components/Component.h"

struct Tool : Component
{
    std::string serialize() const override;
    // Adds to the qualities already held; an entry of the text replaces one of the same type.
    void deserialize(std::string_view text) override;
    bool operator==(const Tool&) const = default;

    std::map<int, int> qualities;
};

template <> struct Kelvane::ComponentTypeId<Tool> : ComponentTypeIdOf<ComponentType::Tool>
{
};
