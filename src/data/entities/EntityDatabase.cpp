/*
 * Holds the loaded entity definitions with their origins, and is the entry point for spawning
 * entities from them. Loading checks each definition, stores its templates, drops those that fail
 * with a logged error, and then rebuilds the tables derived from the rest. Spawning goes through a
 * plan for the definition and answers 0 when it cannot be done, logging bad data once for each
 * definition until the next load. The question methods at the end look up the raw JSON and answer
 * false for an unknown id.
 */
#include "data/entities/EntityDatabase.h"

#include <fmt/format.h>

#include "Kelvane/log/Logger.h"
#include "data/entities/DefinitionRead.h"
#include "data/entities/DefinitionTemplates.h"
#include "data/entities/EntityTemplates.h"
#include "data/entities/EquipmentKeys.h"
#include "data/json/JsonRead.h"

namespace {

// Fills the hooks a caller left empty with the stand-ins, so no call site tests for an empty hook.
template <class Hook> void keepOrDefault(Hook& hook, const Hook& fallback)
{
    if (!hook)
        hook = fallback;
}

// Checks what later code takes for granted and throws DataReadError when it fails. The results of
// the reads are dropped, since the calls are made for their errors. A component that is not text
// is named by its place, such as "components[2]".
void validateShape(const nlohmann::json& definition)
{
    if (!definition.is_object())
        throw DataReadError("expected an object, found " + jsonValueText(definition));
    readId(definition, "id");
    const nlohmann::json& components = readArray(definition, "components");
    for (std::size_t i = 0; i < components.size(); ++i)
        jsonText(components[i], "components[" + std::to_string(i) + "]");
    // The layer records read it without a chance to skip the definition.
    if (listsComponent(definition, "height"))
        readInt(definition, "height");
}

} // namespace

// Built at the first call and shared from then on; the language makes that first construction
// happen once even when threads race for it.
EntityDatabase& EntityDatabase::instance()
{
    static EntityDatabase database;
    return database;
}

// Starts with the default services, so the hooks can be called before setServices has run.
EntityDatabase::EntityDatabase() : services_(defaultEntityServices())
{
}

// Replaces the whole set. A hook left empty goes back to the default and not to the one set
// earlier. A hook newly added to EntityServices needs its own line here, or it could stay empty.
void EntityDatabase::setServices(EntityServices services)
{
    const EntityServices fallback = defaultEntityServices();
    keepOrDefault(services.playerEntity, fallback.playerEntity);
    keepOrDefault(services.worldTime, fallback.worldTime);
    keepOrDefault(services.currentRegion, fallback.currentRegion);
    keepOrDefault(services.regionResources, fallback.regionResources);
    keepOrDefault(services.addUniqueEntity, fallback.addUniqueEntity);
    keepOrDefault(services.grantItemAbility, fallback.grantItemAbility);
    keepOrDefault(services.putInBackpack, fallback.putInBackpack);
    keepOrDefault(services.recomputeItemStats, fallback.recomputeItemStats);
    keepOrDefault(services.rebuildItemStats, fallback.rebuildItemStats);
    keepOrDefault(services.applyIngredientMaterials, fallback.applyIngredientMaterials);
    keepOrDefault(services.randomPortrait, fallback.randomPortrait);
    keepOrDefault(services.pushLayer, fallback.pushLayer);
    services_ = std::move(services);
}

// The new maps go in before the loop because describeDefinition reads origins_ for the messages
// below.
void EntityDatabase::loadDefinitions(std::map<std::string, nlohmann::json> definitions,
                                     std::map<std::string, DefinitionOrigin> origins)
{
    definitions_ = std::move(definitions);
    origins_ = std::move(origins);
    dropDefinitionCopies(nullptr);
    {
        // Forgetting the reported failures lets a definition that still fails after a reload be
        // logged again. The inner block frees the lock before the long loop starts.
        std::lock_guard guard(reportedMutex_);
        reportedFailures_.clear();
    }
    EntityTemplates& store = EntityTemplates::instance();
    // The loop header does not advance the iterator: a good definition steps on at the end of the
    // try block, and a bad one takes the next position from erase.
    for (auto it = definitions_.begin(); it != definitions_.end();) {
        try {
            validateShape(it->second);
            // The templates are read in full before the storing call begins, so a throw while
            // reading reaches the handler with nothing of this definition stored.
            storeDefinitionTemplates(it->first, readDefinitionTemplates(it->first, it->second), store);
            // A hand-written list under a slot no definition fills would be dropped unsaid.
            if (const std::vector<std::string> unread = equipmentKeysNeverGiven(it->second); !unread.empty())
                Kelvane::getLogger("errors.log")
                    ->warn("Entity definition {} gives nothing listed under \"equipment\" {}: a creature is "
                           "given only what its worn slots and \"backpack\" list.",
                           describeDefinition(it->first), fmt::join(unread, ", "));
            ++it;
        } catch (const std::exception& error) {
            // Logged before the erase, which would destroy the id that `it` points to.
            Kelvane::getLogger("errors.log")
                ->error("Unable to load entity definition {}: {}. The definition is left out.",
                        describeDefinition(it->first), error.what());
            it = definitions_.erase(it);
        }
    }
    // Rebuilt after the loop, so these see only the definitions that were kept.
    rebuildLayerDefinitions();
    rebuildCachedTables();
}

