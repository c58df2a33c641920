/*
 * Cuts a texture into a grid, with tile sizes in whole pixels for layout and tile positions as
 * fractions of the picture for drawing.
 */
#include "Kelvane/render/TileSheet.h"

#include "Kelvane/io/Files.h"

#include <fmt/format.h>

namespace Kelvane {

TileSheet::TileSheet(const Texture& texture, int columns, int rows, const std::vector<Rect>& regions)
{
    init(texture, columns, rows, regions);
}

bool TileSheet::init(const Texture& sheetTexture, int sheetColumns, int sheetRows,
                     const std::vector<Rect>& sheetRegions)
{
    if (sheetColumns < 1 || sheetRows < 1) {
        logError(fmt::format("Unable to cut a texture into {} x {} tiles: a tile sheet needs at least one "
                             "column and one row",
                             sheetColumns, sheetRows));
        return false;
    }
    texture = sheetTexture;
    columns = sheetColumns;
    rows = sheetRows;
    regions = sheetRegions;
    // Whole division: a 100 pixel wide texture in 3 columns gives 33, while tileUv still uses
    // exact thirds.
    tileWidth = texture.width / columns;
    tileHeight = texture.height / rows;
    return true;
}

// With 4 columns and 2 rows, tile 5 is column 1, row 1 and gives (0.25, 0.5, 0.25, 0.5). The
// caller checks hasTile first, as zero columns would divide by zero.
Rect TileSheet::tileUv(int n) const
{
    const int column = n % columns;
    const int row = n / columns;
    const auto cols = static_cast<float>(columns);
    const auto rowCount = static_cast<float>(rows);
    return Rect(static_cast<float>(column) / cols, static_cast<float>(row) / rowCount, 1.0f / cols,
                1.0f / rowCount);
}

} // namespace Kelvane
