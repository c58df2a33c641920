#include "history/simulators/CleanupEntitiesSimulator.h"

#include <functional>
#include <vector>

#include "components/Persona.h"
#include "components/Relations.h"
#include "core/save/SaveGameIO.h"
#include "data/history/HistoryEventLog.h"
#include "data/history/WorldLocks.h"

namespace {

bool rememberedBy(const Manager& manager, const Relations& relations)
{
    for (const auto& [kind, ids] : relations.relations) {
        if (kind == RelationKind::siblings)
            continue;
        for (const int other : ids)
            if (manager.entities.contains(other) && manager.has<Persona>(other) &&
                !manager.getComponent<Persona>(other).dead)
                return true;
    }
    return false;
}

// The removed by id, for the walks over every event and every relation list: a lookup there is one
// load instead of a climb down a tree.
class RemovedIds
{
  public:
    explicit RemovedIds(const std::set<int>& removed)
        : marked(removed.empty() || *removed.rbegin() < 0 ? 0
                                                          : static_cast<std::size_t>(*removed.rbegin()) + 1)
    {
        for (const int id : removed)
            if (id >= 0)
                marked[static_cast<std::size_t>(id)] = true;
    }
    bool operator()(long long id) const
    {
        return id > 0 && static_cast<unsigned long long>(id) < marked.size() &&
               marked[static_cast<std::size_t>(id)];
    }

  private:
    std::vector<bool> marked;
};

} // namespace

std::set<int> CleanupEntitiesSimulator::forgottenDead()
{
    WorldReadLock guard(manager.mutex);
    std::set<int> removed;
    for (const int entity : manager.view<Persona, Relations>())
        if (manager.getComponent<Persona>(entity).dead &&
            !rememberedBy(manager, manager.getComponent<Relations>(entity)))
            removed.insert(entity);
    return removed;
}

void CleanupEntitiesSimulator::forgetEvents(const std::set<int>& removed)
{
    HistoryEventLog& log = HistoryEventLog::instance();
    WorldWriteLock guard(log.lock);
    const RemovedIds named(removed);
    std::erase_if(log.events,
                  [&](const HistoryEvent& event) { return named(event.subject) || named(event.related); });
}

void CleanupEntitiesSimulator::removeEntities(const std::set<int>& removed)
{
    WorldWriteLock guard(manager.mutex);
    const RemovedIds gone(removed);
    // Straight down the storage: each list is mended on its own, so the order does not matter, and
    // no lookup by id is needed for what lies side by side.
    Kelvane::ECStorage<Relations>& remembering = manager.getStorage<Relations>();
    for (std::size_t i = 0; i < remembering.direct.size(); ++i) {
        if (gone(remembering.direct[i]))
            continue;
        // Every mention goes: a list naming someone twice must not keep naming a destroyed entity. The
        // marks are passed by reference: erase_if copies its predicate, and they are large.
        for (auto& [kind, ids] : remembering.components[i].relations)
            std::erase_if(ids, std::cref(gone));
    }
    manager.destroyEntities(std::vector<int>(removed.begin(), removed.end()));
}

void CleanupEntitiesSimulator::run(int)
{
    const std::set<int> removed = forgottenDead();
    if (removed.empty())
        return;
    forgetEvents(removed);
    removeEntities(removed);
    pruneRegistryMembers();
}
