/*
 * Checks how height shifts and stacks tiles and glyphs by comparing computed offsets and the quads
 * queued in the renderer, so the expectations are numbers rather than pixels on a screen. The
 * fixture opens a batch over a 200 by 100 view, and leans are measured from its centre, (100, 50).
 * Tests that draw twice call begin again, which empties the queue before the next count. The 3D
 * switch lives in a shared settings object, so the fixture turns it on and puts the old value back
 * afterwards.
 */
#include "core/drawing/TileDrawing.h"

#include <gtest/gtest.h>

#include "Kelvane/render/RenderTestSupport.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"

namespace {

class RaisedDrawing : public RecordingGpuTest
{
  protected:
    RaisedDrawing()
    {
        renderer.initShaders();
        renderer.initSpriteBatch();
        renderer.begin(glm::mat4(1.0f), view);
        // The member initializers have already run here, so saved3d holds the value from before
        // this write.
        settings.graphics3d = true;
        sheet.init(namedTexture(77, 64, 64), 2, 2);
    }
    ~RaisedDrawing() override { settings.graphics3d = saved3d; }

    GlobalSettings& settings = GlobalSettings::instance();
    // Must stay below settings: members initialize in declaration order, and this one reads
    // through that reference.
    const bool saved3d = settings.graphics3d;
    const Kelvane::Rect view{0.0f, 0.0f, 200.0f, 100.0f};
    Kelvane::Renderer renderer;
    Kelvane::TileSheet sheet;
};

} // namespace

TEST_F(RaisedDrawing, HeightLeansAwayFromTheViewCentre)
{
    struct LeanCase
    {
        glm::vec2 point;
        int height;
        glm::ivec2 offset;
    };
    const LeanCase cases[] = {
        {{100.0f, 50.0f}, 5, {0, 0}}, // the centre never leans
        {{200.0f, 50.0f}, 3, {3, 0}}, // the right edge leans a pixel a step
        {{0.0f, 0.0f}, 2, {-2, -2}},  // and the bottom-left corner the other way on both axes
        {{150.0f, 50.0f}, 4, {4, 0}}, // half-way: a pixel a step once the sum reaches 1
        {{200.0f, 50.0f}, 0, {0, 0}},
    };
    for (const LeanCase& lean : cases) {
        const glm::ivec2 offset = heightDrawOffset(lean.height, lean.point, view);
        EXPECT_EQ(offset, lean.offset) << lean.point.x << ", " << lean.point.y << " height " << lean.height;
    }
    // Same point and height as the second case, which gave (3, 0); with the switch off the lean
    // vanishes.
    settings.graphics3d = false;
    EXPECT_EQ(heightDrawOffset(3, {200.0f, 50.0f}, view), glm::ivec2(0, 0));
}

TEST_F(RaisedDrawing, ARaisedRectLeansAtMostItsHeight)
{
    // Centre at x 175 is dx 1.5: clamped to the height 2. Centre at x 65 is dx -0.7: -1 after truncation.
    const Kelvane::Rect right = raisedRect(Kelvane::Rect(165, 45, 20, 10), view, 2);
    EXPECT_TRUE(rectNear(right, 167, 45, 20, 10));
    const Kelvane::Rect left = raisedRect(Kelvane::Rect(55, 45, 20, 10), view, 2);
    EXPECT_TRUE(rectNear(left, 54, 45, 20, 10));
}

TEST_F(RaisedDrawing, ARaisedTileDrawsItsSidesThenItsTopAboveThem)
{
    Kelvane::Rect tile(170, 35, 30, 30);
    glm::ivec2 offset{0, 0};
    const Kelvane::Color color(100, 3, 200, 255);
    // The call changes both tile and offset: three steps of one pixel take x from 170 to 173,
    // while y stays because the tile's centre is level with the view's.
    const float top = drawRaisedTile(renderer, tile, 3, color, view, 5, 1.0f, offset, {30, 30}, 0);
    const std::vector<Kelvane::QueuedQuad> quads = renderer.queuedQuads();
    // Stops the test on a wrong count, since the indexing below would read past the end of a
    // shorter list.
    ASSERT_EQ(quads.size(), 5u) << "the base side, a side per pixel moved, the top";
    EXPECT_FLOAT_EQ(quads[0].depth, 1.09f);
    EXPECT_EQ(quads[0].color, Kelvane::Color(95, 3, 195, 255)) << "sides are darker, small channels kept";
    EXPECT_FLOAT_EQ(quads[3].depth, 4.09f);
    EXPECT_EQ(quads.back().color, color);
    EXPECT_FLOAT_EQ(quads.back().depth, top);
    EXPECT_FLOAT_EQ(top, 1.0f + 0.95f + 3.0f);
    EXPECT_EQ(offset, glm::ivec2(3, 0));
    EXPECT_FLOAT_EQ(tile.x(), 173.0f) << "the destination is left where the steps took it";

    // A tile under 24 pixels has no height to show.
    renderer.begin(glm::mat4(1.0f), view);
    Kelvane::Rect small(170, 45, 16, 16);
    glm::ivec2 none{0, 0};
    EXPECT_FLOAT_EQ(drawRaisedTile(renderer, small, 3, color, view, 5, 1.0f, none, {16, 16}, 0), 1.95f);
    EXPECT_EQ(renderer.queuedQuads().size(), 1u);
}

TEST_F(RaisedDrawing, AGlyphIsOneCellFlatOrAColumnWhenRaised)
{
    const Kelvane::Color color(200, 100, 5, 255);
    drawGlyphTile(renderer, Kelvane::Rect(10, 10, 32, 32), 0, color, {0.5f, 0.0f}, sheet, 3, 8.6f, 0);
    std::vector<Kelvane::QueuedQuad> quads = renderer.queuedQuads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].color, color);
    EXPECT_EQ(quads[0].texture, 77u);
    EXPECT_TRUE(rectNear(quads[0].uv, 0.5f, 0.5f, 0.5f, 0.5f)) << "cell 3 of a 2 x 2 sheet";

    renderer.begin(glm::mat4(1.0f), view);
    const float above =
        drawGlyphTile(renderer, Kelvane::Rect(10, 10, 32, 32), 3, color, {1.0f, 0.0f}, sheet, 3, 8.6f, 0);
    quads = renderer.queuedQuads();
    // Three moves leave two copies behind the glyph, so x ends at 10 + 3 = 13 while the depth
    // rises by only 2. Red and green lose 10; blue, at 5, is too small for that and is kept.
    ASSERT_EQ(quads.size(), 3u) << "a copy for each pixel moved before the last, then the glyph";
    EXPECT_EQ(quads.back().color, Kelvane::Color(190, 90, 5, 255));
    EXPECT_TRUE(rectNear(quads.back().destination, 13, 10, 32, 32));
    EXPECT_FLOAT_EQ(above, 8.6f + 0.95f + 2.0f);
}
