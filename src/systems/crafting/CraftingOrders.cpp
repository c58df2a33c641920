/*
 * Places a customer's order with a crafter and tells who can take one. All refusals come before
 * the first write, so a refused order leaves gold, family and workplace as they were. Both
 * registries stay locked from the family lookup to the return. The answer on who takes orders
 * comes from trying the crafter's known recipes against the tools within reach.
 */
#include "systems/crafting/CraftingOrders.h"

#include <limits>
#include <mutex>

#include "components/Crafter.h"
#include "components/Equipment.h"
#include "components/Member.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/WorldLocks.h"
#include "data/manager/Manager.h"
#include "systems/crafting/Recipes.h"

OrderRefusal placeCraftingOrder(Manager& manager, int customer, int crafter, CraftingOrder& order, std::int64_t fee,
                                FactionRegistry& factions, BuildingRegistry& buildings)
{
    if (!manager.has<Member>(crafter) || !manager.has<Crafter>(crafter) || !manager.has<Equipment>(customer))
        return OrderRefusal::NotACrafter;
    const Member member = manager.getComponent<Member>(crafter);
    // An order under no building is never worked off: the goods would sit with the crafter for good.
    if (member.workplace == Member::noneId)
        return OrderRefusal::NoWorkplace;
    Equipment& equipment = manager.getComponent<Equipment>(customer);
    // Held until the function returns: the family found below is used again at the end to receive
    // the fee, and its record must not vanish in between.
    WorldLockSet locks{{factions.lock, LockMode::Exclusive}, {buildings.lock, LockMode::Exclusive}};
    // The fee must reach somebody: without the family's record there is no order.
    const auto family = factions.families.find(member.family);
    if (member.family <= 0 || family == factions.families.end())
        return OrderRefusal::NoFamily;
    // A negative fee is refused as well, since subtracting it would hand gold to the customer. A
    // fee of 0 passes.
    if (fee < 0 || equipment.gold < fee)
        return OrderRefusal::GoldTooLow;
    Crafter& craft = manager.getComponent<Crafter>(crafter);
    const bool upgrading = order.kind == 2;
    order.customer = static_cast<unsigned>(customer);
    order.crafter = static_cast<unsigned>(crafter);
    order.started = false;
    order.done = false;
    const bool idle = craft.plannedItem.empty() && (!upgrading || craft.plannedUpgrade == 0);
    buildings.addOrder(member.workplace, order);
    if (idle) {
        // The workplace's list holds its own record of the order, so the mark has to be set there
        // as well as on the caller's order.
        if (CraftingOrder* stored = buildings.findOrder(member.workplace, order.id))
            stored->started = true;
        order.started = true;
        craft.orderId = order.id;
        craft.ingredients = order.ingredients;
        // Progress left from earlier work would otherwise count toward this order.
        craft.progress = 0.0f;
        if (upgrading) {
            // For an upgrade, `result` already names the item to improve when the order is placed.
            craft.plannedUpgrade = order.result;
        } else {
            craft.plannedItem = order.item;
            craft.batchCount = order.quantity;
        }
    }
    equipment.gold -= fee;
    Faction& payee = family->second;
    // Compared by subtraction, because the sum itself could overflow: with 10 left below the
    // maximum and a fee of 25, wealth stops at the maximum. The subtraction cannot overflow, as
    // the fee is at least 0 here.
    payee.wealth = payee.wealth > std::numeric_limits<std::int64_t>::max() - fee ? std::numeric_limits<std::int64_t>::max()
                                                                                 : payee.wealth + fee;
    return OrderRefusal::None;
}

bool canMakeForOrder(Manager& manager, int crafter, const std::string& recipe)
{
    const nlohmann::json& definition = EntityDatabase::instance().getDefinitionJson(recipe);
    // Tests the definition and the tools; that the crafter knows the recipe is up to the caller,
    // and takesOrders passes known ones.
    return definition.is_object() && definition.contains("item") &&
           findMissingToolsWithWorkplace(manager, crafter, definition).empty();
}

bool takesOrders(Manager& manager, int entity)
{
    // Existence and components are tested first, because the Member record is read at the end of
    // this same condition.
    if (entity == 0 || !manager.entities.contains(entity) || !manager.has<Crafter>(entity) ||
        !manager.has<Member>(entity) || manager.getComponent<Member>(entity).workplace == Member::noneId)
        return false;
    // One recipe that can be made is enough, so the search stops at the first.
    for (const std::string& recipe : manager.getComponent<Crafter>(entity).knownRecipes)
        if (canMakeForOrder(manager, entity, recipe))
            return true;
    return false;
}
