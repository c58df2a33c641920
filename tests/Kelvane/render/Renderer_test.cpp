/*
 * Checks which quads the renderer queues for its draw calls and what a finished pass hands to the
 * graphics backend, which here only records. The fixture opens a pass before each case; draw calls
 * add quads, and most checks read them back while the pass is open. Calling begin again empties
 * the queue, so the table-driven cases can count each row on its own. Batches are looked at after
 * end.
 */
#include <gtest/gtest.h>

#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/render/Renderer.h"
#include "RenderTestSupport.h"

using Kelvane::Color;
using Kelvane::QueuedQuad;
using Kelvane::Rect;
using Kelvane::Renderer;
using Kelvane::Texture;
using Kelvane::TileSheet;
using Kelvane::WHITE;

namespace {

// Mask expected on quads whose draw call names none; the fixture sets it on the sprite batch.
constexpr std::uint32_t defaultMask = 77;

// Uploads nothing. With the default slicing the texture is drawn as one quad, with a slicing
// rectangle of positive size as a nine-slice.
Texture textureOf(std::uint32_t id, int width, int height, Rect slicing = Rect())
{
    Texture texture;
    texture.id = id;
    texture.width = width;
    texture.height = height;
    texture.slicing = slicing;
    return texture;
}

class RendererTest : public RecordingGpuTest
{
  protected:
    // The base class has already put the recording backend in place. initSpriteBatch must come
    // before the mask is set, as spriteBatch is reached through a pointer. The pass opened here is
    // the first entry in gpu.passes.
    RendererTest()
    {
        renderer.initShaders();
        renderer.initSpriteBatch();
        renderer.spriteBatch->defaultMask = defaultMask;
        renderer.begin(glm::mat4(1.0f), Rect(0, 0, 800, 600));
    }

    std::vector<QueuedQuad> quads() const { return renderer.queuedQuads(); }

    Renderer renderer;
};

// Where a quad goes and which part of the picture it shows, in fractions from the bottom-left. In
// the table below the left border is 5 of 40 pixels, so 0.125 in uv and 10 wide at scale 2; the
// right one is 40 - 5 - 20 = 15 pixels, so 0.375 and 30. The centre takes the rest: 100 - 10 - 30
// = 60 by 80 - 20 - 10 = 50.
struct Piece
{
    Rect destination, uv;
};

// A 40 x 30 picture whose centre part is (5, 10, 20, 15), drawn at scale 2 into (100, 200, 100, 80).
const Piece framePieces[9] = {
    {Rect(100, 270, 10, 10), Rect(0, 5 / 6.0f, 0.125f, 1 / 6.0f)},      // top-left
    {Rect(170, 270, 30, 10), Rect(0.625f, 5 / 6.0f, 0.375f, 1 / 6.0f)}, // top-right
    {Rect(100, 200, 10, 20), Rect(0, 0, 0.125f, 1 / 3.0f)},             // bottom-left
    {Rect(170, 200, 30, 20), Rect(0.625f, 0, 0.375f, 1 / 3.0f)},        // bottom-right
    {Rect(110, 270, 60, 10), Rect(0.125f, 5 / 6.0f, 0.5f, 1 / 6.0f)},   // top edge
    {Rect(110, 200, 60, 20), Rect(0.125f, 0, 0.5f, 1 / 3.0f)},          // bottom edge
    {Rect(100, 220, 10, 50), Rect(0, 1 / 3.0f, 0.125f, 0.5f)},          // left edge
    {Rect(170, 220, 30, 50), Rect(0.625f, 1 / 3.0f, 0.375f, 0.5f)},     // right edge
    {Rect(110, 220, 60, 50), Rect(0.125f, 1 / 3.0f, 0.5f, 0.5f)},       // centre
};

testing::AssertionResult pieceIs(const QueuedQuad& quad, const Piece& piece)
{
    const Rect& d = piece.destination;
    const Rect& uv = piece.uv;
    if (auto result = rectNear(quad.destination, d.x(), d.y(), d.width, d.height); !result)
        return result << " (destination)";
    if (auto result = rectNear(quad.uv, uv.x(), uv.y(), uv.width, uv.height); !result)
        return result << " (uv)";
    return testing::AssertionSuccess();
}

} // namespace

