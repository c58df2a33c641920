#pragma once
// A definition's "equipment" read once: the entries of each worn slot it lists, in the order the
// reader fills the slots, and of the backpack. Every person re-defined or spawned with equipment
// looked each slot key, chance and id up in the JSON again, and put the entries' error contexts
// together whether anything failed or not.
//
// Bad data does not stop a plan: what a read threw is kept and thrown where the reader reads that
// value, so an entry the draw never reaches fails nothing, as before.

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

struct EquipmentPlan
{
    struct Entry
    {
        // What a bad value of the entry is named under: "[i]" in a slot, "backpack[i]".
        std::string context;
        double chance = 0.0;
        std::string id;
        // The entry has a "stack", read only for a stackable item.
        bool stacked = false;
        int stack = 0;
        std::exception_ptr chanceFailure;
        std::exception_ptr idFailure;
        std::exception_ptr stackFailure;
    };

    struct Slot
    {
        std::string_view key;
        int number = 0;
        // The list is not an array.
        std::exception_ptr failure;
        std::vector<Entry> entries;
    };

    // The definition lists the "equipment" component.
    bool listed = false;
    // It has an "equipment" object to give from.
    bool given = false;
    // The worn slots with a list, in fill order.
    std::vector<Slot> slots;
    bool hasBackpack = false;
    // "backpack" is not an array.
    std::exception_ptr backpackFailure;
    std::vector<Entry> backpack;
};

// Never throws for bad data; see above.
EquipmentPlan makeEquipmentPlan(const nlohmann::json& definition);
