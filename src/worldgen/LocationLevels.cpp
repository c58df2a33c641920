#include "worldgen/LocationLevels.h"

#include <algorithm>

#include "core/maps/LocalMap.h"
#include "core/maps/RegionMap.h"
#include "data/locations/SpecialLocation.h"
#include "worldgen/PlacementRecords.h"

namespace {

constexpr int kLocationEdgeGap = 5;

} // namespace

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
    const LocalMap* ground = RegionMap::instance().levelAt(0);
    const int side = ground != nullptr ? ground->width() : LocalMap::kLevelSide;
    // Five tiles clear of the low edges first; only then of the high ones.
    const auto keepOff = [side](int low, int extent) {
        if (low < kLocationEdgeGap)
            return kLocationEdgeGap;
        if (low + extent > side - kLocationEdgeGap)
            return side - kLocationEdgeGap - extent;
        return low;
    };
    LocationRect rect;
    rect.width = width;
    rect.height = height;
    rect.x0 = keepOff(centre.x - width / 2, width);
    rect.y0 = keepOff(centre.y - height / 2, height);
    rect.x1 = rect.x0 + width;
    rect.y1 = rect.y0 + height;
    return rect;
}

void checkLocationLevels(const SpecialLocation&) {}
