// Loaders that are not written yet. Each is removed from here when its own file defines it.

#include "data/mods/ModLoader.h"

// clang-format off
void ModLoader::loadDialogues(const std::string&, const std::string&) {}
void ModLoader::loadCharacter(const std::string&, const std::string&, bool) {}
void ModLoader::loadEvents(const std::string&, const std::string&, bool) {}
void ModLoader::loadBuildings(const std::string&, const std::string&) {}
void ModLoader::loadBuildingMaps(const std::string&, const std::string&) {}
void ModLoader::loadBuildingNames(const std::string&, const std::string&) {}
void ModLoader::loadBuildingGroups(const std::string&, const std::string&) {}
void ModLoader::loadRegionNames(const std::string&, const std::string&) {}
void ModLoader::loadLocations(const std::string&, const std::string&, bool) {}
void ModLoader::loadCompanies(const std::string&, const std::string&) {}
void ModLoader::loadConversations(const std::string&, const std::string&) {}
void ModLoader::loadRaceNames(NameLists&, const std::string&) {}
// clang-format on