TEST_F(RendererTest, PassesGoThroughTheBackendWithOneProgramAndOneBatch)
{
    const glm::mat4 matrix(2.0f);
    renderer.drawTexture(Rect(0, 0, 10, 10), textureOf(3, 8, 8), 1, WHITE);
    renderer.end();
    renderer.begin(matrix, Rect(10, 20, 300, 200));
    renderer.drawTexture(Rect(0, 0, 10, 10), textureOf(4, 8, 8), 1, WHITE);
    // Recorded apart from the pass: passes[1] still holds the matrix given to begin.
    renderer.loadProjection(glm::mat4(3.0f));
    renderer.end();

    EXPECT_EQ(gpu.programsBuilt, std::vector<std::string>{"data/Shaders/textureShading.vert"});
    EXPECT_EQ(gpu.vertexArraysCreated, 1);
    ASSERT_EQ(gpu.passes.size(), 2u);
    EXPECT_EQ(gpu.passes[1].projection, matrix);
    EXPECT_TRUE(rectNear(gpu.passes[1].viewport, 10, 20, 300, 200));
    EXPECT_EQ(gpu.projectionsLoaded, std::vector<glm::mat4>{glm::mat4(3.0f)});
    EXPECT_EQ(gpu.passesEnded, 2);
    EXPECT_EQ(gpu.drawnBatches,
              (std::vector<Kelvane::RenderBatch>{{0, 6, 3, defaultMask}, {0, 6, 4, defaultMask}}));
}

// A scripted run leaves frames undrawn: their quads are still queued, nothing reaches the driver, and
// the next frame sent is drawn whole.
TEST_F(RendererTest, UnsentPassesQueueButReachNoBackend)
{
    // Closes the fixture's pass first, so the counts taken next include it and any later growth
    // would come from the unsent pass.
    renderer.end();
    const std::size_t passesBefore = gpu.passes.size();
    const int endedBefore = gpu.passesEnded;
    // Set on the class, not on this renderer, so it must be turned on again; the check in between
    // is an EXPECT, which does not leave the test early.
    Renderer::sendPasses(false);
    renderer.begin(glm::mat4(2.0f), Rect(0, 0, 800, 600));
    renderer.drawTexture(Rect(0, 0, 10, 10), textureOf(5, 8, 8), 1, WHITE);
    renderer.loadProjection(glm::mat4(3.0f));
    EXPECT_EQ(quads().size(), 1u);
    renderer.end();
    Renderer::sendPasses(true);
    EXPECT_EQ(gpu.passes.size(), passesBefore);
    EXPECT_EQ(gpu.passesEnded, endedBefore);
    EXPECT_TRUE(gpu.projectionsLoaded.empty());
    EXPECT_EQ(gpu.vertexUploads, 0);
    EXPECT_TRUE(gpu.drawnBatches.empty());

    renderer.begin(glm::mat4(1.0f), Rect(0, 0, 800, 600));
    renderer.drawTexture(Rect(0, 0, 10, 10), textureOf(6, 8, 8), 1, WHITE);
    renderer.end();
    // The quad of texture 5 from the unsent pass is not carried over; only texture 6 is drawn.
    EXPECT_EQ(gpu.drawnBatches, (std::vector<Kelvane::RenderBatch>{{0, 6, 6, defaultMask}}));
}

TEST_F(RendererTest, DrawTextureClipsAndDropsByTheRules)
{
    const Texture plain = textureOf(3, 8, 8);
    struct Case
    {
        const char* name;
        Rect destination;
        Color color;
        Rect clip;
        int queued;
        Rect expectedDestination, expectedUv;
    };
    // Clipping cuts uv in proportion: a clip from x = 50 leaves 50 of 100 units and u from 0.5 to
    // 1. A clip from x = 99.5 leaves 0.5, less than the minimum of 1, so nothing is queued.
    const Case cases[] = {
        {"no clip", Rect(0, 0, 100, 100), WHITE, Rect(), 1, Rect(0, 0, 100, 100), Rect(0, 0, 1, 1)},
        {"clip of width 0 clips nothing", Rect(0, 0, 100, 100), WHITE, Rect(50, 0, 0, 10), 1,
         Rect(0, 0, 100, 100), Rect(0, 0, 1, 1)},
        {"half outside keeps the visible half", Rect(0, 0, 100, 100), WHITE, Rect(50, 0, 100, 100), 1,
         Rect(50, 0, 50, 100), Rect(0.5f, 0, 0.5f, 1)},
        {"under a pixel after clipping", Rect(0, 0, 100, 100), WHITE, Rect(99.5f, 0, 100, 100), 0, {}, {}},
        {"under a pixel unclipped", Rect(0, 0, 0.9f, 100), WHITE, Rect(), 0, {}, {}},
        {"alpha 0", Rect(0, 0, 100, 100), Color(255, 255, 255, 0), Rect(), 0, {}, {}},
    };
    for (const Case& c : cases) {
        renderer.begin(glm::mat4(1.0f), Rect(0, 0, 800, 600));
        renderer.drawTexture(c.destination, plain, 4, c.color, Rect(0, 0, 1, 1), 1, c.clip);
        const auto queued = quads();
        ASSERT_EQ(static_cast<int>(queued.size()), c.queued) << c.name;
        if (c.queued == 0)
            continue;
        EXPECT_TRUE(pieceIs(queued[0], {c.expectedDestination, c.expectedUv})) << c.name;
        EXPECT_EQ(queued[0].texture, 3u);
        EXPECT_EQ(queued[0].mask, defaultMask);
        EXPECT_EQ(queued[0].depth, 4.0f);
    }
}

