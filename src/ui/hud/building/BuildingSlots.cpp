/*
 * Turns a building definition's ingredient lists into slots and keeps track of what fills them.
 * The order resourceSlotsOf gives is the order of the indexes used in BuildingChoices. There a
 * slot has an entry in three parallel lists (carried item, purchase, settlement item), while three
 * tallies keyed by item or name add up the amounts over the slots. The choose functions go through
 * releaseSlot first, so lists and tallies change together and a slot has one source at a time.
 */
#include "ui/hud/building/BuildingSlots.h"

#include <nlohmann/json.hpp>

#include "components/Equipment.h"
#include "components/Name.h"
#include "components/Resource.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/Faction.h"
#include "data/json/JsonRead.h"
#include "data/manager/Manager.h"

namespace {

// The result points into `definition` and lasts only as long as it does. A missing key or a value
// of the wrong kind gives null, which the caller takes as no entries.
const nlohmann::json* craftableList(const nlohmann::json& definition, const char* key)
{
    if (!definition.is_object())
        return nullptr;
    const nlohmann::json* craftable = findMember(definition, "craftable");
    if (craftable == nullptr || !craftable->is_object())
        return nullptr;
    const nlohmann::json* list = findMember(*craftable, key);
    return list != nullptr && list->is_array() ? list : nullptr;
}

// The sign is tested before the casts, since -1 cast to size_t would become a huge number. An
// index must fit all three lists, because releaseSlot touches each of them.
bool slotIndexValid(const BuildingChoices& choices, int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < choices.slotItems.size() &&
           static_cast<std::size_t>(index) < choices.slotPurchases.size() &&
           static_cast<std::size_t>(index) < choices.slotSettlementItems.size();
}

} // namespace

std::vector<ResourceSlot> resourceSlotsOf(const nlohmann::json& definition)
{
    std::vector<ResourceSlot> slots;
    for (const char* key : {"resources", "resource_types"}) {
        const nlohmann::json* list = craftableList(definition, key);
        if (list == nullptr)
            continue;
        const bool named = std::string(key) == "resources";
        for (const nlohmann::json& entry : *list) {
            // The limit spans both lists: with seven named entries and five typed ones, only the
            // first three typed ones become slots.
            if (slots.size() >= BuildingChoices::kSlotCount)
                return slots;
            if (!entry.is_object())
                continue;
            const nlohmann::json* id = findMember(entry, "id");
            const nlohmann::json* amount = findMember(entry, "amount");
            // A skipped entry leaves no gap: the next good one takes its index.
            if (id == nullptr || amount == nullptr || !amount->is_number_integer())
                continue;
            ResourceSlot slot;
            slot.amount = amount->get<int>();
            if (named && id->is_string())
                slot.name = id->get<std::string>();
            else if (!named && id->is_number_integer())
                slot.type = id->get<int>();
            else
                continue;
            slots.push_back(slot);
        }
    }
    return slots;
}

bool itemFitsSlot(Manager& manager, int item, const ResourceSlot& slot)
{
    if (item == 0 || !manager.entities.contains(item) || !manager.has<Name>(item))
        return false;
    if (!slot.name.empty())
        return manager.getComponent<Name>(item).definitionId == slot.name;
    return manager.has<Resource>(item) && manager.getComponent<Resource>(item).type == slot.type;
}

bool stockFitsSlot(const std::string& name, double amount, const ResourceSlot& slot)
{
    // Stock is fractional: 2.5 does not fill a slot of 3, and a slot asking for 0 still needs one
    // whole unit.
    if (amount < 1.0 || amount < slot.amount)
        return false;
    if (!slot.name.empty())
        return name == slot.name;
    return slot.type == -1 || EntityDatabase::instance().getResourceType(name) == slot.type;
}

// `amount` must be what the slot was filled with, as the tallies are shared between slots. If
// slots of 3 and 2 both use item 7, its tally is 5; releasing the second leaves 3, and releasing
// the first then removes the entry.
void releaseSlot(BuildingChoices& choices, int index, int amount)
{
    if (!slotIndexValid(choices, index))
        return;
    if (const int item = choices.slotItems[index]; item != 0) {
        if (auto found = choices.chosenItems.find(item); found != choices.chosenItems.end()) {
            found->second -= amount;
            if (found->second < 1)
                choices.chosenItems.erase(found);
        }
        choices.slotItems[index] = 0;
    }
    if (std::string& name = choices.slotPurchases[index]; !name.empty()) {
        if (auto found = choices.purchases.find(name); found != choices.purchases.end()) {
            found->second -= amount;
            if (found->second <= 0)
                choices.purchases.erase(found);
        }
        name.clear();
    }
    if (const int item = choices.slotSettlementItems[index]; item != 0) {
        if (auto found = choices.settlementItems.find(item); found != choices.settlementItems.end()) {
            found->second -= amount;
            if (found->second < 1)
                choices.settlementItems.erase(found);
        }
        choices.slotSettlementItems[index] = 0;
    }
}

void chooseItemForSlot(BuildingChoices& choices, int index, int item, int amount)
{
    if (!slotIndexValid(choices, index))
        return;
    // Released before the new item is written, or the old item's tally would keep an amount that
    // no slot holds.
    releaseSlot(choices, index, amount);
    choices.slotItems[index] = item;
    choices.chosenItems[item] += amount;
}

void choosePurchaseForSlot(BuildingChoices& choices, int index, const std::string& name, int amount)
{
    if (!slotIndexValid(choices, index))
        return;
    releaseSlot(choices, index, amount);
    choices.slotPurchases[index] = name;
    choices.purchases[name] += amount;
}

void chooseSettlementItemForSlot(BuildingChoices& choices, int index, int item, int amount)
{
    if (!slotIndexValid(choices, index))
        return;
    releaseSlot(choices, index, amount);
    choices.slotSettlementItems[index] = item;
    choices.settlementItems[item] += amount;
}

void fillSlotsAutomatically(Manager& manager, int player, BuildingChoices& choices,
                            const std::vector<ResourceSlot>& slots, const Faction* settlement)
{
    if (!manager.has<Equipment>(player))
        return;
    const std::vector<std::uint32_t> backpack = manager.getComponent<Equipment>(player).backpack;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const int index = static_cast<int>(i);
        for (const std::uint32_t carried : backpack) {
            const int item = static_cast<int>(carried);
            // There is no break on a match: a later fitting item releases the earlier one and
            // takes its place.
            if (itemFitsSlot(manager, item, slots[i]) && carriedCount(manager, item) >= slots[i].amount)
                chooseItemForSlot(choices, index, item, slots[i].amount);
        }
        if (settlement == nullptr || !settlement->playerFounded)
            continue;
        // Runs after the backpack loop, so a purchase made here releases the carried item chosen
        // above.
        for (const auto& [name, amount] : settlement->resources) {
            if (stockFitsSlot(name, amount, slots[i]))
                choosePurchaseForSlot(choices, index, name, slots[i].amount);
        }
    }
}

// A building without slots counts as filled, since the loop finds nothing missing.
bool slotsFilled(const BuildingChoices& choices, const std::vector<ResourceSlot>& slots)
{
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const bool item = i < choices.slotItems.size() && choices.slotItems[i] != 0;
        const bool bought = i < choices.slotPurchases.size() && !choices.slotPurchases[i].empty();
        const bool theirs = i < choices.slotSettlementItems.size() && choices.slotSettlementItems[i] != 0;
        if (!item && !bought && !theirs)
            return false;
    }
    return true;
}
