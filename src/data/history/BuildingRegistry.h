#pragma once
// The building types, building maps, groups and naming rules the mods give. The world's own buildings
// join it with the history simulation.
//
// Filled on the main thread while mods load.

#include <map>
#include <string>
#include <vector>

#include "data/history/BuildingDefinition.h"
#include "data/history/BuildingGroup.h"
#include "data/history/BuildingNamingRules.h"
#include "data/locations/BuildingMap.h"

class BuildingRegistry
{
  public:
    static BuildingRegistry& instance();

    bool hasBuildingMap(const std::string& id) const { return buildingMaps.count(id) != 0; }
    // Refills the three kind lists from the definitions, in id order; a definition can be in several.
    void rebuildKindLists();

    std::map<std::string, BuildingDefinition> definitions;
    // By building definition id; the world reset keeps them.
    std::map<std::string, BuildingNamingRules> namingRules;
    // By the map's own key.
    std::map<std::string, BuildingMap> buildingMaps;
    std::map<std::string, BuildingGroup> groups;
    std::vector<std::string> foodList;
    std::vector<std::string> wealthList;
    std::vector<std::string> militaryList;

    BuildingRegistry() = default;
    BuildingRegistry(const BuildingRegistry&) = delete;
    BuildingRegistry& operator=(const BuildingRegistry&) = delete;
};
