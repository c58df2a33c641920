// The resource table (and the valuables table, the same drawing over other rows) and the food table:
// a row's figures, then small pictures of what is made with it and, for resources, of what yields it.

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "data/entities/EntityDatabase.h"
#include "editors/tables/DataTableScreen.h"
#include "editors/tables/TableColumns.h"
#include "editors/tables/TableValues.h"
#include "ui/items/ItemSlots.h"
#include "ui/tooltips/DefinitionTooltip.h"

namespace {

// "id. name", the name cell of these tables.
std::string idAndName(const nlohmann::json& definition)
{
    return tableText(definition, "id") + ". " + tableText(definition, "name");
}

// The shortest text that reads back as the same single-precision number: 2 for 2.0, 0.5 for 0.5.
std::string shortNumber(const nlohmann::json& definition, const char* key)
{
    return fmt::format("{}", tableFloat(definition, key));
}

// Places a run of pictures from `x` along a line whose bottom is `lineBottom`, `step` apart; a
// picture whose right edge would pass `limit` starts a new line one picture lower at `x`. Returns how
// far below the starting line the run ended.
template <class Visit>
float placePictures(const nlohmann::json& definitions, float x, float step, float limit, float side,
                    float lineBottom, Visit&& visit)
{
    float dropped = 0.0f;
    int j = 0;
    for (const nlohmann::json& definition : definitions) {
        if (j > 0 && x + static_cast<float>(j) * step + side > limit) {
            dropped += side;
            j = 0;
        }
        visit(definition, Kelvane::Rect(x + static_cast<float>(j) * step, lineBottom - dropped, side, side));
        ++j;
    }
    return dropped;
}

} // namespace

void DataTableScreen::addUsedBy()
{
    const EntityDatabase& database = EntityDatabase::instance();
    usedBy.assign(rows.size(), nlohmann::json::array());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const nlohmann::json& row = rows[i];
        nlohmann::json& items = usedBy[i];
        for (nlohmann::json& recipe : database.recipesUsing(tableText(row, "id")))
            items.push_back(std::move(recipe));
        const nlohmann::json* products = tableMember(tableObject(row, "producer"), "products");
        if (!products || !products->is_object())
            continue;
        for (const auto& [action, list] : products->items()) {
            if (!list.is_array())
                continue;
            for (const nlohmann::json& product : list)
                items.push_back(database.getDefinitionJson(tableText(product, "id")));
        }
    }
}

void DataTableScreen::drawResourceTypeFilter()
{
    drawFilterCaption("Resource Type", resourceTypeBox.bounds, 45.0f);
    resourceTypeBox.draw(*renderer, 10.0f, 1.0f, Kelvane::WHITE, Kelvane::Rect());
}

namespace {

struct PictureTable
{
    const TableColumn* columns;
    std::size_t columnCount;
    // The columns of text; the pictures' columns follow them.
    std::size_t figureCount;
    // "Used By Items" ends its lines at this x; -1 for the window's right edge less 3 s.
    float usedByLimit;
    bool producers;
};

const TableColumn kResourceColumns[] = {
    {"Name", 0, 0, 1},          {"Value", 1, 127, 127},       {"Weight", 1, 160, 160},
    {"Used By Items", 0, 193, 193}, {"Producers", 0, 300, 300},
};
const TableColumn kFoodColumns[] = {
    {"Name", 0, 0, 1},      {"Value", 1, 97, 97}, {"Weight", 1, 130, 130},
    {"Food", 1, 160, 160}, {"Used By Items", 0, 193, 193},
};
const PictureTable kResourceTable{kResourceColumns, std::size(kResourceColumns), 3, 290.0f, true};
const PictureTable kFoodTable{kFoodColumns, std::size(kFoodColumns), 4, -1.0f, false};

const PictureTable& pictureTableOf(int table)
{
    return table == FoodTable ? kFoodTable : kResourceTable;
}

// The figures of a row, one per text column, in column order.
std::vector<std::string> rowFigures(const nlohmann::json& row, bool food)
{
    std::vector<std::string> figures{idAndName(row), std::to_string(tableInt(row, "value")),
                                     shortNumber(row, "weight")};
    if (food)
        figures.push_back(std::to_string(tableInt(tableObject(row, "food"), "nutrition")));
    return figures;
}

// The row's pictures: "Used By Items" from `usedBy`, then (resources) its producers on from the line
// where those ended. `visit` sees each definition with its square; returns the row's extra height.
template <class Visit>
float layOutPictures(const DataTableScreen& screen, const PictureTable& table, const nlohmann::json& row,
                     const nlohmann::json& usedBy, float bottom, Visit&& visit)
{
    const float s = screen.uiScale;
    const float c = screen.pictureSize();
    const float x0 = std::floor(27.0f * s);
    const float step = std::floor(12.0f * s);
    const float edge = std::floor(screen.window.x - 3.0f * s);
    // A column pushed right by the texts before it keeps its width, up to the window's edge.
    const auto place = [&](std::size_t k) {
        const std::vector<glm::vec2>& places = screen.pictureColumnPlaces;
        return k < places.size() ? places[k].y : std::floor(table.columns[k].cellK * s);
    };
    const std::size_t usedByColumn = table.figureCount;
    const float usedByShift = place(usedByColumn) - std::floor(table.columns[usedByColumn].cellK * s);
    const float limit = table.usedByLimit < 0.0f ? edge : std::min(edge, table.usedByLimit * s + usedByShift);
    float extra = placePictures(usedBy, x0 + place(usedByColumn), step, limit, c, bottom, visit);
    if (table.producers) {
        const std::size_t producersColumn = usedByColumn + 1;
        const float shift = place(producersColumn) - std::floor(table.columns[producersColumn].cellK * s);
        const nlohmann::json* producers = tableMember(row, "producers");
        if (producers && producers->is_array())
            extra += placePictures(*producers, x0 + place(producersColumn), step, std::min(edge, 490.0f * s + shift), c,
                                   bottom - extra, visit);
    }
    return extra;
}

} // namespace

