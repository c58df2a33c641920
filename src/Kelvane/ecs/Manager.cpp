#include "Kelvane/ecs/Manager.h"

#include <stdexcept>

#include <fmt/format.h>

namespace Kelvane {

Manager::Manager(int lockRank, const char* lockName) : mutex(lockRank, lockName)
{
    storages.resize(1);
}

Manager::~Manager()
{
    destroyContents();
}

int Manager::createEntity()
{
    const int id = entityCounter + 1;
    if (entities.insert(id) && entities.looseComponents() > 0) [[unlikely]]
        adoptLooseComponents(id);
    entityCounter = id;
    return id;
}

void Manager::registerEntity(int id)
{
    if (entities.insert(id) && entities.looseComponents() > 0) [[unlikely]]
        adoptLooseComponents(id);
}

void Manager::adoptLooseComponents(int id)
{
    ComponentTypeSet& entry = entities.at(id);
    for (std::size_t type = 1; type < storages.size(); ++type) {
        if (storages[type] && storages[type]->contains(id)) {
            entry.insert(static_cast<int>(type));
            entities.countLoose(-1);
        }
    }
}

void Manager::destroyEntity(int id)
{
    const ComponentTypeSet* entry = entities.find(id);
    if (!entry)
        return;
    // A copy: each removal takes its type out of the entry.
    const ComponentTypeSet held = *entry;
    for (const int type : held) {
        if (EntitySparseSet* storage = storageById[static_cast<std::size_t>(type)])
            storage->remove(id);
    }
    entities.erase(id);
}

void Manager::destroyEntities(const std::vector<int>& ids)
{
    // What each entry named at the start, as destroyEntity copies it: a removal takes its type out.
    std::vector<ComponentTypeSet> held(ids.size());
    ComponentTypeSet types;
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (const ComponentTypeSet* entry = entities.find(ids[i])) {
            held[i] = *entry;
            for (const int type : *entry)
                types.insert(type);
        }
    for (const int type : types) {
        EntitySparseSet* storage = storageById[static_cast<std::size_t>(type)];
        if (!storage)
            continue;
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (held[i].contains(type))
                storage->remove(ids[i]); // an id named twice is no longer there the second time
    }
    for (const int id : ids)
        entities.erase(id);
}

void Manager::addSystem(std::unique_ptr<System> system)
{
    systems.push_back(std::move(system));
}

void Manager::removeComponent(int entity, int typeId)
{
    entities.at(entity);              // throws for an entity without an entry
    storageAt(typeId).remove(entity); // takes the type out of the entry
}

void Manager::removeComponentIfPresent(int entity, int typeId)
{
    if (hasComponent(entity, typeId))
        removeComponent(entity, typeId);
}

void Manager::clearComponentStorage(int typeId)
{
    EntitySparseSet& storage = storageAt(typeId);
    // Last entity first, so each removal takes the end of the list and moves nothing.
    for (std::size_t n = storage.direct.size(); n > 0; --n)
        removeComponent(storage.direct.back(), typeId);
    storage.clear();
}

void Manager::reset()
{
    destroyContents();
    storages.resize(1);
}

std::vector<int> Manager::getEntities(int typeId) const
{
    return storageAt(typeId).direct;
}

std::size_t Manager::componentCount(int typeId) const
{
    return storageAt(typeId).direct.size();
}

void Manager::reserveComponentStorage(int typeId, int n)
{
    // A negative count becomes a huge one and fails with the usual length error.
    storageAt(typeId).reserve(static_cast<std::size_t>(n));
}

void Manager::shrinkComponentStorage(int typeId)
{
    storageAt(typeId).shrink();
}

// Systems go before the storages they work on; each list goes first to last.
void Manager::destroyContents()
{
    entities.clear();
    for (auto& system : systems)
        system.reset();
    systems.clear();
    for (auto& storage : storages)
        storage.reset();
    storages.clear();
    storageById.fill(nullptr);
    pagesById.fill(nullptr);
    componentsById.fill(nullptr);
    // Nothing is loose once the storages are gone.
    entities = EntityTable{};
}

void Manager::throwUnknownType(int typeId)
{
    throw std::out_of_range(fmt::format("Component type id {} has no storage", typeId));
}

void Manager::throwTypeTaken(int typeId)
{
    throw std::logic_error(fmt::format("Component type id {} is already registered", typeId));
}

} // namespace Kelvane
