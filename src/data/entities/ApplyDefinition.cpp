// Re-defining a living person, as the history simulation and the settlement screen do when people
// change role: the same readers as the factory, on the entity as it is.

#include "Kelvane/log/Logger.h"
#include "components/ArtificialIntelligence.h"
#include "components/Dialogue.h"
#include "components/Moveable.h"
#include "components/Name.h"
#include "components/Position2D.h"
#include "components/Statistics.h"
#include "data/entities/DefinitionRead.h"
#include "data/entities/DefinitionReaders.h"
#include "data/entities/EntityContentVersion.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/json/JsonRead.h"

namespace {

template <class T> void replaceWith(Kelvane::Manager& manager, int entity, const T& component)
{
    if (manager.has<T>(entity))
        manager.removeComponent(entity, Kelvane::componentTypeId<T>);
    manager.addComponent(entity, component);
}

} // namespace

std::shared_ptr<const nlohmann::json> EntityDatabase::equipmentOf(const std::string& id,
                                                                  const nlohmann::json& definition)
{
    std::uint64_t version = 0;
    {
        std::lock_guard guard(copiesMutex_);
        if (auto found = equipmentCopies_.find(id); found != equipmentCopies_.end())
            return found->second;
        version = definitionsVersion_;
    }
    auto equipment = std::make_shared<nlohmann::json>(
        nlohmann::json{{"components", nlohmann::json::array({"equipment"})}});
    if (const nlohmann::json* slots = findMember(definition, "equipment"))
        (*equipment)["equipment"] = *slots;
    std::lock_guard guard(copiesMutex_);
    if (version == definitionsVersion_)
        equipmentCopies_.emplace(id, equipment);
    return equipment;
}

void EntityDatabase::dropDefinitionCopies(const std::string* id)
{
    std::lock_guard guard(copiesMutex_);
    ++definitionsVersion_;
    countEntityContentChange();
    if (id != nullptr) {
        equipmentCopies_.erase(*id);
        spawnPlans_.erase(*id);
    } else {
        equipmentCopies_.clear();
        spawnPlans_.clear();
    }
}

void EntityDatabase::applyDefinition(Kelvane::Manager& manager, int entity, const std::string& definitionId)
{
    ManagerLock lock(manager.mutex);
    if (entity == services_.playerEntity() || !manager.has<Name>(entity) || !manager.has<Position2D>(entity))
        return;
    if (manager.getComponent<Name>(entity).definitionId == definitionId)
        return;
    auto found = definitions_.find(definitionId);
    if (found == definitions_.end()) {
        Kelvane::getLogger("errors.log")
            ->error("Unable to apply entity definition {} to entity {}: no such definition", definitionId,
                    entity);
        return;
    }
    manager.getComponent<Name>(entity).definitionId = definitionId;
    const int region = manager.getComponent<Position2D>(entity).region;
    try {
        const nlohmann::json& stored = found->second;
        if (hasKey(stored, "statistics")) {
            if (manager.has<Statistics>(entity))
                manager.removeComponent(entity, Kelvane::componentTypeId<Statistics>);
            withContext("statistics", [&] { readStatistics(manager, stored, entity); });
        }
        withContext("skills", [&] { readSkills(manager, stored, entity); });
        if (hasKey(stored, "health"))
            readHealth(manager, stored, entity);
        if (listsComponent(stored, "equipment")) {
            // The nested item spawns release the lock, and the editor may store definitions meanwhile:
            // they read a copy of the equipment alone, not of the whole definition.
            const std::shared_ptr<const nlohmann::json> equipment = equipmentOf(definitionId, stored);
            withContext("equipment", [&] { readEquipment(manager, lock, *equipment, entity, region); });
            found = definitions_.find(definitionId);
            if (found == definitions_.end())
                return;
        }
        const nlohmann::json& definition = found->second;
        withContext("persona", [&] { readPersona(manager, definition, entity); });
        if (hasKey(definition, "ability_user"))
            readAbilityUser(manager, definition, entity);
        if (const nlohmann::json* moveable = findMember(definition, "moveable")) {
            if (!manager.has<Moveable>(entity))
                manager.addComponent(entity, Moveable{});
            manager.getComponent<Moveable>(entity).speed =
                withContext("moveable", [&] { return readFloat(*moveable, "speed"); });
        }
        const EntityTemplates& templates = EntityTemplates::instance();
        replaceWith(manager, entity, templates.getArtificialIntelligence(definitionId));
        replaceWith(manager, entity, templates.getDialogue(definitionId));
    } catch (const DataReadError& error) {
        Kelvane::getLogger("errors.log")
            ->error("Unable to apply entity definition {} to entity {}: {}", definitionId, entity,
                    error.what());
    }
}
