/*
 * Closes the world year in three steps: a quick check under a shared lock, the closing itself
 * under the full set of locks, and the file writing after they are released. The registry's
 * closedStatisticsYear carries the state between runs, so repeated runs within one year do
 * nothing. The dump has to be made before the counters are reset, as it would otherwise find them
 * at 0.
 */
#include "history/simulators/DebugSettlementSimulator.h"

#include <exception>
#include <optional>

#include "Kelvane/io/Files.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "core/maps/RegionMap.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryLog.h"
#include "data/world/RegionListLock.h"
#include "history/SavedWorldChanges.h"
#include "history/simulators/SettlementDump.h"

void resetYearlyCounters(FactionStatistics& statistics)
{
    statistics.consumedFood = 0;
    statistics.producedFood = 0;
    statistics.spoiledFood = 0;
    statistics.wealthTaxes = 0;
    statistics.wealthWages = 0;
    statistics.wealthSales = 0;
    statistics.wealthColonize = 0;
    statistics.wealthUpgrade = 0;
    statistics.conversionDays = 0;
}

void DebugSettlementSimulator::run(int /*days*/)
{
    const std::string tag = settlementLogTag(RegionMap::instance().worldFolderName);
    const bool saved = worldHasSaveFolder();
    FactionRegistry& factions = FactionRegistry::instance();
    std::optional<SettlementDump> dump;
    const int year = clock.year;
    {
        // Most runs fall inside a closed year: they need not wait for the other registries.
        WorldReadLock guard(factions.lock);
        const int closed = factions.closedStatisticsYear;
        if (closed != FactionRegistry::unknownClosedYear && closed >= year)
            return;
    }
    {
        WorldLockSet locks{{CompanyRegistry::instance().lock, LockMode::Shared},
                           {factions.lock, LockMode::Exclusive},
                           {manager.mutex, LockMode::Shared},
                           {regionListLock(), LockMode::Shared},
                           {BuildingRegistry::instance().lock, LockMode::Shared}};
        int& closed = factions.closedStatisticsYear;
        // Without a remembered year the saved one is used, or else the year before: in year 250
        // with no record, 249 counts as closed and 250 is closed now.
        if (closed == FactionRegistry::unknownClosedYear)
            closed = (saved ? readClosedYear() : std::nullopt).value_or(year - 1);
        // Asked again because the shared lock was given up before the exclusive one was taken, and
        // another run may have closed the year in between.
        if (closed >= year)
            return;
        if (GlobalSettings::instance().debugEnabled && !tag.empty()) {
            // Whatever the reports meet, the year is closed.
            try {
                dump = makeSettlementDump(manager, year);
            } catch (const std::exception& error) {
                Kelvane::logError(std::string("The settlement reports of the year could not be made: ") +
                                  error.what());
            }
        }
        for (auto& [id, statistics] : factions.settlementStatistics)
            resetYearlyCounters(statistics);
        closed = year;
    }
    // Written from the copy in `dump`, so no other thread waits on the disk for these locks; it is
    // empty when debugging is off or the reports failed.
    if (dump)
        writeSettlementDump(*dump, logsFolder, tag, year);
    if (saved && !writeClosedYear(year))
        Kelvane::logError("Year " + std::to_string(year) + " is closed but not written to " +
                          closedYearFileName + "; the world keeps it in memory");
}
