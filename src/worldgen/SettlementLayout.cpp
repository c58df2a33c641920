#include "worldgen/SettlementLayout.h"

#include "data/character/CharacterDatabase.h"
#include "data/manager/Manager.h"
#include "data/world/ProceduralMapSettings.h"

namespace {

const char* const kDefaultCentreMap = "Village_Center_0";

} // namespace

std::string centreMapName(const std::string& raceId, RaceSettlement& race)
{
    race = CharacterDatabase::instance().getRaceById(raceId).settlement;
    if (raceId.empty() || raceId == "player" || race.centerId.empty())
        return kDefaultCentreMap;
    return race.centerId;
}

// The layout itself is not built yet: no anchor, so nothing is placed.
Kelvane::GridPosition chooseSettlementAnchor(std::mt19937_64&, const ProceduralMapSettings&, const std::string&,
                                             const BuildingMap&, const RaceSettlement&)
{
    return Kelvane::noPosition;
}

void placeAreaBackground(std::mt19937_64&, const ProceduralMapSettings&, const BuildingMap&, BuildingInstance&,
                         Kelvane::GridPosition&, int, int, const RaceSettlement&)
{
}

void placeCentreBuilding(std::mt19937_64&, const ProceduralMapSettings&, const BuildingMap&, BuildingInstance&,
                         const Kelvane::GridPosition&, int, int, const RaceSettlement&)
{
}

void placeSettlementBuildings(std::mt19937_64&, const ProceduralMapSettings&, std::map<unsigned, BuildingInstance>&,
                              const BuildingMap&, const Kelvane::GridPosition&, BuildingInstance&, int,
                              const RaceSettlement&, BuildingInstance&, const std::string&)
{
}

std::map<unsigned, BuildingInstance> makeRaceBuildingSet(std::mt19937_64&, const std::string&)
{
    return {};
}

void Manager::placePendingBuildings(int, const WorldRegion&, const ProceduralMapSettings&)
{
}

void Manager::refreshRegionSettlement(int regionIndex, const WorldRegion& region,
                                      const ProceduralMapSettings& settings)
{
    placePendingBuildings(regionIndex, region, settings);
}