TEST_F(RendererTest, SlicedTexturesDrawAsNineSlicesInOrder)
{
    const Texture frame = textureOf(9, 40, 30, Rect(5, 10, 20, 15));
    // The uv argument has no effect on a sliced texture: the expected pieces cover the whole
    // picture.
    renderer.drawTexture(Rect(100, 200, 100, 80), frame, 2, WHITE, Rect(0.5f, 0.5f, 0.1f, 0.1f), 2.0f);

    const auto queued = quads();
    ASSERT_EQ(queued.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        EXPECT_TRUE(pieceIs(queued[i], framePieces[i])) << "piece " << i + 1;
        EXPECT_EQ(queued[i].texture, 9u);
        EXPECT_EQ(queued[i].mask, defaultMask);
    }
}

TEST_F(RendererTest, NarrowNineSliceQueuesOnlyPiecesWithPositiveSize)
{
    const Texture frame = textureOf(9, 40, 30, Rect(5, 10, 20, 15));
    // Borders are 10 + 30 wide at scale 2: a 30-wide frame has no middle column.
    renderer.drawNineSlice(Rect(100, 200, 30, 80), frame, 2, 2.0f, WHITE);

    const auto queued = quads();
    // The middle column would be 30 - 10 - 30 = -10 wide, so its top, bottom and centre pieces
    // drop out and 6 of 9 remain.
    ASSERT_EQ(queued.size(), 6u);
    // Corners, then the left and right edges; the right column starts where the left one does.
    const float widths[6] = {10, 30, 10, 30, 10, 30};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(queued[i].destination.width, widths[i]) << i;
        EXPECT_EQ(queued[i].destination.x(), 100.0f) << i;
    }
    EXPECT_EQ(queued[4].destination.height, 50.0f);
    // Clipping a frame to its left half drops the right column as well.
    renderer.begin(glm::mat4(1.0f), Rect(0, 0, 800, 600));
    // The right column starts at 170, past the clip's end at 150, so its three pieces go; the
    // middle column is cut to 110 to 150 and stays.
    renderer.drawNineSlice(Rect(100, 200, 100, 80), frame, 2, 2.0f, WHITE, Rect(0, 0, 150, 1000));
    EXPECT_EQ(quads().size(), 6u);
}

