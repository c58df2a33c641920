#pragma once
// The building types, building maps, groups and naming rules the mods give. The world's own buildings
// join it with the history simulation.
//
// Filled on the main thread while mods load. The world's building records are shared with the history
// tasks: whoever reads or changes them holds the lock.

#include <map>
#include <string>
#include <vector>

#include "data/history/BuildingDefinition.h"
#include "data/history/BuildingGroup.h"
#include "data/history/BuildingNamingRules.h"
#include "data/history/WorldLocks.h"
#include "data/locations/BuildingMap.h"

class BuildingRegistry
{
  public:
    static BuildingRegistry& instance();

    Kelvane::RankedSharedMutex lock = makeWorldLock(WorldLockRank::Building, "BuildingRegistry");

    // A missing id logs and gives the empty definition.
    const BuildingDefinition& getBuildingDefinition(const std::string& id) const;
    // Throws std::out_of_range for a building that has no record.
    BuildingDefinition& getBuildingRecord(unsigned buildingId);
    // A record copied from the definition under the next building id; throws std::out_of_range for a
    // definition that is not loaded.
    unsigned createBuilding(const std::string& definitionId);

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
    int lastBuildingId = 0;
    // The world's buildings: a copy of the definition each, with its given name and workers.
    std::map<unsigned, BuildingDefinition> buildings;
    const BuildingDefinition defaultDefinition{};

    BuildingRegistry() = default;
    BuildingRegistry(const BuildingRegistry&) = delete;
    BuildingRegistry& operator=(const BuildingRegistry&) = delete;
};

// A new name for a building of the definition owned by the family (or company): from the definition's
// naming rules, or "<family>'s <type name>" without them.
std::string makeBuildingName(const std::string& definitionId, const std::string& familyName,
                             const std::string& companyName);
