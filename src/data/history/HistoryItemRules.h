#pragma once
// The item rules the world history needs when it hands out what its crafters made. They live with the
// item systems, above the history's layer: the game installs them at start-up, beside the entity
// services (installHistoryItemRules), and tests put stand-ins in. Installed before any history task
// runs and never changed while one does.

#include <functional>

class Manager;
struct Crafter;
struct Equipment;

struct HistoryItemRules
{
    // Makes the crafter's task ingredients the item's crafting record, and empties them.
    std::function<void(Manager& manager, int crafter, Crafter& record, int item)> setCraftable;
    // The equipment slot the item of that item type goes into; -1 when none.
    std::function<int(Manager& manager, int item, int itemType, const Equipment& equipment)> equipSlotForItem;
    // Sums the weights of what the equipment holds into its carried weight.
    std::function<void(Manager& manager, Equipment& equipment)> recomputeCarriedWeight;
};

// The stand-ins: every rule present; the item gets no crafting record, takes no slot and weighs nothing.
HistoryItemRules defaultHistoryItemRules();
void setHistoryItemRules(HistoryItemRules rules);
const HistoryItemRules& historyItemRules();
