// Spawning one entity from its definition: the id, one component per listed key, then the completion
// of equipment, people, craftables and portraits.

#include <array>
#include <new>

#include "components/Actor.h"
#include "components/Craftable.h"
#include "components/Equipment.h"
#include "components/ExperienceGainer.h"
#include "components/Glyph.h"
#include "components/Humanoid.h"
#include "components/Name.h"
#include "components/Stackable.h"
#include "data/artifacts/ArtifactGenerator.h"
#include "data/entities/SpawnContext.h"
#include "data/entities/SpawnPlan.h"
#include "data/json/JsonRead.h"
#include "data/manager/Manager.h"

namespace {

// Ids come from the global registry's counter whatever the target, so they are unique across the
// game's and the editors' managers. The two locks are never held together: the id is taken under the
// global one, then registered under the target's.
struct TakenId
{
    int id = 0;
    int counter = 0;
};

TakenId takeEntityId()
{
    Manager& global = Manager::instance();
    std::unique_lock lock(global.mutex);
    const int id = global.createEntity();
    return {id, global.entityCounter};
}

// The caller holds the target's lock.
void registerTakenId(Kelvane::Manager& target, TakenId taken)
{
    target.registerEntity(taken.id);
    target.entityCounter = std::max(target.entityCounter, taken.counter);
}

int allocateEntityId(Kelvane::Manager& target)
{
    const TakenId taken = takeEntityId();
    std::unique_lock lock(target.mutex);
    registerTakenId(target, taken);
    return taken.id;
}

// Errors of top-level values name their key already; the others get it in front.
std::string underKey(const std::string& key, const std::string& message)
{
    const bool named = message.size() > key.size() && message.compare(0, key.size(), key) == 0 &&
                       (message[key.size()] == ':' || message[key.size()] == '.');
    return named ? message : key + "." + message;
}

// What building or reading a key threw, as the spawn throws it.
template <class Work> void underComponentKey(const std::string& key, Work&& work)
{
    try {
        work();
    } catch (const DataReadError& error) {
        throw DataReadError(underKey(key, error.what()));
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        // The ECS refusing a second component of a type, a JSON error and the like.
        throw DataReadError(key + ": " + error.what());
    }
}

void addComponents(SpawnContext& c)
{
    for (const SpawnPlan::Step& step : c.plan.steps) {
        if (step.failure)
            std::rethrow_exception(step.failure);
        if (step.build)
            underComponentKey(step.key, [&] { step.build(c); });
    }
}

// The steps of the component list; a key that does not read ends them with its failure.
void planSteps(SpawnPlan& plan, const nlohmann::json& components)
{
    for (std::size_t i = 0; i < components.size(); ++i) {
        SpawnPlan::Step& step = plan.steps.emplace_back();
        const nlohmann::json& entry = components[i];
        try {
            step.key = jsonText(entry, "components[" + std::to_string(i) + "]");
        } catch (const std::bad_alloc&) {
            throw;
        } catch (...) {
            step.failure = std::current_exception();
            return;
        }
        step.build = findComponentBuilder(step.key);
        const ComponentPreparer prepare = step.build ? findComponentPreparer(step.key) : nullptr;
        if (!prepare)
            continue;
        try {
            underComponentKey(step.key, [&] { prepare(plan); });
        } catch (const std::bad_alloc&) {
            throw;
        } catch (...) {
            step.failure = std::current_exception();
        }
    }
}

bool isPlayer(const SpawnContext& c)
{
    return c.entity == c.services().playerEntity();
}

void completeEquipment(SpawnContext& c)
{
    if (!c.has<Equipment>() || isPlayer(c))
        return;
    const int level = c.has<ExperienceGainer>() ? c.get<ExperienceGainer>().level : 0;
    // Copied: the artifact rolls and ability grants add components, which may move storage.
    std::array<std::uint32_t, kWornSlotCount> worn{};
    std::copy_n(c.get<Equipment>().slots.begin(), kWornSlotCount, worn.begin());
    const std::vector<std::uint32_t> backpack = c.get<Equipment>().backpack;
    for (std::uint32_t item : worn) {
        if (item == 0)
            continue;
        generateArtifact(c.manager, static_cast<int>(item), level);
        c.services().grantItemAbility(c.manager, c.entity, static_cast<int>(item));
    }
    for (std::uint32_t item : backpack) {
        if (item == 0)
            continue;
        generateArtifact(c.manager, static_cast<int>(item), level);
        if (c.manager.hasComponent(static_cast<int>(item), Kelvane::componentTypeId<Stackable>))
            c.services().grantItemAbility(c.manager, c.entity, static_cast<int>(item));
    }
}

void completeHumanoid(SpawnContext& c)
{
    if (!c.has<Humanoid>() || isPlayer(c))
        return;
    int gender = c.gender;
    if (findMember(c.definition, "gender"))
        gender = 1 + (readText(c.definition, "gender") == "female" ? 1 : 0);
    if (gender == 0)
        gender = Kelvane::randomBool() ? 1 : 2;
    std::string race;
    if (const nlohmann::json* humanoid = findMember(c.definition, "humanoid");
        humanoid && humanoid->is_object())
        race = readId(*humanoid, "race");
    Humanoid& humanoid = c.get<Humanoid>();
    humanoid.gender = gender;
    humanoid.race = race;
    std::string name = c.database.nameLists().randomName(race, gender);
    if (!name.empty() && c.has<Name>())
        c.get<Name>().name = std::move(name);
}

void completeCraftable(SpawnContext& c)
{
    if (!c.has<Craftable>())
        return;
    c.services().recomputeItemStats(c.manager, c.entity);
    c.services().applyIngredientMaterials(c.manager, c.entity);
}

void completePortrait(SpawnContext& c)
{
    if (!c.has<Actor>() || !c.has<Glyph>() || isPlayer(c))
        return;
    std::string race;
    std::string subrace;
    int gender = 0;
    if (c.has<Humanoid>()) {
        const Humanoid& humanoid = c.get<Humanoid>();
        race = humanoid.race;
        subrace = humanoid.subrace;
        gender = humanoid.gender;
    }
    std::vector<PortraitLayer> layers = c.services().randomPortrait(c.definitionId, race, subrace, gender);
    c.get<Glyph>().layers = std::move(layers);
}

void complete(SpawnContext& c)
{
    // Each completion asks first for one of these; a wall or a floor thing holds none of them. The
    // entity's entry names every storage that holds it: one look rather than four.
    using Kelvane::componentTypeId;
    const Kelvane::ComponentTypeSet* held = c.manager.entities.find(c.entity);
    const auto holds = [&](int type) {
        return held ? held->contains(type) : c.manager.hasComponent(c.entity, type);
    };
    if (!holds(componentTypeId<Equipment>) && !holds(componentTypeId<Humanoid>) &&
        !holds(componentTypeId<Craftable>) && !holds(componentTypeId<Actor>))
        return;
    try {
        completeEquipment(c);
        completeHumanoid(c);
        completeCraftable(c);
        completePortrait(c);
    } catch (const DataReadError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        throw DataReadError(std::string("completing the entity: ") + error.what());
    }
}

// A failed spawn leaves no half-built entity: a new id is destroyed, a given one keeps its entry
// without components. Holds the lock.
void discard(Kelvane::Manager& manager, int entity, bool newHere)
{
    manager.destroyEntity(entity);
    if (!newHere)
        manager.registerEntity(entity);
}

} // namespace

