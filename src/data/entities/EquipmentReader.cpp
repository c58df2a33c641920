// The equipment a definition puts on its creatures, from its plan: one draw per slot, shared by the
// slot's entries, and one draw per backpack entry. Every item is a nested spawn, for which the
// wearer's lock is released, so the wearer's Equipment is looked up again after each one.

#include <array>
#include <string_view>
#include <utility>

#include "Kelvane/util/Random.h"
#include "components/Equipment.h"
#include "components/Name.h"
#include "components/Stackable.h"
#include "components/Usable.h"
#include "data/entities/DefinitionRead.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EquipmentKeys.h"
#include "data/entities/EquipmentPlan.h"
#include "data/json/JsonRead.h"

namespace {

// Entity 0 stands for "none" and is ruled out before the manager is asked.
template <class T> bool isEntityWith(Kelvane::Manager& manager, int entity)
{
    return entity != 0 && manager.hasComponent(entity, Kelvane::componentTypeId<T>);
}

void rethrowIf(const std::exception_ptr& failure)
{
    if (failure)
        std::rethrow_exception(failure);
}

// A failure of the entry's own value, named under the entry as the reader names it.
void rethrowIn(const EquipmentPlan::Entry& entry, const std::exception_ptr& failure)
{
    if (failure)
        withContext(entry.context, [&] { std::rethrow_exception(failure); });
}

// A bad "stack" value is thrown only when the spawned item is stackable; for other items, and for
// item 0, it goes unnoticed.
void applyStack(Kelvane::Manager& manager, int item, const EquipmentPlan::Entry& entry)
{
    if (!entry.stacked || !isEntityWith<Stackable>(manager, item))
        return;
    rethrowIf(entry.stackFailure);
    manager.getComponent<Stackable>(item).count = entry.stack;
}

// The entity must have Equipment, which the caller tests first. Only the backpack is searched, not
// the worn slots.
bool carries(Kelvane::Manager& manager, int entity, const std::string& definitionId)
{
    for (std::uint32_t item : manager.getComponent<Equipment>(entity).backpack) {
        const int id = static_cast<int>(item);
        if (isEntityWith<Name>(manager, id) && manager.getComponent<Name>(id).definitionId == definitionId)
            return true;
    }
    return false;
}

// Worn items need only be usable to grant their ability; backpack items must be stackable as well.
void grantItemAbilities(const EntityServices& services, Kelvane::Manager& manager, int entity)
{
    const Equipment& equipment = manager.getComponent<Equipment>(entity);
    // Gathered first and granted afterwards, because the hook receives the whole manager and the
    // loops hold a reference into the wearer's Equipment.
    std::vector<int> granting;
    for (std::size_t slot = 0; slot < kWornSlotCount; ++slot) {
        const int item = static_cast<int>(equipment.slots[slot]);
        if (isEntityWith<Usable>(manager, item))
            granting.push_back(item);
    }
    for (std::uint32_t entry : equipment.backpack) {
        const int item = static_cast<int>(entry);
        if (isEntityWith<Usable>(manager, item) && isEntityWith<Stackable>(manager, item))
            granting.push_back(item);
    }
    for (int item : granting)
        services.grantItemAbility(manager, entity, item);
}

} // namespace

std::vector<std::string> equipmentKeysNeverGiven(const nlohmann::json& definition)
{
    std::vector<std::string> keys;
    const nlohmann::json* equipment = findMember(definition, "equipment");
    if (!equipment || !equipment->is_object())
        return keys;
    for (const auto& [key, value] : equipment->items())
        if (!isEquipmentDefinitionKey(key) && key != "disabled_slots" && key != "custom_slots")
            keys.push_back(key);
    return keys;
}

// Fills worn slots, then the backpack, then grants abilities. A definition that lists the
// component but has no object to give from still leaves the entity with an Equipment.
void EntityDatabase::readEquipment(Kelvane::Manager& manager, ManagerLock& lock, const EquipmentPlan& plan,
                                   int entity, int region)
{
    if (!plan.listed)
        return;
    if (!isEntityWith<Equipment>(manager, entity))
        manager.addComponent(entity, Equipment{});
    if (!plan.given)
        return;
    for (const EquipmentPlan::Slot& slot : plan.slots) {
        // Asked anew for each slot, since the spawn before it released the lock. A slot already
        // filled keeps its item and uses up no random draw.
        if (!isEntityWith<Equipment>(manager, entity) ||
            manager.getComponent<Equipment>(entity).slots[static_cast<std::size_t>(slot.number)] != 0)
            continue;
        spawnSlotItem(manager, lock, entity, slot, region);
    }
    if (plan.hasBackpack) {
        rethrowIf(plan.backpackFailure);
        for (const EquipmentPlan::Entry& entry : plan.backpack) {
            withContext(entry.context, [&] {
                // Both failures are thrown before the draw, so a bad backpack entry fails every
                // time, while a bad slot entry fails only when the draw reaches it.
                rethrowIf(entry.chanceFailure);
                rethrowIf(entry.idFailure);
                // The draw comes first and is spent even when the item is already carried. A
                // chance of 0.25 gives the item on a draw of 0.1 and not on 0.25. An id listed
                // twice is skipped the second time if the first is in the backpack.
                if (!(entry.chance > Kelvane::randomDouble()) || !isEntityWith<Equipment>(manager, entity) ||
                    carries(manager, entity, entry.id))
                    return;
                const int item = spawnNestedItem(manager, lock, entry.id, region);
                applyStack(manager, item, entry);
                if (item != 0 && isEntityWith<Equipment>(manager, entity))
                    services_.putInBackpack(manager, entity, item);
            });
        }
    }
    // Comes last so that the items just given are counted along with those worn before.
    if (isEntityWith<Equipment>(manager, entity))
        grantItemAbilities(services_, manager, entity);
}

void EntityDatabase::spawnSlotItem(Kelvane::Manager& manager, ManagerLock& lock, int entity,
                                   const EquipmentPlan::Slot& slot, int region)
{
    rethrowIf(slot.failure);
    withContext(slot.key, [&] {
        double draw = Kelvane::randomDouble();
        for (const EquipmentPlan::Entry& entry : slot.entries) {
            rethrowIn(entry, entry.chanceFailure);
            if (!(draw < entry.chance)) {
                draw -= entry.chance;
                continue;
            }
            rethrowIn(entry, entry.idFailure);
            const int item = spawnNestedItem(manager, lock, entry.id, region);
            // Looked up only after the spawn, as a reference taken before it might no longer hold.
            // A spawn that gave 0 leaves the slot empty.
            if (isEntityWith<Equipment>(manager, entity))
                manager.getComponent<Equipment>(entity).slots[static_cast<std::size_t>(slot.number)] =
                    static_cast<std::uint32_t>(item);
            // Runs with the item already in its slot, so a bad stack value is thrown after the
            // wearer has been given it.
            withContext(entry.context, [&] { applyStack(manager, item, entry); });
            return;
        }
    });
}
