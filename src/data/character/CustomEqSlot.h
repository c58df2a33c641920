#pragma once
// One entry of "custom_eq_slots": a slot of its own that stands in for one of the equipment slots.

#include <string>
#include <vector>

struct CustomEqSlot
{
    std::string id;
    std::string name;
    std::vector<int> itemTypes;
    // The equipment slot it replaces; -1 none.
    int replacedSlot = -1;
    int icon = 0;
};
