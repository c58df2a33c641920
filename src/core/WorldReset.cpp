#include "core/WorldReset.h"

#include <cstring>
#include <stdexcept>

#include "Kelvane/widgets/ToastList.h"
#include "core/WorldClock.h"
#include "core/WorldHistoryFiles.h"
#include "core/WorldTaskGate.h"
#include "core/maps/RegionMap.h"
#include "data/character/GameDifficulty.h"
#include "data/history/BuildingRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/mods/ModLoader.h"
#include "data/texts/MessageLog.h"
#include "data/world/WeatherDatabase.h"
#include "data/world/WorldEventRegistry.h"

namespace {

void clearRegionMap()
{
    RegionMap& map = RegionMap::instance();
    map.clearLevelMaps();
    map.savedRegionIndices.clear();
    map.worldChanges.clear();
}

// The how-often range and the flow speed are the mods'.
void clearWorldEvents()
{
    WorldEventRegistry& events = WorldEventRegistry::instance();
    events.events.clear();
    events.flowTargets.clear();
    events.pendingCount = 0;
}

// Every entity, storage and system goes, the player with them; the next entity gets id 2.
void rebuildManager()
{
    playerEntityId = 0;
    Manager::instance().rebuild([](Manager& manager) {
        manager.deathCandidates.clear();
        manager.entityCounter = 1;
    });
}

// Day 0 until a loaded cycle or the new world's start sets the date; the calendar's shape and the
// simulated date stay.
void resetClock()
{
    WorldClock& clock = WorldClock::instance();
    clock.minute = 0.0f;
    clock.year = 0;
    clock.day = 0;
    clock.phase = 4;
    clock.reserved = 0;
    clock.dayDisabled = false;
    clock.nightDisabled = false;
}

void resetWeather()
{
    WeatherDatabase& weather = WeatherDatabase::instance();
    weather.currentWeather = -1;
    for (WeatherDefinition& definition : weather.definitions) {
        definition.lastCheck = 0.0f;
        definition.startTime = 0.0f;
    }
}

// A world-history registry through its file entry, which takes the registry's lock.
std::function<void()> historyReset(const char* file)
{
    for (const WorldHistoryFile& entry : worldHistoryFiles)
        if (std::strcmp(entry.name, file) == 0)
            return entry.reset;
    throw std::logic_error(std::string("No world history file ") + file);
}

std::vector<WorldStateHolder> makeWorldStateHolders()
{
    return {
        {"current mod", [] { ModLoader::instance().currentMod.clear(); }},
        {"region map", clearRegionMap},
        {"world record", [] { RegionMap::instance().worldRegions.clear(); }},
        {"world events", clearWorldEvents},
        {"entities", rebuildManager},
        {"world clock", resetClock},
        {"message log", [] { MessageLog::instance().lines.clear(); }},
        {"weather", resetWeather},
        {"factions", historyReset("factions.sav")},
        {"companies", historyReset("companies.sav")},
        {"history events", historyReset("history_events.sav")},
        {"caravans", historyReset("caravans.sav")},
        {"buildings", historyReset("buildings.sav")},
        {"roads", historyReset("roads.sav")},
        {"difficulty", [] { gameDifficulty = 1; }},
        {"notices", [] { Kelvane::ToastList::instance().clear(); }},
    };
}

} // namespace

const std::vector<WorldStateHolder>& worldStateHolders()
{
    static const std::vector<WorldStateHolder> holders = makeWorldStateHolders();
    return holders;
}

void resetWorldState()
{
    // Waits for the running world tasks, and no new one starts until the world is empty.
    WorldWriteLock gate(WorldTaskGate::instance().lock);
    for (const WorldStateHolder& holder : worldStateHolders())
        holder.clear();
}
