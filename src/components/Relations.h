#pragma once
// The entities that stand in each kind of relation to this one (the kinds are named in the
// "relation_types" message texts).

#include <unordered_map>
#include <vector>

#include "components/Component.h"

class FieldWriter;

// The relation kinds the world keeps between people.
namespace RelationKind {
// The first entry is the spouse.
inline constexpr int spouse = 1;
inline constexpr int lateSpouses = 2;
inline constexpr int children = 3;
inline constexpr int parents = 4;
inline constexpr int siblings = 5;
} // namespace RelationKind

struct Relations : Component
{
    std::string serialize() const override;
    // The fields of serialize(), into a file's writer.
    void writeFields(FieldWriter& out) const;
    void deserialize(std::string_view text) override;
    bool operator==(const Relations&) const = default;

    // Relation kind -> entity ids in the order they were added.
    std::unordered_map<int, std::vector<int>> relations{8};
};

template <> struct Kelvane::ComponentTypeId<Relations> : ComponentTypeIdOf<ComponentType::Relations>
{
};
