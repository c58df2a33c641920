#include "data/history/BuildingRegistry.h"

BuildingRegistry& BuildingRegistry::instance()
{
    static BuildingRegistry registry;
    return registry;
}

void BuildingRegistry::rebuildKindLists()
{
    foodList.clear();
    wealthList.clear();
    militaryList.clear();
    for (const auto& [id, definition] : definitions) {
        if (definition.kinds.count(static_cast<int>(BuildingKind::Food)))
            foodList.push_back(id);
        if (definition.kinds.count(static_cast<int>(BuildingKind::Wealth)))
            wealthList.push_back(id);
        if (definition.kinds.count(static_cast<int>(BuildingKind::Military)))
            militaryList.push_back(id);
    }
}
