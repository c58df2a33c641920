#pragma once
// Handing a crafting order to a person's workplace: the customer's fee goes to the crafter's family and
// the order joins the workplace's list, taken at once by a crafter with nothing planned. The family and
// building records are shared with the world's history tasks, so both are written under their locks.

#include <cstdint>
#include <string>

#include "data/history/BuildingInstance.h"

class Manager;
class FactionRegistry;
class BuildingRegistry;

enum class OrderRefusal { None, NotACrafter, NoWorkplace, NoFamily, GoldTooLow };

// `order` is numbered and marked with its customer and crafter. Refused, nothing changes. The caller
// hands the ingredients (and an item to improve) over only once the order is placed.
OrderRefusal placeCraftingOrder(Manager& manager, int customer, int crafter, CraftingOrder& order, std::int64_t fee,
                                FactionRegistry& factions, BuildingRegistry& buildings);

// The crafter knows how to make that item and has every tool it needs, carried or at its workplace.
bool canMakeForOrder(Manager& manager, int crafter, const std::string& recipe);
// A person the player can order from: a crafter who works at a building, under which the orders wait,
// and can make an item it knows there.
bool takesOrders(Manager& manager, int entity);
