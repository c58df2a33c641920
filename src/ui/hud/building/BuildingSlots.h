#pragma once
// The resource slots of the building picked in the building menu: what each slot asks for, what may
// fill it, and the filling the menu does for the player when a building is picked.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "systems/building/BuildingPayment.h"

class Manager;
struct Faction;

// One entry of a definition's "craftable": a named resource, or any resource of a type.
struct ResourceSlot
{
    // -1 for a named resource.
    int type = -1;
    // Empty for a slot of a resource type.
    std::string name;
    int amount = 0;
};

// The "resources" entries in order, then the "resource_types" ones; at most ten, malformed entries
// skipped.
std::vector<ResourceSlot> resourceSlotsOf(const nlohmann::json& definition);

// A carried item (with a Name) that the slot accepts, whatever its stack.
bool itemFitsSlot(Manager& manager, int item, const ResourceSlot& slot);
// A stock entry the slot accepts: enough of it, of the slot's name or type.
bool stockFitsSlot(const std::string& name, double amount, const ResourceSlot& slot);

// Gives back what slot `index` held.
void releaseSlot(BuildingChoices& choices, int index, int amount);
void chooseItemForSlot(BuildingChoices& choices, int index, int item, int amount);
void choosePurchaseForSlot(BuildingChoices& choices, int index, const std::string& name, int amount);
// An item entity the region's settlement holds, bought like its stock.
void chooseSettlementItemForSlot(BuildingChoices& choices, int index, int item, int amount);

// Fills every slot in turn: the last carried item with enough of it wins; in a settlement whose goods
// are free for the player, the last stock entry with enough of it wins over any item. `settlement` is
// null without one; the caller holds the faction registry's lock.
void fillSlotsAutomatically(Manager& manager, int player, BuildingChoices& choices,
                            const std::vector<ResourceSlot>& slots, const Faction* settlement);

// Every slot holds something.
bool slotsFilled(const BuildingChoices& choices, const std::vector<ResourceSlot>& slots);
