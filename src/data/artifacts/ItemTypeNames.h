#pragma once
// The item kind and weapon kind names of artifact entries, passives and other data files.

#include <string_view>

// "head", "torso" and "legs" stand for either the armour or the cloth kind, drawn from the global
// random engine at each call (one draw). Any other unknown text gives 0.
int itemTypeFromName(std::string_view name);

// "axe" 0, "sword" 1, "mace" 2, "dagger" 3, "spear" 4, "bow" 5, "crossbow" 7, "throw" 11; "weapon"
// and any other text 9 (no particular weapon type).
int weaponTypeFromName(std::string_view name);
