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
    entities.insert(id);
    entityCounter = id;
    return id;
}

void Manager::registerEntity(int id)
{
    entities.insert(id);
}

void Manager::destroyEntity(int id)
{
    if (!entities.erase(id))
        return;
    for (std::size_t type = 1; type < storages.size(); ++type) {
        if (storages[type] && storages[type]->contains(id))
            storages[type]->remove(id);
    }
}

void Manager::addSystem(std::unique_ptr<System> system)
{
    systems.push_back(std::move(system));
}

void Manager::removeComponent(int entity, int typeId)
{
    ComponentTypeSet& types = entities.at(entity);
    EntitySparseSet& storage = storageAt(typeId);
    types.erase(typeId);
    storage.remove(entity);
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
