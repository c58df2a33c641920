#pragma once
// What an item was made of, and who made it.

#include <cstdint>
#include <map>
#include <string>

#include "components/Component.h"

class FieldWriter;

struct Craftable : Component
{
    std::string serialize() const override;
    // The fields of serialize(), into a file's writer.
    void writeFields(FieldWriter& out) const;
    void deserialize(std::string_view text) override;
    bool operator==(const Craftable&) const = default;

    // Ingredient entity name to amount.
    std::map<std::string, int> ingredients;
    // 0 for an item made from its definition.
    std::uint32_t crafter = 0;
};

template <> struct Kelvane::ComponentTypeId<Craftable> : ComponentTypeIdOf<ComponentType::Craftable>
{
};