// Both picture tables: the resource and valuables rows or the food rows.
static void drawPictureTable(DataTableScreen& screen, const PictureTable& table)
{
    const float s = screen.uiScale;
    const float x0 = std::floor(27.0f * s);
    const float yh = screen.headerY();
    const float c = screen.pictureSize();
    const float pitch = 2.0f * s + c;
    const float width = std::floor(screen.window.x - 33.0f * s);
    const bool food = !table.producers;
    const std::vector<glm::vec2>& places = screen.pictureColumnPlaces;
    if (places.size() != table.columnCount)
        screen.placePictureColumns();
    drawTableHeaders(screen, table.columns, places, x0, yh);

    const DataTableScreen::VisibleRows shown = screen.visibleRows(yh, pitch, std::floor(pitch));
    for (std::size_t i = shown.first; i < shown.end; ++i) {
        const nlohmann::json& row = screen.rows[i];
        const float bottom = std::floor(yh - static_cast<float>(i + 1) * pitch - screen.extraAbove(i));
        const Kelvane::Rect rect(x0, bottom, width, std::floor(pitch));
        screen.drawRowPicture(row, Kelvane::Rect(std::floor(15.0f * s), bottom, c, c));
        const std::vector<std::string> figures = rowFigures(row, food);
        for (std::size_t k = 0; k < figures.size(); ++k)
            screen.drawCell(figures[k], glm::vec2(x0 + places[k].y, bottom + std::floor(s)),
                            table.columns[k].alignment);

        static const nlohmann::json none = nlohmann::json::array();
        const nlohmann::json& usedBy = i < screen.usedBy.size() ? screen.usedBy[i] : none;
        bool pictureHovered = false;
        layOutPictures(screen, table, row, usedBy, bottom, [&](const nlohmann::json& item, const Kelvane::Rect& square) {
            drawItemImage(item, *screen.renderer, square, 5.0f, Kelvane::WHITE);
            if (square.contains(screen.pointer)) {
                pictureHovered = true;
                drawDefinitionTooltip(item, square, *screen.renderer, {});
            }
        });
        if (!pictureHovered && rect.contains(screen.pointer))
            drawDefinitionTooltip(row, Kelvane::Rect(x0, bottom, std::floor(width / 2.0f), std::floor(pitch)),
                                  *screen.renderer, {});
        if (screen.paintRow(i, rect) == DataTableScreen::RowState::Opened)
            break;
    }
    const float n = static_cast<float>(screen.rows.size());
    screen.setScrollRange(std::max(0.0f, std::floor(pitch * n + screen.extraAbove(screen.rows.size()) - 0.8f * screen.window.y)));
}

void DataTableScreen::placePictureColumns()
{
    const PictureTable& table = pictureTableOf(currentTable);
    const bool food = !table.producers;
    const std::vector<float> widest =
        widestColumnTexts(*this, table.columns, table.columnCount, rows, [&](const nlohmann::json& row, int k) {
            const std::vector<std::string> figures = rowFigures(row, food);
            const auto at = static_cast<std::size_t>(k);
            return at < figures.size()
                       ? renderer->measureText(Kelvane::TextLabel(figures[at], kTableCellColour, 0)).x
                       : 0.0f;
        });
    pictureColumnPlaces = tableColumnPlaces(table.columns, table.columnCount, widest, uiScale, true);
}

void DataTableScreen::drawResourceTable()
{
    drawPictureTable(*this, kResourceTable);
}

void DataTableScreen::drawFoodTable()
{
    drawPictureTable(*this, kFoodTable);
}

float DataTableScreen::resourceRowExtra(std::size_t index) const
{
    if (index >= rows.size() || index >= usedBy.size())
        return 0.0f;
    return layOutPictures(*this, kResourceTable, rows[index], usedBy[index], 0.0f,
                          [](const nlohmann::json&, const Kelvane::Rect&) {});
}

float DataTableScreen::foodRowExtra(std::size_t index) const
{
    if (index >= rows.size() || index >= usedBy.size())
        return 0.0f;
    return layOutPictures(*this, kFoodTable, rows[index], usedBy[index], 0.0f,
                          [](const nlohmann::json&, const Kelvane::Rect&) {});
}
