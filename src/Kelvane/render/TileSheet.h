#pragma once
// A texture cut into a grid of equal tiles; tile n is column n mod columns, row n div columns,
// rows counted from the bottom of the picture. Tile sheets are values; copies share the texture.

#include "Kelvane/render/Rect.h"
#include "Kelvane/render/Texture.h"

#include <vector>

namespace Kelvane {

struct TileSheet
{
    Texture texture;
    int columns = 0;
    int rows = 0;
    int tileWidth = 0; // 0 is how widgets tell that no sheet is set
    int tileHeight = 0;
    // Per-tile nine-slice rectangles in tile pixels; tile n uses element n when its width is above 0.
    std::vector<Rect> regions;

    TileSheet() = default;
    // As init; a refused grid leaves the default sheet.
    TileSheet(const Texture& texture, int columns, int rows, const std::vector<Rect>& regions = {});

    // Fills the sheet. A grid without a column or a row cannot give a tile size: it is logged and
    // refused (false), and the sheet is left as it was.
    bool init(const Texture& texture, int columns, int rows, const std::vector<Rect>& regions = {});

    // Whether tile n can be drawn: a grid of at least one column and row and n not negative.
    bool hasTile(int n) const { return columns >= 1 && rows >= 1 && n >= 0; }
    // Texture coordinates of tile n's grid cell, v = 0 at the bottom of the picture.
    Rect tileUv(int n) const;
};

} // namespace Kelvane
