#include "worldgen/RegionActors.h"

// The region's people are not kept apart from the rest of the world yet: nobody needs placing.
void placeRegionActors(Manager&, RegionMap&) {}
