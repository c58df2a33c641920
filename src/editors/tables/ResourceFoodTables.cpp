#include "editors/tables/DataTableScreen.h"

void DataTableScreen::addUsedBy()
{
    usedBy.assign(rows.size(), nlohmann::json::array());
}

void DataTableScreen::drawResourceTypeFilter() {}

void DataTableScreen::drawResourceTable() {}

void DataTableScreen::drawFoodTable() {}

float DataTableScreen::resourceRowExtra(std::size_t) const
{
    return 0.0f;
}

float DataTableScreen::foodRowExtra(std::size_t) const
{
    return 0.0f;
}
