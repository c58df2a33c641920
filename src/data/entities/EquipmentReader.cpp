// The equipment a definition puts on its creatures: one draw per slot, shared by the slot's entries,
// and one draw per backpack entry. Every item is a nested spawn, for which the wearer's lock is
// released, so the wearer's Equipment is looked up again after each one.

#include <array>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "Kelvane/util/Random.h"
#include "components/Equipment.h"
#include "components/Name.h"
#include "components/Stackable.h"
#include "components/Usable.h"
#include "data/entities/DefinitionRead.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EquipmentKeys.h"
#include "data/json/JsonRead.h"

namespace {

template <class T> bool isEntityWith(Kelvane::Manager& manager, int entity)
{
    return entity != 0 && manager.hasComponent(entity, Kelvane::componentTypeId<T>);
}

void applyStack(Kelvane::Manager& manager, int item, const nlohmann::json& entry)
{
    if (findMember(entry, "stack") && isEntityWith<Stackable>(manager, item))
        manager.getComponent<Stackable>(item).count = readInt(entry, "stack");
}

bool carries(Kelvane::Manager& manager, int entity, const std::string& definitionId)
{
    for (std::uint32_t item : manager.getComponent<Equipment>(entity).backpack) {
        const int id = static_cast<int>(item);
        if (isEntityWith<Name>(manager, id) && manager.getComponent<Name>(id).definitionId == definitionId)
            return true;
    }
    return false;
}

void grantItemAbilities(const EntityServices& services, Kelvane::Manager& manager, int entity)
{
    const Equipment& equipment = manager.getComponent<Equipment>(entity);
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

void EntityDatabase::readEquipment(Kelvane::Manager& manager, ManagerLock& lock,
                                   const nlohmann::json& definition, int entity, int region)
{
    if (!listsComponent(definition, "equipment"))
        return;
    if (!isEntityWith<Equipment>(manager, entity))
        manager.addComponent(entity, Equipment{});
    const nlohmann::json* data = findMember(definition, "equipment");
    if (!data || !data->is_object())
        return;
    for (const auto& [key, slot] : kWornEquipmentKeys) {
        const int slotNumber = static_cast<int>(slot);
        if (!isEntityWith<Equipment>(manager, entity) ||
            manager.getComponent<Equipment>(entity).slots[static_cast<std::size_t>(slotNumber)] != 0)
            continue;
        spawnSlotItem(manager, lock, entity, *data, std::string(key), slotNumber, region);
    }
    if (findMember(*data, kBackpackEquipmentKey)) {
        const nlohmann::json& entries = readArray(*data, kBackpackEquipmentKey);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            withContext("backpack[" + std::to_string(i) + "]", [&] {
                const nlohmann::json& entry = entries[i];
                const double chance = readDouble(entry, "chance");
                const std::string itemId = readId(entry, "id");
                if (!(chance > Kelvane::randomDouble()) || !isEntityWith<Equipment>(manager, entity) ||
                    carries(manager, entity, itemId))
                    return;
                const int item = spawnNestedItem(manager, lock, itemId, region);
                applyStack(manager, item, entry);
                if (item != 0 && isEntityWith<Equipment>(manager, entity))
                    services_.putInBackpack(manager, entity, item);
            });
        }
    }
    if (isEntityWith<Equipment>(manager, entity))
        grantItemAbilities(services_, manager, entity);
}

void EntityDatabase::spawnSlotItem(Kelvane::Manager& manager, ManagerLock& lock, int entity,
                                   const nlohmann::json& slotData, const std::string& slotKey, int slotNumber,
                                   int region)
{
    const nlohmann::json* entries = findMember(slotData, slotKey);
    if (!entries)
        return;
    if (!entries->is_array())
        throw DataReadError(slotKey + ": expected an array, found " + jsonValueText(*entries));
    withContext(slotKey, [&] {
        double draw = Kelvane::randomDouble();
        for (std::size_t i = 0; i < entries->size(); ++i) {
            const nlohmann::json& entry = (*entries)[i];
            const double chance =
                withContext(fmt::format("[{}]", i), [&] { return readDouble(entry, "chance"); });
            if (!(draw < chance)) {
                draw -= chance;
                continue;
            }
            const std::string itemId =
                withContext(fmt::format("[{}]", i), [&] { return readId(entry, "id"); });
            const int item = spawnNestedItem(manager, lock, itemId, region);
            if (isEntityWith<Equipment>(manager, entity))
                manager.getComponent<Equipment>(entity).slots[static_cast<std::size_t>(slotNumber)] =
                    static_cast<std::uint32_t>(item);
            withContext(fmt::format("[{}]", i), [&] { applyStack(manager, item, entry); });
            return;
        }
    });
}
