// Loaders that are not written yet. Each is removed from here when its own file defines it.

#include "data/mods/ModLoader.h"

// clang-format off
void ModLoader::loadLocations(const std::string&, const std::string&, bool) {}
// clang-format on
