#pragma once
// What a definition's card says about the thing it defines, before one exists: its item and resource
// kinds, weapon and armour figures, bonuses, movement, sight, stamina, liquid, light, rest and food
// values, tools, what using it teaches, what it is made of and its durability. Captions and texts go to
// the body, values to the column beside it; both end with as many lines as each other.

#include <map>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace Kelvane {
class TextLabel;
}

// Definition id to the number of items that count as part of the shown item (the ingredients chosen on
// the crafting screen); empty for every other caller.
using ExtraItems = std::map<std::string, int>;

// Appends nothing for a definition without "item" among its components. `hideDurability` leaves out the
// durability (items crafted in a world that keeps their durability whole).
void buildDefinitionDetails(const nlohmann::json& definition, Kelvane::TextLabel& body, Kelvane::TextLabel& column,
                            bool hideDurability, const ExtraItems& extraItems);
