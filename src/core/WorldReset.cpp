#include "core/WorldReset.h"

#include <cstring>
#include <stdexcept>

#include "Kelvane/widgets/ToastList.h"
#include "components/SaveText.h"
#include "core/WorldClock.h"
#include "core/WorldHistoryFiles.h"
#include "core/WorldTaskGate.h"
#include "core/maps/RegionMap.h"
#include "core/save/SaveGameIO.h"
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
    map.worldSeed = 1;
    // Until the next world is saved or loaded it has no folder: the last one's stays as it was.
    map.worldFolderName.clear();
}

// "region.sav": the player's level and the region; a line that does not read changes nothing.
void readRegionMap(std::string_view text)
{
    FieldReader in("region.sav", text);
    Kelvane::GridPosition level;
    level.x = in.readInt("x");
    level.y = in.readInt("y");
    level.z = in.readInt("z");
    const int region = in.readInt("region");
    RegionMap& map = RegionMap::instance();
    map.currentLevel = level;
    map.regionIndex = region;
}

void readClock(std::string_view text)
{
    WorldClock read = WorldClock::instance();
    read.parse(text);
    WorldClock::instance() = read;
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

// "weather.sav": the weather state, then the game's difficulty after the last "^" (the state escapes
// its own). A line without the difficulty keeps the one there is.
std::string writeWeatherState()
{
    return WeatherDatabase::instance().serialize() + "^" + std::to_string(gameDifficulty.load());
}

void readWeatherState(std::string_view text)
{
    const std::size_t mark = text.rfind('^');
    int difficulty = gameDifficulty;
    if (mark != std::string_view::npos && mark + 1 < text.size()) {
        const std::string_view tail = text.substr(mark + 1);
        FieldReader in("weather.sav", tail);
        difficulty = in.readIntBetween("difficulty", 0, 2);
    }
    WeatherDatabase::instance().deserialize(text.substr(0, mark));
    gameDifficulty = difficulty;
}

// A world-history registry through its file entry, which takes the registry's lock.
WorldStateHolder historyHolder(const char* name, const char* file)
{
    for (const WorldHistoryFile& entry : worldHistoryFiles)
        if (std::strcmp(entry.name, file) == 0)
            return {name, entry.reset, file, entry.write, entry.read};
    throw std::logic_error(std::string("No world history file ") + file);
}

std::vector<WorldStateHolder> makeWorldStateHolders()
{
    return {
        {"current mod", [] { ModLoader::instance().currentMod.clear(); }},
        {"world writes",
         [] {
             SaveGameIO::instance().worldWritesSuppressed = false;
             SaveGameIO::instance().worldDamaged = false;
             SaveGameIO::instance().dropCheckedFiles();
             forgetCommittedTexts();
         }},
        {"region map", clearRegionMap, "region.sav", [] { return RegionMap::instance().serialize(); },
         readRegionMap},
        {"world record", [] { RegionMap::instance().worldRegions.clear(); }, "world.sav",
         [] { return RegionMap::instance().worldRegions.serialize(); },
         [](std::string_view text) { RegionMap::instance().worldRegions.deserialize(text); }},
        {"world events", clearWorldEvents},
        {"entities", rebuildManager},
        {"world clock", resetClock, "cycle.sav", [] { return WorldClock::instance().serialize(); },
         readClock},
        {"message log",
         [] {
             MessageLog::instance().lines.clear();
             MessageLog::secondaryInstance().lines.clear();
         }},
        {"weather", resetWeather, "weather.sav", writeWeatherState, readWeatherState},
        historyHolder("factions", "factions.sav"),
        historyHolder("companies", "companies.sav"),
        historyHolder("history events", "history_events.sav"),
        historyHolder("caravans", "caravans.sav"),
        historyHolder("buildings", "buildings.sav"),
        historyHolder("roads", "roads.sav"),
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

const WorldStateHolder& worldFileHolder(std::string_view file)
{
    for (const WorldStateHolder& holder : worldStateHolders())
        if (holder.file == file)
            return holder;
    throw std::logic_error("No world holder keeps " + std::string(file));
}

void resetWorldState()
{
    // Waits for the running world tasks, and no new one starts until the world is empty.
    WorldWriteLock gate(WorldTaskGate::instance().lock);
    for (const WorldStateHolder& holder : worldStateHolders())
        holder.clear();
}
