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

// What re-defining a person reads of a definition's statistics, skills and equipment, which every
// person of a role takes alike.
struct RolePlan
{
    // Kept beside the plan because makeRolePlan builds a statistics plan even for a definition
    // without that key; applyDefinition reads the plan only when this is true.
    bool hasStatistics = false;
    StatisticsPlan statistics;
    SkillsPlan skills;
    EquipmentPlan equipment;
};

namespace {

// Errors in the statistics and skills blocks are stored inside their plans, so they surface when
// readStatistics or readSkills runs on a person, not while the plan is made.
RolePlan makeRolePlan(const nlohmann::json& definition)
{
    return {hasKey(definition, "statistics"), makeStatisticsPlan(definition), makeSkillsPlan(definition),
            makeEquipmentPlan(definition)};
}

template <class T> void replaceWith(Kelvane::Manager& manager, int entity, const T& component)
{
    if (manager.has<T>(entity))
        manager.removeComponent(entity, Kelvane::componentTypeId<T>);
    manager.addComponent(entity, component);
}

} // namespace

// Returns the cached plan or builds one with copiesMutex_ released, so other threads can use the
// caches meanwhile. The shared pointer keeps a plan usable after dropDefinitionCopies has erased
// it from the cache.
std::shared_ptr<const RolePlan> EntityDatabase::rolePlanOf(const std::string& id,
                                                           const nlohmann::json& definition)
{
    std::uint64_t version = 0;
    {
        std::lock_guard guard(copiesMutex_);
        if (auto found = rolePlans_.find(id); found != rolePlans_.end())
            return found->second;
        version = definitionsVersion_;
    }
    auto plan = std::make_shared<const RolePlan>(makeRolePlan(definition));
    std::lock_guard guard(copiesMutex_);
    // Caches the plan only if no definition changed during the build. If the version was 7 at the
    // lookup and is 8 now, the plan may come from old JSON, so this caller gets it but later
    // callers build anew.
    if (version == definitionsVersion_)
        rolePlans_.emplace(id, plan);
    return plan;
}

void EntityDatabase::dropDefinitionCopies(const std::string* id)
{
    std::lock_guard guard(copiesMutex_);
    // Raised under the same lock that guards the caches, so a plan still being built in rolePlanOf
    // sees the change and is not stored. A null id empties both caches.
    ++definitionsVersion_;
    countEntityContentChange();
    if (id != nullptr) {
        rolePlans_.erase(*id);
        spawnPlans_.erase(*id);
    } else {
        rolePlans_.clear();
        spawnPlans_.clear();
    }
}

// Leaves the player, entities without a name or position, and people who already have this
// definition untouched. A read error is logged and ends the work, keeping the changes made up to
// then.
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
    // Set before the readers run, so the entity carries the new id even when one of them throws.
    manager.getComponent<Name>(entity).definitionId = definitionId;
    const int region = manager.getComponent<Position2D>(entity).region;
    try {
        const nlohmann::json& stored = found->second;
        // The nested item spawns release the lock, and the editor may store definitions meanwhile: the
        // equipment is read from the plan, which keeps what it read.
        const std::shared_ptr<const RolePlan> plan = rolePlanOf(definitionId, stored);
        if (plan->hasStatistics) {
            // readStatistics adds a whole new component, so the old one goes first.
            if (manager.has<Statistics>(entity))
                manager.removeComponent(entity, Kelvane::componentTypeId<Statistics>);
            withContext("statistics", [&] { readStatistics(manager, plan->statistics, entity); });
        }
        withContext("skills", [&] { readSkills(manager, plan->skills, entity); });
        if (hasKey(stored, "health"))
            readHealth(manager, stored, entity);
        if (plan->equipment.listed) {
            withContext("equipment", [&] { readEquipment(manager, lock, plan->equipment, entity, region); });
            // The definition may have been replaced or erased while the lock was released, so it
            // is looked up again and `stored` is not used past this point.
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
        // Behaviour and dialogue come ready-made from the templates and replace what the person
        // had, unlike skills and abilities, which are added to.
        replaceWith(manager, entity, templates.getArtificialIntelligence(definitionId));
        replaceWith(manager, entity, templates.getDialogue(definitionId));
    } catch (const DataReadError& error) {
        Kelvane::getLogger("errors.log")
            ->error("Unable to apply entity definition {} to entity {}: {}", definitionId, entity,
                    error.what());
    }
}