SpawnPlan makeSpawnPlan(const nlohmann::json& definition)
{
    SpawnPlan plan;
    plan.definition = &definition;
    const nlohmann::json* idValue = findMember(definition, "id");
    plan.shownId = !idValue               ? "(no id)"
                   : idValue->is_string() ? idValue->get<std::string>()
                                          : idValue->dump();
    try {
        plan.definitionId = readId(definition, "id");
        plan.name = Name(plan.definitionId, readText(definition, "name"), "", "", "");
        planSteps(plan, readArray(definition, "components"));
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        plan.failure = std::current_exception();
    }
    return plan;
}

std::shared_ptr<const SpawnPlan> EntityDatabase::spawnPlanOf(const std::string& id)
{
    std::uint64_t version = 0;
    {
        std::lock_guard guard(copiesMutex_);
        if (auto found = spawnPlans_.find(id); found != spawnPlans_.end())
            return found->second;
        version = definitionsVersion_;
    }
    auto found = definitions_.find(id);
    if (found == definitions_.end())
        return nullptr;
    auto plan = std::make_shared<const SpawnPlan>(makeSpawnPlan(found->second));
    std::lock_guard guard(copiesMutex_);
    if (version == definitionsVersion_)
        spawnPlans_.emplace(id, plan);
    return plan;
}

int EntityDatabase::spawnFromDefinition(Kelvane::Manager& manager, const nlohmann::json& definition,
                                        const Kelvane::GridPosition& position, int region, int entity,
                                        int gender, const IngredientMap& ingredientOverride)
{
    return spawnFromPlan(manager, makeSpawnPlan(definition), position, region, entity, gender,
                         ingredientOverride);
}

int EntityDatabase::spawnFromPlan(Kelvane::Manager& manager, const SpawnPlan& plan,
                                  const Kelvane::GridPosition& position, int region, int entity, int gender,
                                  const IngredientMap& ingredientOverride)
{
    const bool newHere = entity == 0;
    // Spawned into the registry that hands out the ids, the id is taken under the lock the spawn holds
    // anyway rather than under a hold of its own first.
    const bool ownIds = &manager == &Manager::instance();
    const TakenId taken = newHere && !ownIds ? takeEntityId() : TakenId{entity, 0};
    ManagerLock lock(manager.mutex);
    const int id = newHere && ownIds ? manager.createEntity() : taken.id;
    if (newHere && !ownIds)
        registerTakenId(manager, taken);
    try {
        if (plan.failure)
            std::rethrow_exception(plan.failure);
        SpawnContext context{*this,    manager, lock, plan,   *plan.definition,  plan.definitionId,
                             position, region,  id,   gender, ingredientOverride};
        addComponents(context);
        complete(context);
    } catch (const DataReadError& error) {
        if (!lock.owns_lock())
            lock.lock();
        discard(manager, id, newHere);
        throw DataReadError("entity definition " + plan.shownId + ": " + error.what());
    } catch (...) {
        if (!lock.owns_lock())
            lock.lock();
        discard(manager, id, newHere);
        throw;
    }
    return id;
}

int EntityDatabase::spawnNestedItem(Kelvane::Manager& manager, ManagerLock& lock,
                                    const std::string& definitionId, int region)
{
    lock.unlock();
    const int id = allocateEntityId(manager);
    // An unknown or bad definition leaves the id registered without components; the slot stays empty.
    const int spawned = createEntity(definitionId, Kelvane::noPosition, manager, id, region, 0, {});
    lock.lock();
    return spawned;
}
