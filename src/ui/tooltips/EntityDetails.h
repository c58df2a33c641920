#pragma once
// What an item card says about an item: its type, resource type, weapon and armour figures, bonuses,
// liquid, light, rest and food values, open state, extra carrying weight, production, tools, what using
// it teaches, durability, ingredients, crafting skill and owner. Captions and texts go to the left
// column, values to the right; every step leaves both columns with as many lines as each other, so a
// value stands beside its caption.

#include <string>

namespace Kelvane {
class TextLabel;
}
class Manager;

// Adds nothing for an entity without an Item. `corpseFood`: the viewer's race eats corpses (its food
// line is the item's worth as food). `raceId` is matched against the race lists of production actions.
void buildEntityDetails(Manager& manager, int entity, Kelvane::TextLabel& left, Kelvane::TextLabel& right,
                        bool corpseFood, const std::string& raceId);
