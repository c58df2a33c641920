#include "history/ResetSimulator.h"

#include "data/history/FactionRegistry.h"

void ResetSimulator::run(int /*days*/)
{
    FactionRegistry& factions = FactionRegistry::instance();
    WorldWriteLock guard(factions.lock);
    for (auto& [id, settlement] : factions.settlements) {
        if (settlement.consumedYear == clock.year)
            continue;
        // The entries stay: they name what the settlement has ever used.
        for (auto& [resource, count] : settlement.consumed)
            count = 0;
        settlement.consumedYear = clock.year;
    }
}
