/*
 * Keeps the location tables in one shared object and answers queries by linear search, map key or
 * filtering. A single lookup returns a reference, to the held entry or to a default member on a
 * miss, so callers need no null check. The tables are cleared before a refill, since settlements
 * append and a held special location is not replaced. The last-location texts are separate state
 * under one mutex.
 */
#include "data/locations/LocationDatabase.h"

#include <algorithm>
#include <random>
#include <utility>

#include "Kelvane/util/ModuleRandom.h"

namespace {

// This registry's own engine: a seed gives the same choice of locations on every machine.
Kelvane::ModuleRandom locationEngine;

} // namespace

LocationDatabase& LocationDatabase::instance()
{
    static LocationDatabase database;
    return database;
}

void LocationDatabase::clearSettlements()
{
    // References handed out earlier to entries of these tables dangle after this. The
    // last-location texts and unknownSpecialImages stay as they are.
    settlements.clear();
    specialLocations.clear();
    cultureNames.clear();
}

void LocationDatabase::addSettlement(const SettlementDefinition& definition)
{
    settlements.push_back(definition);
}

void LocationDatabase::addSpecialLocation(const SpecialLocation& location)
{
    specialLocations.emplace(location.id, location);
}

void LocationDatabase::setCultureName(const std::string& id, const std::string& name)
{
    // Unlike with special locations, a repeated id takes the newer name.
    cultureNames[id] = name;
}

const SettlementDefinition& LocationDatabase::findSettlement(const std::string& culture, int level) const
{
    auto found = std::find_if(settlements.begin(), settlements.end(), [&](const SettlementDefinition& held) {
        return held.culture == culture && held.level == level;
    });
    // The reference points into the vector, so a later addSettlement that makes it grow
    // invalidates it.
    return found == settlements.end() ? defaultSettlement : *found;
}

const SpecialLocation& LocationDatabase::getSpecialLocation(const std::string& id) const
{
    auto found = specialLocations.find(id);
    return found == specialLocations.end() ? defaultSpecialLocation : found->second;
}

const std::string& LocationDatabase::getCultureName(const std::string& id) const
{
    auto found = cultureNames.find(id);
    return found == cultureNames.end() ? emptyText : found->second;
}

const SpecialLocation& LocationDatabase::pickSpecialLocation(int difficulty, int biome)
{
    std::vector<std::string> ids;
    for (const auto& [id, location] : specialLocations) {
        // An empty biome set passes here for every biome, whereas specialLocationsForBiome needs
        // the biome listed.
        if (location.difficulty == difficulty && (location.biomes.empty() || location.biomes.count(biome)))
            ids.push_back(id);
    }
    if (ids.empty())
        return defaultSpecialLocation;
    // The ids arrive in map order, whatever order the locations were added in, so the same engine
    // state meets the same input. A call without candidates has returned by now and leaves that
    // state untouched.
    locationEngine.shuffle(ids);
    return specialLocations.at(ids.front());
}

std::vector<std::string>
LocationDatabase::specialLocationsForBiome(int biome, const std::vector<std::string>& resourceNames) const
{
    std::vector<std::string> ids;
    for (const auto& [id, location] : specialLocations) {
        if (location.biomes.count(biome) && std::find(resourceNames.begin(), resourceNames.end(),
                                                      location.matchesResource) != resourceNames.end())
            ids.push_back(id);
    }
    return ids;
}

std::vector<std::string> LocationDatabase::startingCultures(const std::string& playerFactionName) const
{
    std::vector<std::string> cultures;
    for (const SettlementDefinition& definition : settlements) {
        if (definition.level == 0 && !definition.culture.empty() && definition.culture != playerFactionName)
            cultures.push_back(definition.culture);
    }
    return cultures;
}

std::string LocationDatabase::lastDiscoveredLocation() const
{
    std::lock_guard lock(lastLocationsMutex);
    // The copy is made before the lock is released, so later setters cannot change the caller's
    // text.
    return lastDiscovered;
}

void LocationDatabase::setLastDiscoveredLocation(const std::string& name)
{
    std::lock_guard lock(lastLocationsMutex);
    lastDiscovered = name;
}

std::string LocationDatabase::lastCompletedLocation() const
{
    std::lock_guard lock(lastLocationsMutex);
    return lastCompleted;
}

void LocationDatabase::setLastCompletedLocation(const std::string& name)
{
    std::lock_guard lock(lastLocationsMutex);
    lastCompleted = name;
}

std::string LocationDatabase::takeLastDiscoveredLocation()
{
    std::lock_guard lock(lastLocationsMutex);
    // A second take before the next set gives an empty text.
    return std::exchange(lastDiscovered, std::string());
}

std::string LocationDatabase::takeLastCompletedLocation()
{
    std::lock_guard lock(lastLocationsMutex);
    return std::exchange(lastCompleted, std::string());
}
