/*
 * Checks how a tile sheet derives tile sizes and texture coordinates from its grid, and that it
 * refuses a grid with no columns or rows. The textures are made up from an id and a size, as
 * nothing here draws.
 */
#include <gtest/gtest.h>

#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/log/LogCapture.h"
#include "Kelvane/render/TileSheet.h"
#include "RenderTestSupport.h"

using Kelvane::Rect;
using Kelvane::Texture;
using Kelvane::TileSheet;

namespace {

Texture textureOf(int width, int height)
{
    Texture texture;
    texture.id = 5;
    texture.width = width;
    texture.height = height;
    return texture;
}

} // namespace

TEST(TileSheet, TileSizeIsTheTextureSizeDividedByTheGrid)
{
    // Whole-number division drops the rest: 100 / 3 gives 33 with one pixel over, and 50 / 2 gives
    // 25.
    const TileSheet sheet(textureOf(100, 50), 3, 2, {Rect(1, 1, 2, 2)});
    EXPECT_EQ(sheet.tileWidth, 33);
    EXPECT_EQ(sheet.tileHeight, 25);
    EXPECT_EQ(sheet.texture.id, 5u);
    EXPECT_EQ(sheet.regions.size(), 1u);
}

TEST(TileSheet, RefusesAGridWithoutColumnsOrRows)
{
    TempWorkFolder folder;
    const std::pair<int, int> grids[] = {{0, 4}, {4, 0}, {0, 0}, {-2, 3}, {3, -1}};
    for (auto [columns, rows] : grids) {
        LogCapture log;
        TileSheet sheet;
        EXPECT_FALSE(sheet.init(textureOf(64, 64), columns, rows)) << columns << " x " << rows;
        EXPECT_EQ(sheet.tileWidth, 0);
        EXPECT_EQ(sheet.texture.id, 0u);
        EXPECT_FALSE(sheet.hasTile(0));
        EXPECT_NE(log.text().find("Unable to cut a texture into"), std::string::npos);
    }
}

TEST(TileSheet, TileUvIsTheGridCellCountedFromTheBottomLeft)
{
    const TileSheet sheet(textureOf(256, 128), 16, 8);
    struct Case
    {
        int tile;
        float u, v;
    };
    // With 16 columns, tile 35 is column 35 % 16 = 3 in row 35 / 16 = 2, so it starts at u = 3/16
    // and v = 2/8.
    const Case cases[] = {{0, 0, 0},         {1, 1 / 16.0f, 0},         {15, 15 / 16.0f, 0},
                          {16, 0, 1 / 8.0f}, {35, 3 / 16.0f, 2 / 8.0f}, {127, 15 / 16.0f, 7 / 8.0f}};
    for (const Case& c : cases)
        EXPECT_TRUE(rectNear(sheet.tileUv(c.tile), c.u, c.v, 1 / 16.0f, 1 / 8.0f)) << c.tile;
}
