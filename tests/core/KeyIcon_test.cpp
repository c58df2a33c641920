/*
 * Checks which cell of a tile sheet shows a letter key and how that cell is drawn. The fixture
 * swaps the shared registry's sheets for small ones of its own, and the tests read the resulting
 * quads back from the sprite batch.
 */
#include <gtest/gtest.h>

#include "Kelvane/render/RenderTestSupport.h"
#include "Kelvane/render/Renderer.h"
#include "core/KeyIcon.h"
#include "data/assets/AssetRegistry.h"

namespace {

class KeyIcon : public RecordingGpuTest
{
  protected:
    KeyIcon()
    {
        // The registry outlives the test, so its sheets are kept here and put back by the
        // destructor.
        saved = assets.tileSheets;
        assets.tileSheets.clear();
        renderer.initSpriteBatch();
        renderer.spriteBatch->begin();
    }
    ~KeyIcon() override { assets.tileSheets = saved; }

    Kelvane::TileSheet sheetOf(int columns, int rows)
    {
        // One pixel per cell is enough, since the tests look at texture coordinates and not at the
        // picture.
        return Kelvane::TileSheet(
            textureOfPixels(columns, rows,
                            std::vector<Kelvane::Color>(static_cast<std::size_t>(columns * rows))),
            columns, rows);
    }

    AssetRegistry& assets = AssetRegistry::instance();
    std::map<std::int32_t, Kelvane::TileSheet> saved;
    Kelvane::Renderer renderer;
};

TEST_F(KeyIcon, OnlyLowerCaseLettersHaveCells)
{
    const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    // Listed by position in the alphabet: a is cell 13, q is cell 26 and z is cell 0.
    const std::vector<int> cells{13, 4,  2,  15, 28, 16, 17, 18, 33, 19, 20, 21, 6,
                                 5,  34, 35, 26, 29, 14, 30, 32, 3,  27, 1,  31, 0};
    for (std::size_t i = 0; i < letters.size(); ++i)
        EXPECT_EQ(keyIconCell(letters[i]), cells[i]) << letters[i];
    // The backquote and the brace are the ASCII neighbours of a and z, so they catch a range that
    // is off by one. The last two values are no characters at all.
    for (int other : std::vector<int>{'A', 'Q', '1', ' ', '`', '{', -1, 300})
        EXPECT_EQ(keyIconCell(other), -1) << other;
}

struct ShadeCase
{
    bool hovered;
    bool pressed;
    Kelvane::Color color;
};

TEST_F(KeyIcon, DrawsTheKeysCellInItsShade)
{
    assets.tileSheets[29] = sheetOf(8, 5);
    // Sheet 3 comes first in the map, so the texture check below shows that 29 is preferred when
    // present.
    assets.tileSheets[3] = sheetOf(2, 2);
    // Pressed darkens the icon only together with hovered: pressed alone stays at 255, hovered
    // gives 220 and both give 180.
    const std::vector<ShadeCase> shades{{false, false, {255, 255, 255, 255}},
                                        {false, true, {255, 255, 255, 255}},
                                        {true, false, {220, 220, 220, 255}},
                                        {true, true, {180, 180, 180, 255}}};
    for (const ShadeCase& shade : shades) {
        renderer.spriteBatch->begin();
        drawKeyIcon(renderer, Kelvane::Rect(10, 20, 32, 32), 'q', 0.5f, shade.hovered, shade.pressed);
        const std::vector<Kelvane::QueuedQuad> quads = renderer.queuedQuads();
        ASSERT_EQ(quads.size(), 1u);
        // q is cell 26: column 2, row 3 of 8 × 5.
        EXPECT_TRUE(rectNear(quads[0].uv, 2.0f / 8, 3.0f / 5, 1.0f / 8, 1.0f / 5));
        EXPECT_TRUE(rectNear(quads[0].destination, 10, 20, 32, 32));
        EXPECT_EQ(quads[0].texture, assets.tileSheets[29].texture.id);
        EXPECT_EQ(quads[0].color, shade.color);
        EXPECT_EQ(quads[0].depth, 0.5f);
    }
}

TEST_F(KeyIcon, WithoutTheKeySheetTheFirstSheetServesAndNoCellDrawsNothing)
{
    // Without sheet 29 the lowest number serves, so 3 is used although 40 was added before it.
    assets.tileSheets[40] = sheetOf(4, 4);
    assets.tileSheets[3] = sheetOf(6, 6);
    drawKeyIcon(renderer, Kelvane::Rect(0, 0, 16, 16), 'x', 0.0f, false, false);
    std::vector<Kelvane::QueuedQuad> quads = renderer.queuedQuads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].texture, assets.tileSheets[3].texture.id);
    // The letter x is cell 1, which is column 1 of row 0 on the 6 by 6 sheet.
    EXPECT_TRUE(rectNear(quads[0].uv, 1.0f / 6, 0.0f, 1.0f / 6, 1.0f / 6));

    renderer.spriteBatch->begin();
    drawKeyIcon(renderer, Kelvane::Rect(0, 0, 16, 16), 'Q', 0.0f, true, false);
    drawKeyIcon(renderer, Kelvane::Rect(0, 0, 16, 16), '7', 0.0f, true, false);
    EXPECT_TRUE(renderer.queuedQuads().empty());
}

} // namespace
