/*
 * Turns a definition's equipment JSON into a plan that can be used without reading the JSON again.
 * Worn slots come out in the order of kWornEquipmentKeys, whatever order the JSON has, and the
 * backpack follows. Reads that may fail keep their exception beside the value, so building goes on
 * and the user of the plan throws it when that value is needed.
 */
#include "data/entities/EquipmentPlan.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "data/entities/DefinitionRead.h"
#include "data/entities/EquipmentKeys.h"
#include "data/json/JsonRead.h"

namespace {

// Each value is read on its own, so a bad chance does not keep the id from being read.
EquipmentPlan::Entry readEntry(const nlohmann::json& entry, std::string context)
{
    EquipmentPlan::Entry read;
    read.context = std::move(context);
    read.chanceFailure = failureOf([&] { read.chance = readDouble(entry, "chance"); });
    read.idFailure = failureOf([&] { read.id = readId(entry, "id"); });
    read.stacked = findMember(entry, "stack") != nullptr;
    if (read.stacked)
        read.stackFailure = failureOf([&] { read.stack = readInt(entry, "stack"); });
    return read;
}

} // namespace

EquipmentPlan makeEquipmentPlan(const nlohmann::json& definition)
{
    EquipmentPlan plan;
    plan.listed = listsComponent(definition, "equipment");
    const nlohmann::json* data = findMember(definition, "equipment");
    plan.given = plan.listed && data && data->is_object();
    if (!plan.given)
        return plan;
    for (const auto& [key, slotNumber] : kWornEquipmentKeys) {
        const nlohmann::json* entries = findMember(*data, key);
        if (!entries)
            continue;
        EquipmentPlan::Slot& slot = plan.slots.emplace_back();
        slot.key = key;
        slot.number = static_cast<int>(slotNumber);
        if (!entries->is_array()) {
            // The slot stays in the plan without entries, carrying its failure to whoever fills
            // it.
            slot.failure = std::make_exception_ptr(
                DataReadError(std::string(key) + ": expected an array, found " + jsonValueText(*entries)));
            continue;
        }
        for (std::size_t i = 0; i < entries->size(); ++i)
            slot.entries.push_back(readEntry((*entries)[i], fmt::format("[{}]", i)));
    }
    plan.hasBackpack = findMember(*data, kBackpackEquipmentKey) != nullptr;
    if (!plan.hasBackpack)
        return plan;
    // Stays null when the read below fails, which skips the loop and leaves only the stored
    // failure.
    const nlohmann::json* entries = nullptr;
    plan.backpackFailure = failureOf([&] { entries = &readArray(*data, kBackpackEquipmentKey); });
    if (entries)
        for (std::size_t i = 0; i < entries->size(); ++i)
            plan.backpack.push_back(readEntry((*entries)[i], "backpack[" + std::to_string(i) + "]"));
    return plan;
}
