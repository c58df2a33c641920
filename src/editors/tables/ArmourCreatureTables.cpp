#include "editors/tables/DataTableScreen.h"

void DataTableScreen::buildEnemyGlyphs() {}

void DataTableScreen::drawLevelFilter() {}

void DataTableScreen::drawEnemyTable() {}

void DataTableScreen::drawArmorTable() {}

float DataTableScreen::armorRowExtra(const nlohmann::json&) const
{
    return 0.0f;
}
