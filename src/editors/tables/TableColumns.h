#pragma once
// Where a table's columns stand: each at its place in the table's layout or further right, as far as
// the texts of it and of the column before it need.

#include <cmath>
#include <algorithm>
#include <cstddef>
#include <vector>

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

#include "editors/tables/DataTableScreen.h"

struct TableColumn
{
    const char* header;
    // 0 left-aligned at its place, 1 centred on it.
    int alignment;
    // Places in interface units from the rows' left edge: the header's and the cells'.
    float headerK;
    float cellK;
};

// The columns at their places in the layout, each moved right as far as the widest text of its own and
// of the centred column before it needs, later columns keeping their distance: a range "11 - 13" beside
// "8 - 10", and every header whole, at any scale and font. The names' column reaches as far as its
// widest name only when `namesReach`. `widest[k]` is the width of column k's widest text, its header
// included; (header, cell) per column, in pixels.
inline std::vector<glm::vec2> tableColumnPlaces(const TableColumn* columns, std::size_t count,
                                                const std::vector<float>& widest, float s, bool namesReach = false)
{
    const float gap = std::floor(3.0f * s);
    std::vector<glm::vec2> places(count);
    for (std::size_t k = 0; k < count; ++k) {
        const glm::vec2 laid(std::floor(columns[k].headerK * s), std::floor(columns[k].cellK * s));
        float header = laid.x;
        if (k > 0) {
            const glm::vec2& before = places[k - 1];
            header += before.x - std::floor(columns[k - 1].headerK * s);
            float reachBefore = 0.0f;
            if (k > 1 && columns[k - 1].alignment == 1)
                reachBefore = widest[k - 1] / 2.0f;
            else if (k == 1 && namesReach)
                reachBefore = before.y - before.x + widest[0];
            const float reachHere = columns[k].alignment == 1 ? widest[k] / 2.0f : 0.0f;
            header = std::max(header, std::ceil(before.x + reachBefore + gap + reachHere));
        }
        places[k] = {header, header + (laid.y - laid.x)};
    }
    return places;
}

// Each column's header at its place.
inline void drawTableHeaders(DataTableScreen& screen, const TableColumn* columns, const std::vector<glm::vec2>& places, float x0, float y)
{
    for (std::size_t k = 0; k < places.size(); ++k)
        screen.drawCell(columns[k].header, glm::vec2(x0 + places[k].x, y), columns[k].alignment, kTableHeaderColour);
}

// The width of the widest text of each column: its header and, from the row's cells, what `cellWidth` gives.
template <class CellWidth>
std::vector<float> widestColumnTexts(DataTableScreen& screen, const TableColumn* columns, std::size_t count,
                               const nlohmann::json& rows, CellWidth cellWidth)
{
    std::vector<float> widest(count, 0.0f);
    for (std::size_t k = 0; k < count; ++k) {
        widest[k] = screen.renderer->measureText(Kelvane::TextLabel(columns[k].header, kTableHeaderColour, 0)).x;
        for (const nlohmann::json& row : rows)
            widest[k] = std::max(widest[k], cellWidth(row, static_cast<int>(k)));
    }
    return widest;
}
