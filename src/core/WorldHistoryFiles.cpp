/*
 * Wraps each history registry singleton in a row of plain function pointers, so callers can save,
 * load, reset or check it without knowing its type. historyFileOf instantiates the four templates
 * for one registry, and the table at the end pairs each set with a file name. Apart from the
 * reread, they work on the live singleton.
 */
#include "core/WorldHistoryFiles.h"

#include "data/history/BuildingRegistry.h"
#include "data/history/CaravanRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryEventLog.h"
#include "data/history/RoadRegistry.h"

namespace {

template <class Registry> std::string writeHistoryFile()
{
    Registry& registry = Registry::instance();
    WorldReadLock guard(registry.lock);
    return registry.serialize();
}

template <class Registry> void readHistoryFile(std::string_view text)
{
    Registry& registry = Registry::instance();
    WorldWriteLock guard(registry.lock);
    registry.deserialize(text);
}

template <class Registry> void resetHistoryFile()
{
    Registry& registry = Registry::instance();
    WorldWriteLock guard(registry.lock);
    registry.reset();
}

// What the mods gave the live registry and its reader looks up; the file does not hold it.
template <class Registry> void lendModData(const Registry&, Registry&) {}

template <> void lendModData(const BuildingRegistry& live, BuildingRegistry& fresh)
{
    fresh.definitions = live.definitions;
}

template <class Registry> std::string rereadHistoryFile(std::string_view text)
{
    Registry fresh;
    {
        // The inner scope ends the shared lock on the live registry before the fresh one is
        // locked, so the two locks are never held together.
        Registry& live = Registry::instance();
        WorldReadLock guard(live.lock);
        lendModData(live, fresh);
    }
    WorldWriteLock guard(fresh.lock);
    fresh.deserialize(text);
    return fresh.serialize();
}

// The template argument picks the registry and the name is passed separately, so each table row
// must pair the two correctly.
template <class Registry> constexpr WorldHistoryFile historyFileOf(const char* name)
{
    return {name, writeHistoryFile<Registry>, readHistoryFile<Registry>, resetHistoryFile<Registry>,
            rereadHistoryFile<Registry>};
}

} // namespace

const std::array<WorldHistoryFile, 6> worldHistoryFiles{
    historyFileOf<FactionRegistry>("factions.sav"),
    historyFileOf<CompanyRegistry>("companies.sav"),
    historyFileOf<CaravanRegistry>("caravans.sav"),
    historyFileOf<HistoryEventLog>("history_events.sav"),
    historyFileOf<BuildingRegistry>("buildings.sav"),
    historyFileOf<RoadRegistry>("roads.sav"),
};
