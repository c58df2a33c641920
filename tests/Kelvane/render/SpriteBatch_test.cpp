/*
 * Queues quads into a sprite batch and reads back what reached a recording GPU, to pin down
 * drawing order, merging and vertex layout. The fixture runs init() and begin(), so its cases
 * start inside an open pass: quads go in, end() sorts them, joins them into batches and uploads
 * the vertices, and renderBatches() then issues the draws. A quad's queue position is stored in
 * its x, so the uploaded vertices tell the order by themselves.
 */
#include <algorithm>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/render/SpriteBatch.h"
#include "RenderTestSupport.h"

using Kelvane::Color;
using Kelvane::Rect;
using Kelvane::RenderBatch;
using Kelvane::SpriteBatch;

namespace {

class SpriteBatchTest : public RecordingGpuTest
{
  protected:
    SpriteBatchTest()
    {
        batch.init();
        batch.begin();
    }

    // Quad i sits at x = i so that the drawing order can be read back from the vertices.
    void queue(std::uint32_t texture, std::uint32_t mask, float depth)
    {
        const float x = static_cast<float>(batch.glyphs().size());
        batch.addQuad(Rect(x, 0, 1, 1), Rect(0, 0, 1, 1), texture, mask, depth, Color(255, 255, 255, 255));
    }

    std::vector<float> drawnXs() const
    {
        std::vector<float> xs;
        const auto& vertices = gpu.uploadedVertices;
        // A quad takes six vertices and the first is its top left corner, so every sixth x is a
        // left edge: 10 quads give 60 vertices and 10 values.
        for (std::size_t i = 0; i < vertices.size(); i += 6)
            xs.push_back(vertices[i].x);
        return xs;
    }

    SpriteBatch batch;
};

} // namespace

TEST_F(SpriteBatchTest, EmptyFrameBuildsAndDrawsNothing)
{
    batch.end();
    batch.renderBatches();
    EXPECT_TRUE(batch.batches().empty());
    EXPECT_EQ(gpu.vertexUploads, 0);
    EXPECT_TRUE(gpu.drawnBatches.empty());
}

TEST_F(SpriteBatchTest, DrawsInAscendingDepthKeepingQueueOrderForEqualDepths)
{
    // NaN compares false with every number, so a plain less-than gives it no fixed place; the
    // expected order demands one, with quad 6 last.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float depths[] = {2.0f, 1.0f, 2.0f, 1.0f, 0.0f, -0.0f, nan, 0.0f, -5.0f, 2.0f};
    for (float depth : depths)
        queue(1, 0, depth);
    batch.end();

    // Equal depths (0 and -0 among them) stay in queue order; a NaN depth goes on top of everything.
    const std::vector<float> expected = {8, 4, 5, 7, 1, 3, 0, 2, 9, 6};
    EXPECT_EQ(drawnXs(), expected);
    EXPECT_EQ(batch.glyphOrder(), (std::vector<std::uint32_t>{8, 4, 5, 7, 1, 3, 0, 2, 9, 6}));
}

TEST_F(SpriteBatchTest, OrderMatchesAStableSortForManyDepths)
{
    // The fixed seed repeats the same depths in each run. 44 layers times 8 fractions allow at
    // most 352 different depths for 3000 quads, so many are equal and an unstable sort would show.
    std::mt19937 random(17);
    std::uniform_int_distribution<int> layer(-3, 40);
    std::uniform_int_distribution<int> fraction(0, 7);
    std::vector<float> depths;
    for (int i = 0; i < 3000; ++i) {
        // Layer depths with small widget increments, so keys differ in every byte.
        depths.push_back(static_cast<float>(layer(random)) * 10.0f +
                         static_cast<float>(fraction(random)) * 0.1f);
        queue(1, 0, depths.back());
    }
    batch.end();

    std::vector<std::uint32_t> expected(depths.size());
    std::iota(expected.begin(), expected.end(), 0u);
    std::stable_sort(expected.begin(), expected.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return depths[a] < depths[b]; });
    EXPECT_EQ(batch.glyphOrder(), expected);
}

