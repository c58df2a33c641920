// The crafting orders placed with workplace buildings.

#include "data/history/BuildingRegistry.h"

// The counter rises before use, so the first order gets id 1 and 0 stays free as the "none" answer
// of findOrderId. The id goes into the caller's order before the copy is stored, so both carry the
// same number; later changes to the caller's object do not reach the list.
int BuildingRegistry::addOrder(unsigned workplace, CraftingOrder& order)
{
    lock.assertExclusive();
    order.id = ++lastOrderId;
    orders[workplace].push_back(order);
    return order.id;
}

// The pointer leads into the workplace's vector: a later addOrder for the same workplace may move
// the elements, and removeBuilding destroys them, so finish with it before either call.
CraftingOrder* BuildingRegistry::findOrder(unsigned workplace, int orderId)
{
    lock.assertExclusive();
    const auto list = orders.find(workplace);
    if (list == orders.end())
        return nullptr;
    for (CraftingOrder& order : list->second)
        if (order.id == orderId)
            return &order;
    return nullptr;
}

int BuildingRegistry::findOrderId(unsigned workplace, unsigned crafter) const
{
    lock.assertHeld();
    const auto list = orders.find(workplace);
    if (list == orders.end() || list->second.empty())
        return 0;
    if (crafter == 0)
        return list->second.front().id;
    for (const CraftingOrder& order : list->second)
        if (order.crafter == crafter && !order.done)
            return order.id;
    return 0;
}

int BuildingRegistry::countOrders(unsigned workplace, unsigned crafter) const
{
    lock.assertHeld();
    return countOrdersForWaitingHolder(workplace, crafter);
}

int BuildingRegistry::countOrdersForWaitingHolder(unsigned workplace, unsigned crafter) const
{
    const auto list = orders.find(workplace);
    if (list == orders.end())
        return 0;
    if (crafter == 0)
        return static_cast<int>(list->second.size());
    int count = 0;
    for (const CraftingOrder& order : list->second)
        count += order.crafter == crafter ? 1 : 0;
    return count;
}

std::vector<CraftingOrder> BuildingRegistry::getPlayerOrders(unsigned player) const
{
    lock.assertHeld();
    std::vector<CraftingOrder> found;
    for (const auto& [workplace, list] : orders) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].customer != player)
                continue;
            // The index is the place in the workplace's own list, not in the result: a player's
            // orders at places 0 and 2 come back with 0 and 2.
            found.push_back(list[i]);
            found.back().listIndex = static_cast<int>(i);
        }
    }
    return found;
}
