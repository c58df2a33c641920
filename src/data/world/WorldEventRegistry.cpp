#include "data/world/WorldEventRegistry.h"

WorldEventRegistry& WorldEventRegistry::instance()
{
    static WorldEventRegistry registry;
    return registry;
}

void WorldEventRegistry::mergeEvents(const std::map<int, WorldEvent>& newEvents, bool overwrite)
{
    if (overwrite)
        events.clear();
    if (events.empty()) {
        events = newEvents;
        return;
    }
    // The highest held key: no new key can then meet an event of an earlier mod.
    const long long reference = events.rbegin()->first;
    long long base = reference <= 10000 ? 10000 : ((reference - 10001) / 10000) * 10000 + 20000;
    for (const auto& [id, event] : newEvents) {
        ++base;
        if (base > INT_MAX)
            break;
        const int key = static_cast<int>(base);
        if (events.count(key))
            continue;
        WorldEvent renumbered = event;
        renumbered.id = key;
        events.emplace(key, std::move(renumbered));
    }
}

void WorldEventRegistry::clearPending()
{
    pendingCount = 0;
    pending.clear();
}
