#pragma once
// Free words that rules and definitions attach to an entity ("undead", "large").

#include <string>
#include <vector>

#include "components/Component.h"

struct Tags : Component
{
    std::string serialize() const override;
    // Replaces the tags held.
    void deserialize(std::string_view text) override;
    bool operator==(const Tags&) const = default;

    std::vector<std::string> tags;
};

template <> struct Kelvane::ComponentTypeId<Tags> : ComponentTypeIdOf<ComponentType::Tags>
{
};
