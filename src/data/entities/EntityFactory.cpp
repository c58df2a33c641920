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
#include "data/json/JsonRead.h"
#include "data/manager/Manager.h"

namespace {

// Ids come from the global registry's counter whatever the target, so they are unique across the
// game's and the editors' managers. The two locks are never held together.
int allocateEntityId(Kelvane::Manager& target)
{
    Manager& global = Manager::instance();
    int id = 0;
    int counter = 0;
    {
        std::unique_lock lock(global.mutex);
        id = global.createEntity();
        counter = global.entityCounter;
    }
    std::unique_lock lock(target.mutex);
    target.registerEntity(id);
    target.entityCounter = std::max(target.entityCounter, counter);
    return id;
}

// Errors of top-level values name their key already; the others get it in front.
std::string underKey(const std::string& key, const std::string& message)
{
    const bool named = message.size() > key.size() && message.compare(0, key.size(), key) == 0 &&
                       (message[key.size()] == ':' || message[key.size()] == '.');
    return named ? message : key + "." + message;
}

void addComponents(SpawnContext& c)
{
    const nlohmann::json& components = readArray(c.definition, "components");
    for (std::size_t i = 0; i < components.size(); ++i) {
        // The entry's place is spelt out only for the error: spawns are many.
        const nlohmann::json& entry = components[i];
        const std::string key = entry.is_string() ? entry.get<std::string>()
                                                  : jsonText(entry, "components[" + std::to_string(i) + "]");
        ComponentBuilder build = findComponentBuilder(key);
        if (!build)
            continue;
        try {
            build(c);
        } catch (const DataReadError& error) {
            throw DataReadError(underKey(key, error.what()));
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& error) {
            // The ECS refusing a second component of a type, a JSON error and the like.
            throw DataReadError(key + ": " + error.what());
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

int EntityDatabase::spawnFromDefinition(Kelvane::Manager& manager, const nlohmann::json& definition,
                                        const Kelvane::GridPosition& position, int region, int entity,
                                        int gender, const IngredientMap& ingredientOverride)
{
    const bool newHere = entity == 0;
    const int id = newHere ? allocateEntityId(manager) : entity;
    const nlohmann::json* idValue = findMember(definition, "id");
    const std::string shownId = !idValue               ? "(no id)"
                                : idValue->is_string() ? idValue->get<std::string>()
                                                       : idValue->dump();
    ManagerLock lock(manager.mutex);
    try {
        const std::string definitionId = readId(definition, "id");
        readText(definition, "name");
        SpawnContext context{*this,    manager, lock, definition, definitionId,
                             position, region,  id,   gender,     ingredientOverride};
        addComponents(context);
        complete(context);
    } catch (const DataReadError& error) {
        if (!lock.owns_lock())
            lock.lock();
        discard(manager, id, newHere);
        throw DataReadError("entity definition " + shownId + ": " + error.what());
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
