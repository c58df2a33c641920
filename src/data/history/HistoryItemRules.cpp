#include "data/history/HistoryItemRules.h"

#include <utility>

namespace {

HistoryItemRules& installedItemRules()
{
    static HistoryItemRules rules = defaultHistoryItemRules();
    return rules;
}

} // namespace

HistoryItemRules defaultHistoryItemRules()
{
    HistoryItemRules rules;
    // Every rule gets a callable, even one without effect, because calling an empty std::function
    // throws.
    rules.setCraftable = [](Manager&, int, Crafter&, int) {};
    rules.equipSlotForItem = [](Manager&, int, int, const Equipment&) { return -1; };
    rules.recomputeCarriedWeight = [](Manager&, Equipment&) {};
    return rules;
}

void setHistoryItemRules(HistoryItemRules rules)
{
    installedItemRules() = std::move(rules);
}

const HistoryItemRules& historyItemRules()
{
    return installedItemRules();
}
