#include "core/save/Preserver.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Kelvane/app/ThreadPool.h"
#include "Kelvane/log/Logger.h"
#include "components/Player.h"
#include "core/WorldClock.h"
#include "core/WorldTaskGate.h"
#include "core/maps/RegionMap.h"
#include "core/save/SaveGameIO.h"
#include "core/save/TextInParts.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"

namespace {

struct AutosaveGroup
{
    const char* name;
    std::function<bool(SaveTransaction&)> write;
};

// Every group each time, so that no file of the world ever lags behind the others.
std::vector<AutosaveGroup> autosaveGroups(SaveGameIO& io, Manager& manager)
{
    RegionMap& map = RegionMap::instance();
    return {
        {"roads", [&](SaveTransaction& t) { return io.saveRoads(t); }},
        {"buildings", [&](SaveTransaction& t) { return io.saveBuildings(t); }},
        {"caravans", [&](SaveTransaction& t) { return io.saveCaravans(t); }},
        {"history events", [&](SaveTransaction& t) { return io.saveHistoryEvents(t); }},
        {"world", [&](SaveTransaction& t) { return io.saveWorld(t); }},
        {"cycle", [&](SaveTransaction& t) { return io.saveCycle(t); }},
        {"factions",
         [&](SaveTransaction& t) {
             const bool factions = io.saveFactions(t);
             return io.saveFactionItems(manager, FactionRegistry::instance(), t) && factions;
         }},
        {"companies", [&](SaveTransaction& t) { return io.saveCompanies(t); }},
        {"weather", [&](SaveTransaction& t) { return io.saveWeather(t); }},
        {"general", [&](SaveTransaction& t) { return io.saveGeneral(manager, map, WorldClock::instance(), "", t); }},
        {"region", [&](SaveTransaction& t) { return io.saveRegionMap(manager, map, false, t); }},
        {"player", [&](SaveTransaction& t) { return io.savePlayer(manager, t); }},
        {"actors", [&](SaveTransaction& t) { return io.saveActors(manager, t); }},
    };
}

} // namespace

int Preserver::update(float)
{
    const int player = playerEntityId;
    if (player == 0 || !manager->entities.contains(player) || !manager->has<Player>(player))
        return 0;
    Player& state = manager->getComponent<Player>(player);
    const float now = WorldClock::instance().minute;
    if (state.state != 0 || now <= state.lastSaveMinute + minutesBetweenSaves)
        return 0;
    if (Kelvane::globalThreadPool().queuedCount() != 0)
        return 0;
    // A history task that still runs holds the gate: the save waits for a later update rather than
    // stopping the game until the task is through.
    std::unique_lock gate(WorldTaskGate::instance().lock, std::try_to_lock);
    if (!gate.owns_lock())
        return 0;
    saveAllGroups(SaveGameIO::instance());
    state.lastSaveMinute = now;
    return 1;
}

bool Preserver::saveAllGroups(SaveGameIO& io)
{
    SaveTransaction occasion(io.worldFolderPath(RegionMap::instance().worldFolderName));
    const std::vector<AutosaveGroup> groups = autosaveGroups(io, *manager);
    std::vector<std::optional<std::string>> failures(groups.size());
    // This thread writes every group no worker has begun rather than only waiting.
    runSharedWithPool(groups.size(), Kelvane::globalThreadPool(), [&](std::size_t i) {
        // Caught here: an exception handed between threads is freed behind the thread checker's back.
        try {
            if (!groups[i].write(occasion))
                failures[i] = std::string("unable to write the ") + groups[i].name + " files";
        } catch (const std::exception& e) {
            failures[i] = std::string(e.what());
        } catch (...) {
            failures[i] = std::string("unknown error in the ") + groups[i].name + " files";
        }
    });
    bool whole = true;
    for (const std::optional<std::string>& failure : failures)
        if (failure) {
            Kelvane::getLogger("errors.log")->critical("Error during saving: {}", *failure);
            whole = false;
        }
    // One group missing would leave the others out of step with it: nothing of this save lands.
    return whole && occasion.commit();
}
