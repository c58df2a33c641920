#include "worldgen/LocationLevels.h"

#include <algorithm>

#include "core/maps/LocalMap.h"
#include "data/locations/SpecialLocation.h"
#include "worldgen/PlacementRecords.h"

// Locations over several levels are not laid out yet.
LocationRect buildLocationLevels(std::mt19937_64&, Manager&, const ProceduralMapSettings&, RaceSettlement&,
                                 const SpecialLocation&, int, const std::string&, const std::string&)
{
    return {};
}

LocationRect locationRectAround(std::mt19937_64& engine, const SpecialLocation& location,
                                const Kelvane::GridPosition& centre)
{
    const auto [width, height] = locationSizeForClass(engine, location.algorithm.size);
    LocationRect rect;
    rect.width = width;
    rect.height = height;
    rect.x0 = std::clamp(centre.x - width / 2, 1, std::max(1, LocalMap::kLevelSide - 2 - width));
    rect.y0 = std::clamp(centre.y - height / 2, 1, std::max(1, LocalMap::kLevelSide - 2 - height));
    rect.x1 = rect.x0 + width;
    rect.y1 = rect.y0 + height;
    return rect;
}

void checkLocationLevels(const SpecialLocation&) {}
