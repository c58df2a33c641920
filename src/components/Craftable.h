#pragma once
// What an item was made of, who made it, and what it rolled when made.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "components/Component.h"

class FieldWriter;

struct Craftable : Component
{
    std::string serialize() const override;
    // The fields of serialize(), into a file's writer.
    void writeFields(FieldWriter& out) const;
    void deserialize(std::string_view text) override;
    bool operator==(const Craftable&) const = default;

    // The item's numbers are rebuilt from its definition and ingredients after every load; these keep
    // what chance and the world gave it on top, so a rebuild neither loses nor re-rolls them.
    bool keepsRolls() const { return !rolledParts.empty() || attributeRolls != std::array<int, 5>{} || price; }

    // Ingredient entity name to amount.
    std::map<std::string, int> ingredients;
    // 0 for an item made from its definition.
    std::uint32_t crafter = 0;
    // Each prefix, suffix or artifact rolled onto the item, in the order applied: the entry's JSON
    // text, only the keys whose numbers the rebuild resets ("{}" when none), replayed after it.
    std::vector<std::string> rolledParts;
    // Which of the components the rebuild resets the rolled parts added (see PartAdded): the rebuild
    // starts those afresh instead of from the definition.
    std::uint32_t partsAdded = 0;
    // What the attribute ranges of the definition and ingredients rolled above their low ends:
    // strength, endurance, intelligence, dexterity, willpower.
    std::array<int, 5> attributeRolls{};
    // A price the item was given (a location's reward), which the rebuild keeps.
    std::optional<int> price;
};

// Bits of Craftable::partsAdded.
namespace PartAdded {
inline constexpr std::uint32_t armor = 1, weapon = 2, statistics = 4, sight = 8, moveable = 16;
}

template <> struct Kelvane::ComponentTypeId<Craftable> : ComponentTypeIdOf<ComponentType::Craftable>
{
};
