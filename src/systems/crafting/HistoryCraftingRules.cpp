/*
 * Wraps three crafting and item functions in lambdas and registers them as one HistoryItemRules,
 * so that the history reaches them through that struct; the lambdas capture nothing and get the
 * Manager with each call.
 */
#include "systems/crafting/HistoryCraftingRules.h"

#include <utility>

#include "data/history/HistoryItemRules.h"
#include "systems/crafting/Recipes.h"
#include "systems/items/ItemHelper.h"

void installHistoryItemRules()
{
    HistoryItemRules rules;
    rules.setCraftable = [](Manager& manager, int crafter, Crafter& record, int item) {
        setCraftable(manager, crafter, record, item);
    };
    rules.equipSlotForItem = [](Manager& manager, int item, int itemType, const Equipment& equipment) {
        return ItemHelper::equipSlotForItem(manager, item, itemType, equipment);
    };
    rules.recomputeCarriedWeight = [](Manager& manager, Equipment& equipment) {
        ItemHelper::recomputeCarriedWeight(manager, equipment);
    };
    setHistoryItemRules(std::move(rules));
}