TEST_F(SpriteBatchTest, MergesOnlyNeighboursSharingTextureAndMask)
{
    struct Quad
    {
        std::uint32_t texture, mask;
        float depth;
    };
    struct Case
    {
        const char* name;
        std::vector<Quad> quads;
        std::vector<RenderBatch> batches;
    };
    // A batch lists first vertex, vertex count, texture and mask: three equal quads become {0, 18,
    // 7, 3}. In A, B, A the two quads of texture 1 stay apart, since joining them would move one
    // past the quad that lies between them in depth.
    const Case cases[] = {
        {"same texture and mask", {{7, 3, 1}, {7, 3, 1}, {7, 3, 2}}, {{0, 18, 7, 3}}},
        {"A, B, A by depth", {{1, 0, 1}, {2, 0, 2}, {1, 0, 3}}, {{0, 6, 1, 0}, {6, 6, 2, 0}, {12, 6, 1, 0}}},
        {"same texture, other mask", {{1, 5, 0}, {1, 6, 0}}, {{0, 6, 1, 5}, {6, 6, 1, 6}}},
        {"sorting joins a run", {{1, 0, 1}, {2, 0, 5}, {1, 0, 1}}, {{0, 12, 1, 0}, {12, 6, 2, 0}}},
    };
    for (const Case& c : cases) {
        batch.begin();
        for (const Quad& quad : c.quads)
            queue(quad.texture, quad.mask, quad.depth);
        batch.end();
        EXPECT_EQ(batch.batches(), c.batches) << c.name;
    }

    // Each begin() dropped the batches of the case before, so only those of the last case are left
    // to draw.
    gpu.drawnBatches.clear();
    batch.renderBatches();
    EXPECT_EQ(gpu.drawnBatches, cases[3].batches);
}

TEST_F(SpriteBatchTest, WritesTwoTrianglesPerQuadWithMaskSpanningIt)
{
    const Color colour(10, 20, 30, 40);
    batch.addQuad(Rect(10, 20, 30, 40), Rect(0.25f, 0.5f, 0.25f, 0.5f), 4, 9, 0, colour);
    batch.end();

    ASSERT_EQ(gpu.uploadedVertices.size(), 6u);
    struct Corner
    {
        float x, y, u, v, maskU, maskV;
    };
    // The rectangle runs from 10 to 40 in x and from 20 to 60 in y, and v grows with y. The mask
    // runs from 0 to 1 whatever part of the texture is shown.
    const Corner topLeft{10, 60, 0.25f, 1.0f, 0, 1}, bottomLeft{10, 20, 0.25f, 0.5f, 0, 0};
    const Corner topRight{40, 60, 0.5f, 1.0f, 1, 1}, bottomRight{40, 20, 0.5f, 0.5f, 1, 0};
    // Both triangles share the diagonal from top left to bottom right and wind counter-clockwise
    // with y pointing up.
    const Corner expected[6] = {topLeft, bottomLeft, bottomRight, bottomRight, topRight, topLeft};
    for (int i = 0; i < 6; ++i) {
        const Kelvane::Vertex& vertex = gpu.uploadedVertices[i];
        EXPECT_EQ(vertex.x, expected[i].x) << i;
        EXPECT_EQ(vertex.y, expected[i].y) << i;
        EXPECT_EQ(vertex.u, expected[i].u) << i;
        EXPECT_EQ(vertex.v, expected[i].v) << i;
        EXPECT_EQ(vertex.maskU, expected[i].maskU) << i;
        EXPECT_EQ(vertex.maskV, expected[i].maskV) << i;
        EXPECT_EQ(vertex.color, colour) << i;
    }
}

TEST_F(SpriteBatchTest, BeginEmptiesTheQueueOfTheLastPass)
{
    queue(1, 0, 0);
    batch.end();
    batch.begin();
    EXPECT_TRUE(batch.glyphs().empty());
    EXPECT_TRUE(batch.batches().empty());
}

TEST(SpriteBatch, BeginBeforeInitEndsTheProgram)
{
    TempWorkFolder folder;
    SpriteBatch batch;
    // EXPECT_EXIT runs the call in a child process and matches the message as a regular
    // expression, hence the escaped brackets and question mark.
    EXPECT_EXIT(batch.begin(), testing::ExitedWithCode(2),
                "VAO or VBO was not generated. Did you call SpriteBatch::init\\(\\) \\?");
}