TEST_F(RendererTest, TilesTakeTheirGridCellOrTheirSlicedRegion)
{
    // Only tile 3 has a region with a width. A cell is 40 x 30 pixels, so that region gives the
    // same borders as framePieces, with uv halved and moved into the cell.
    TileSheet sheet(textureOf(6, 80, 60), 2, 2, {Rect(), Rect(), Rect(), Rect(5, 10, 20, 15)});
    struct Case
    {
        int tile;
        std::size_t quads;
        Rect uv; // of the first quad
    };
    // Column and row are the remainder and quotient by 2: tile 5 is column 1, row 2, so v = 2 *
    // 0.5 = 1. The first piece of tile 3 is its top-left corner, so v = 0.5 + 5/6 * 0.5.
    const Case cases[] = {
        {0, 1, Rect(0, 0, 0.5f, 0.5f)}, // zero-width region: the grid
        {1, 1, Rect(0.5f, 0, 0.5f, 0.5f)},
        {2, 1, Rect(0, 0.5f, 0.5f, 0.5f)},
        {5, 1, Rect(0.5f, 1.0f, 0.5f, 0.5f)}, // beyond the regions: the grid, past the last row
        {3, 9, Rect(0.5f, 0.5f + 5 / 12.0f, 0.0625f, 1 / 12.0f)}, // nine slices inside cell (1, 1)
        {-1, 0, Rect()},
    };
    for (const Case& c : cases) {
        renderer.begin(glm::mat4(1.0f), Rect(0, 0, 800, 600));
        renderer.drawTile(Rect(100, 200, 100, 80), sheet, c.tile, 1, 2.0f, WHITE);
        const auto queued = quads();
        ASSERT_EQ(queued.size(), c.quads) << c.tile;
        if (c.quads > 0) {
            EXPECT_TRUE(rectNear(queued[0].uv, c.uv.x(), c.uv.y(), c.uv.width, c.uv.height)) << c.tile;
            EXPECT_EQ(queued[0].texture, 6u);
        }
    }
    // The centre of tile 3's frame maps (0.125, 1/3, 0.5, 0.5) into the cell.
    renderer.begin(glm::mat4(1.0f), Rect(0, 0, 800, 600));
    renderer.drawTile(Rect(100, 200, 100, 80), sheet, 3, 1, 2.0f, WHITE);
    ASSERT_EQ(quads().size(), 9u);
    EXPECT_TRUE(rectNear(quads()[8].uv, 0.5625f, 0.5f + 1 / 6.0f, 0.25f, 0.25f));
    const Rect& centre = framePieces[8].destination;
    EXPECT_TRUE(rectNear(quads()[8].destination, centre.x(), centre.y(), centre.width, centre.height));
}

TEST_F(RendererTest, SheetsWithoutAGridOrNegativeTilesDrawNothing)
{
    const TileSheet noSheet;
    renderer.drawTile(Rect(0, 0, 10, 10), noSheet, 0, 1, 1, WHITE);
    renderer.drawTileMasked(Rect(0, 0, 10, 10), noSheet, 5, 0, 1, WHITE);
    renderer.drawTileNineSlice(Rect(0, 0, 10, 10), noSheet, 0, 1, 1, WHITE);
    const TileSheet sheet(textureOf(6, 16, 16), 2, 2);
    // Here 5 is the mask and -3 the tile.
    renderer.drawTileMasked(Rect(0, 0, 10, 10), sheet, 5, -3, 1, WHITE);
    EXPECT_TRUE(quads().empty());
}

TEST_F(RendererTest, MaskedTilesUseTheCallersMaskWithoutClipOrMinimum)
{
    const TileSheet sheet(textureOf(6, 64, 64), 4, 4, {Rect(1, 1, 1, 1)});
    // Half a unit wide and fully transparent, this would be dropped by drawTexture; a masked tile
    // is queued all the same, with mask 42 in place of the default.
    renderer.drawTileMasked(Rect(5, 5, 0.5f, 0.5f), sheet, 42, 0, 3, Color(255, 0, 0, 0));
    const auto queued = quads();
    ASSERT_EQ(queued.size(), 1u); // the region of tile 0 is not consulted, alpha 0 still queues
    EXPECT_EQ(queued[0].mask, 42u);
    EXPECT_EQ(queued[0].texture, 6u);
    EXPECT_TRUE(rectNear(queued[0].uv, 0, 0, 0.25f, 0.25f));
    EXPECT_TRUE(rectNear(queued[0].destination, 5, 5, 0.5f, 0.5f));
}

TEST_F(RendererTest, DrawTextureByIdFindsTheCachedTextureOrDrawsTheEmptyOne)
{
    TempWorkFolder folder;
    writeTestFile("icons.png", makePng(3, 3, solidPixels(3, 3, 0, 0, 0)));
    const Texture icons = Kelvane::TextureCache::getTexture("icons.png", Rect(1, 1, 1, 1));

    renderer.drawTextureById(Rect(0, 0, 30, 30), icons.id, 1, WHITE);
    // No cached texture has this id: the fixture emptied the cache and icons.png is the only
    // picture loaded since.
    renderer.drawTextureById(Rect(0, 0, 30, 30), icons.id + 50, 1, WHITE);
    // Alpha 0 adds nothing, so the total is 9 + 1 + 0 = 10.
    renderer.drawTextureById(Rect(0, 0, 30, 30), icons.id, 1, Color(1, 1, 1, 0));

    const auto queued = quads();
    ASSERT_EQ(queued.size(), 10u); // nine slices, then one empty quad
    EXPECT_EQ(queued[0].texture, icons.id);
    EXPECT_EQ(queued[0].texturePath, "icons.png");
    EXPECT_EQ(queued[9].texture, 0u);
    EXPECT_EQ(queued[9].texturePath, "");
}
