/*
 * Runs one save occasion: with the world tasks held off by the gate's lock, it hands the files the
 * occasion calls for to one SaveTransaction, which puts them in place together at commit.
 */
#include "core/save/SaveOccasions.h"

#include "core/WorldClock.h"
#include "core/WorldTaskGate.h"
#include "core/maps/RegionMap.h"
#include "core/save/SaveGameIO.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/Manager.h"

bool saveOccasion(Manager& manager, SaveOccasion occasion)
{
    SaveGameIO& io = SaveGameIO::instance();
    if (io.worldWritesSuppressed)
        return true;
    WorldWriteLock gate(WorldTaskGate::instance().lock);
    RegionMap& map = RegionMap::instance();
    SaveTransaction files(io.worldFolderPath(map.worldFolderName));
    bool ok = true;
    if (occasion == SaveOccasion::LeftRegion) {
        ok = io.saveRegionMap(manager, map, true, files);
    } else {
        ok = io.saveWorldFiles(manager, map, WorldClock::instance(), FactionRegistry::instance(), "", files);
        const bool afterDeath = occasion == SaveOccasion::AfterDeath || occasion == SaveOccasion::LeavingAfterDeath;
        // The call stands left of `&& ok`, so an earlier failure does not skip this writer and ok
        // keeps the failure of either.
        ok = io.saveRegionMap(manager, map, occasion == SaveOccasion::LeavingAfterDeath, files) && ok;
        if (!afterDeath)
            ok = io.savePlayer(manager, files) && ok;
        if (occasion == SaveOccasion::WholeWorld || afterDeath)
            ok = io.saveActors(manager, files) && ok;
    }
    return files.commit() && ok;
}
