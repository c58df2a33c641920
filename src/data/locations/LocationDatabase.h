#pragma once
// What the mods' "locations.json" define: settlement definitions, special locations and the display
// names of cultures. Filled by the locations loader on the main thread; read afterwards without a
// lock. Only the two last-location texts change during play, and they carry their own lock.

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "data/locations/SettlementDefinition.h"
#include "data/locations/SpecialLocation.h"

class LocationDatabase
{
  public:
    static LocationDatabase& instance();

    // Empties the settlement definitions, special locations and culture names.
    void clearSettlements();
    // Definitions of the same culture and level are all kept; the first one is found.
    void addSettlement(const SettlementDefinition& definition);
    // The first location of an id stays until the table is emptied.
    void addSpecialLocation(const SpecialLocation& location);
    void setCultureName(const std::string& id, const std::string& name);

    const SettlementDefinition& findSettlement(const std::string& culture, int level) const;
    const SpecialLocation& getSpecialLocation(const std::string& id) const;
    const std::string& getCultureName(const std::string& id) const;
    // A random location of that difficulty allowed in the biome; the default location when none is.
    const SpecialLocation& pickSpecialLocation(int difficulty, int biome);
    // Ids, in id order, of the locations of the biome that match one of the resource names.
    std::vector<std::string> specialLocationsForBiome(int biome,
                                                      const std::vector<std::string>& resourceNames) const;
    // The culture of every level-0 settlement definition, in list order and with repeats, leaving out
    // empty cultures and the player's faction.
    std::vector<std::string> startingCultures(const std::string& playerFactionName = "player") const;

    std::string lastDiscoveredLocation() const;
    void setLastDiscoveredLocation(const std::string& name);
    std::string lastCompletedLocation() const;
    void setLastCompletedLocation(const std::string& name);
    // The pending name, emptied in the same step, so that no name set meanwhile is lost.
    std::string takeLastDiscoveredLocation();
    std::string takeLastCompletedLocation();

    std::vector<int> unknownSpecialImages;
    std::vector<SettlementDefinition> settlements;
    std::map<std::string, SpecialLocation> specialLocations;
    std::map<std::string, std::string> cultureNames;
    const std::string emptyText{};
    const SettlementDefinition defaultSettlement{};
    const SpecialLocation defaultSpecialLocation{};

    LocationDatabase() = default;
    LocationDatabase(const LocationDatabase&) = delete;
    LocationDatabase& operator=(const LocationDatabase&) = delete;

  private:
    mutable std::mutex lastLocationsMutex;
    std::string lastDiscovered;
    std::string lastCompleted;
};
