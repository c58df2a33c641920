#pragma once
// The entities that stand in each kind of relation to this one (the kinds are named in the
// "relation_types" message texts).

#include <unordered_map>
#include <vector>

#include "components/Component.h"

struct Relations : Component
{
    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const Relations&) const = default;

    // Relation kind -> entity ids in the order they were added.
    std::unordered_map<int, std::vector<int>> relations{8};
};

template <> struct Kelvane::ComponentTypeId<Relations> : ComponentTypeIdOf<ComponentType::Relations>
{
};
