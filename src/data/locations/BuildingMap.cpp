/*
 * Converts building maps between their in-memory levels and the one-line text form, and tests
 * whether a point lies in a map's rectangle. Writing goes level by level through cellsText, which
 * walks the used rectangle and asks cellAt for each cell. Reading splits the line into fields,
 * checks the numbers with readNumber and readBounded, and lets readLevel build each grid. Grids
 * are indexed by column first, then by row.
 */
#include "data/locations/BuildingMap.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "Kelvane/util/TextUtils.h"

namespace {

// Indexes 0 to 9 hold the three texts, two sizes, four rectangle numbers and the level count; the
// pairs of z and cells start here.
constexpr std::size_t firstLevelField = 10;

// Negative sides count as zero, because a negative int cast to size_t would ask for an enormous
// vector.
BuildingMap::Grid emptyGrid(int columns, int rows)
{
    return BuildingMap::Grid(static_cast<std::size_t>(std::max(columns, 0)),
                             std::vector<BuildingMap::Cell>(static_cast<std::size_t>(std::max(rows, 0))));
}

// The cell at (column, row) of the map's own coordinates; nothing outside the level's grid.
const BuildingMap::Cell* cellAt(const BuildingMap::Grid& grid, long column, long row)
{
    // The sign tests must come before the casts, which would turn -1 into a huge index.
    if (column < 0 || row < 0 || static_cast<std::size_t>(column) >= grid.size())
        return nullptr;
    const auto& cells = grid[static_cast<std::size_t>(column)];
    return static_cast<std::size_t>(row) < cells.size() ? &cells[static_cast<std::size_t>(row)] : nullptr;
}

// Cells outside the grid add no names but keep their separators, so the text has width + 1 columns
// of height + 1 cells whatever the grid's size. With both sides 1 and a lone name "a" in the first
// cell, the result is "a&*&". anyName is raised here but not reset, so the caller sets it to false
// first.
std::string cellsText(const BuildingMap::Grid& grid, const BuildingMapRect& rect, bool& anyName)
{
    std::string text;
    for (long column = rect.x(); column <= long(rect.x()) + rect.width; ++column) {
        if (column != rect.x())
            text += '*';
        for (long row = rect.y(); row <= long(rect.y()) + rect.height; ++row) {
            if (row != rect.y())
                text += '&';
            if (const BuildingMap::Cell* cell = cellAt(grid, column, row)) {
                anyName = anyName || !cell->empty();
                text += Kelvane::joinStrings(*cell, ",");
            }
        }
    }
    return text;
}

// from_chars stops at the first character that is no digit, so the comparison with the field's end
// is what refuses "12a"; a value too large for int comes back as an error. A leading minus is
// accepted, a plus or a blank is not. The caller must make sure the index exists.
int readNumber(const std::vector<std::string_view>& fields, std::size_t index, const char* what)
{
    const std::string_view field = fields[index];
    int value = 0;
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size() || field.empty())
        throw BuildingMapError(
            fmt::format("field {} ({}) is not a whole number: \"{}\"", index, what, field));
    return value;
}

// Both limits are themselves allowed values.
int readBounded(const std::vector<std::string_view>& fields, std::size_t index, const char* what, int min,
                int max)
{
    const int value = readNumber(fields, index, what);
    if (value < min || value > max)
        throw BuildingMapError(
            fmt::format("field {} ({}) is {}, outside {} to {}", index, what, value, min, max));
    return value;
}

// A level text must hold exactly the cells of the rectangle, and is checked whole before anything is
// allocated, so what a file makes us allocate never exceeds what it carries.
BuildingMap::Grid readLevel(std::string_view text, int columns, int rows, int z)
{
    const auto columnTexts = Kelvane::splitStringViews(text, '*');
    if (columnTexts.size() != static_cast<std::size_t>(columns))
        throw BuildingMapError(
            fmt::format("level {} has {} columns, the rectangle needs {}", z, columnTexts.size(), columns));
    std::vector<std::vector<std::string_view>> cellTexts;
    cellTexts.reserve(columnTexts.size());
    for (std::size_t column = 0; column < columnTexts.size(); ++column) {
        cellTexts.push_back(Kelvane::splitStringViews(columnTexts[column], '&'));
        if (cellTexts.back().size() != static_cast<std::size_t>(rows))
            throw BuildingMapError(fmt::format("level {} column {} has {} cells, the rectangle needs {}", z,
                                               column, cellTexts.back().size(), rows));
    }
    BuildingMap::Grid grid = emptyGrid(columns, rows);
    for (std::size_t column = 0; column < cellTexts.size(); ++column) {
        for (std::size_t row = 0; row < cellTexts[column].size(); ++row) {
            for (std::string_view name : Kelvane::splitStringViews(cellTexts[column][row], ',')) {
                // Skipping empty names keeps an empty cell an empty list, which is how cellsText
                // tells that a level holds nothing.
                if (!name.empty())
                    grid[column][row].emplace_back(name);
            }
        }
    }
    return grid;
}

} // namespace

