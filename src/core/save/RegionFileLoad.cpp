#include "core/save/SaveGameIO.h"

// Region files are not read back yet: a saved region comes back empty.
bool SaveGameIO::loadRegionMap(Manager&, RegionMap&)
{
    return true;
}