// Puts one definition through the same checks as a load but stores nothing. Errors reach the
// caller here, where loadDefinitions would log them and leave the definition out.
void EntityDatabase::readAsLoaded(const nlohmann::json& definition)
{
    validateShape(definition);
    readDefinitionTemplates(readId(definition, "id"), definition);
}

void EntityDatabase::setAnimations(std::map<std::string, nlohmann::json> animations)
{
    animations_ = std::move(animations);
}

// Returns 0 when there is no plan or when the data proves bad during the spawn; only the second
// case is reported here. Exceptions other than DataReadError pass through to the caller.
int EntityDatabase::createEntity(const std::string& definitionId, const Kelvane::GridPosition& position,
                                 Kelvane::Manager& manager, int entity, int region, int gender,
                                 const IngredientMap& ingredientOverride)
{
    // Holding the shared pointer keeps the plan alive until the spawn ends, even if its other
    // owners let go of it meanwhile.
    const std::shared_ptr<const SpawnPlan> plan = spawnPlanOf(definitionId);
    if (!plan)
        return 0;
    try {
        return spawnFromPlan(manager, *plan, position, region, entity, gender, ingredientOverride);
    } catch (const DataReadError& error) {
        reportSpawnFailure(definitionId, error.what());
        return 0;
    }
}

// Passes 0 as the entity, the number createEntity returns when it made none. The manager comes
// first here and third there.
int EntityDatabase::createNewEntity(Kelvane::Manager& manager, const std::string& definitionId,
                                    const Kelvane::GridPosition& position, int region, int gender,
                                    const IngredientMap& ingredientOverride)
{
    return createEntity(definitionId, position, manager, 0, region, gender, ingredientOverride);
}

// Only the id decides whether a failure is new, so a second reason for the same definition is not
// logged. The id is recorded under the lock and the message written after it is released, so
// logging does not hold up other threads.
void EntityDatabase::reportSpawnFailure(const std::string& definitionId, const std::string& reason)
{
    {
        std::lock_guard guard(reportedMutex_);
        if (!reportedFailures_.insert(definitionId).second)
            return;
    }
    Kelvane::getLogger("errors.log")
        ->error("Unable to spawn entity {}: {}", describeDefinition(definitionId), reason);
}

// Gives the bare id when no origin is known, so it can be used in messages for any id.
std::string EntityDatabase::describeDefinition(const std::string& id) const
{
    auto found = origins_.find(id);
    if (found == origins_.end())
        return id;
    return fmt::format("{} of mod {} from file {}", id, found->second.mod, found->second.file);
}

// Returns a copy. Loading erases a failed definition but not its origin, so an id that was left
// out can still have one.
std::optional<DefinitionOrigin> EntityDatabase::originOf(const std::string& id) const
{
    auto found = origins_.find(id);
    if (found == origins_.end())
        return std::nullopt;
    return found->second;
}

// Replaces an earlier origin of the same id, and does not ask whether a definition with that id
// exists.
void EntityDatabase::setOrigin(const std::string& id, DefinitionOrigin origin)
{
    origins_.insert_or_assign(id, std::move(origin));
}

// Goes by the component list, whereas isCraftable and isFood go by a key of the definition.
bool EntityDatabase::isStackable(const std::string& id) const
{
    auto found = definitions_.find(id);
    return found != definitions_.end() && listsComponent(found->second, "stackable");
}

bool EntityDatabase::isOpenableOrConnector(const std::string& id) const
{
    auto found = definitions_.find(id);
    return found != definitions_.end() &&
           (listsComponent(found->second, "openable") || listsComponent(found->second, "map_connector"));
}

bool EntityDatabase::isCraftable(const std::string& id) const
{
    auto found = definitions_.find(id);
    return found != definitions_.end() && hasKey(found->second, "craftable");
}

// Either sign is enough: a "resource" key, or an item whose type is 16. The key is tested first,
// so the item's type matters only without it.
bool EntityDatabase::isResource(const std::string& id) const
{
    auto found = definitions_.find(id);
    if (found == definitions_.end())
        return false;
    if (hasKey(found->second, "resource"))
        return true;
    const nlohmann::json* item = findMember(found->second, "item");
    const nlohmann::json* type = item ? findMember(*item, "type") : nullptr;
    // A missing or non-numeric type gives false. The number is cut to a whole one before
    // comparing, so 16.0 and 16.5 both match while 15.9 does not.
    return type && type->is_number() && static_cast<int>(type->get<double>()) == 16;
}

bool EntityDatabase::isFood(const std::string& id) const
{
    auto found = definitions_.find(id);
    return found != definitions_.end() && hasKey(found->second, "food");
}

// The key alone decides; what it holds is not looked at.
bool EntityDatabase::hasWater(const std::string& id) const
{
    auto found = definitions_.find(id);
    return found != definitions_.end() && hasKey(found->second, "water");
}
