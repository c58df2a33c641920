#pragma once
// Sight flags that come from what a creature wears.

namespace Kelvane {
class Manager;
}

// Whether the entity ignores the infravision penalty by its own sight or by an item it wears.
bool hasEquippedSightFlag(int entity, Kelvane::Manager& manager);