// For (2, 3, 4, 5) the corners are (2, 8), (6, 8), (2, 3) and (6, 3). x() and y() read the third
// one, so the order matters.
BuildingMapRect::BuildingMapRect(int x, int y, int w, int h)
    : corners{{x, y + h}, {x + w, y + h}, {x, y}, {x + w, y}}, width(w), height(h)
{
}

// Takes the extremes of all four corners instead of trusting x() and y(), which need not be the
// smallest after a turn. A default rectangle contains just (0, 0).
bool BuildingMapRect::contains(int x, int y) const
{
    int left = corners[0].x, right = left, bottom = corners[0].y, top = bottom;
    for (const glm::ivec2& corner : corners) {
        left = std::min(left, corner.x), right = std::max(right, corner.x);
        bottom = std::min(bottom, corner.y), top = std::max(top, corner.y);
    }
    return x >= left && x <= right && y >= bottom && y <= top;
}

BuildingMap::BuildingMap(int width, int height) : width(width), height(height)
{
    levels.emplace(0, emptyGrid(width, height));
}

void BuildingMap::addLayer(int z)
{
    if (!levels.count(z))
        levels.emplace(z, emptyGrid(width, height));
}

// Levels without a name inside the used rectangle are left out, level 0 included, so the count is
// known only after the loop. A map with nothing placed ends in a count of 0 followed directly by
// the two flags.
std::string BuildingMap::serialize() const
{
    std::string written;
    int count = 0;
    for (const auto& [z, grid] : levels) {
        bool anyName = false;
        std::string cells = cellsText(grid, used, anyName);
        if (!anyName)
            continue;
        // Each level brings its own leading bar, which is why the final format puts no separator
        // between the count and this text.
        written += fmt::format("|{}|{}", z, cells);
        ++count;
    }
    return fmt::format("{}|{}|{}|{}|{}|{}|{}|{}|{}|{}{}|{}|{}", key, name, third, width, height, used.x(),
                       used.y(), used.width, used.height, count, written, outsideArea ? 1 : 0,
                       atMapEdge ? 1 : 0);
}

// Everything that can raise a BuildingMapError runs on locals, and the members are assigned
// afterwards. The file name and the cost tables are not touched.
void BuildingMap::parse(std::string_view text)
{
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    const auto fields = Kelvane::splitStringViews(text, '|');
    if (fields.size() < firstLevelField)
        throw BuildingMapError(
            fmt::format("expected at least {} fields, found {}", firstLevelField, fields.size()));

    const int newWidth = readBounded(fields, 3, "width", 0, maxSide);
    const int newHeight = readBounded(fields, 4, "height", 0, maxSide);
    const int x = readBounded(fields, 5, "x", -maxSide, maxSide);
    const int y = readBounded(fields, 6, "y", -maxSide, maxSide);
    const int w = readBounded(fields, 7, "w", 0, maxSide);
    const int h = readBounded(fields, 8, "h", 0, maxSide);
    // Limits the count to the pairs that fit, so fields[at + 1] below always exists: 14 fields
    // allow 2 levels, and the second one ends at index 13.
    const int levelFields = static_cast<int>((fields.size() - firstLevelField) / 2);
    const int count = readBounded(fields, 9, "level count", 0, levelFields);

    std::map<int, Grid> newLevels;
    for (int i = 0; i < count; ++i) {
        const std::size_t at = firstLevelField + 2 * static_cast<std::size_t>(i);
        const int z = readNumber(fields, at, "level");
        // When a z occurs twice, the later level replaces the earlier one.
        newLevels[z] = readLevel(fields[at + 1], w + 1, h + 1, z);
    }
    const std::size_t flags = firstLevelField + 2 * static_cast<std::size_t>(count);

    key = fields[0];
    name = fields[1];
    third = fields[2];
    width = newWidth;
    height = newHeight;
    used = BuildingMapRect(x, y, w, h);
    levels = std::move(newLevels);
    // A flag that is absent, or is anything but "1", reads as false, so lines ending after the
    // levels still load.
    outsideArea = fields.size() > flags && fields[flags] == "1";
    atMapEdge = fields.size() > flags + 1 && fields[flags + 1] == "1";
}
