#include "Kelvane/render/SpriteBatch.h"

#include "Kelvane/io/Files.h"
#include "Kelvane/render/GpuBackend.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <utility>

namespace Kelvane {

namespace {

std::vector<Vertex>& vertexList()
{
    static std::vector<Vertex> vertices;
    return vertices;
}

// Maps a depth to an unsigned key with the same order, so that sorting compares integers and a NaN
// depth cannot break the sort; -0 counts as 0.
std::uint32_t depthKey(float depth)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(depth + 0.0f);
    return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

bool sameBatch(const Glyph& a, const Glyph& b)
{
    return a.texture == b.texture && a.mask == b.mask;
}

} // namespace

const std::vector<Vertex>& SpriteBatch::frameVertices()
{
    return vertexList();
}

void SpriteBatch::init()
{
    gpuBackend().createVertexArray(vertexArray, vertexBuffer);
}

void SpriteBatch::begin()
{
    if (vertexArray == 0 || vertexBuffer == 0)
        fatalError("VAO or VBO was not generated. Did you call SpriteBatch::init() ?");
    built.clear();
    queued.clear();
    ++passes;
}

void SpriteBatch::dropQueued(std::size_t first, std::size_t last)
{
    last = std::min(last, queued.size());
    if (first < last)
        queued.erase(queued.begin() + static_cast<std::ptrdiff_t>(first),
                     queued.begin() + static_cast<std::ptrdiff_t>(last));
}

void SpriteBatch::addQuad(const Rect& destination, const Rect& textureRect, std::uint32_t texture,
                          std::uint32_t mask, float depth, Color color)
{
    queued.emplace_back(destination, textureRect, texture, mask, depth, color);
}

void SpriteBatch::end()
{
    sortByDepth();
    buildBatches();
}

// Each key holds the depth above the queue index. A least-significant-digit radix sort on the depth
// bytes is stable, so equal depths keep their queue order; a pass whose byte is the same for every key
// (the usual case with a handful of layer depths) is skipped.
void SpriteBatch::sortByDepth()
{
    sortKeys.resize(queued.size());
    for (std::size_t i = 0; i < queued.size(); ++i)
        sortKeys[i] = std::uint64_t(depthKey(queued[i].depth)) << 32 | i;
    if (!std::is_sorted(sortKeys.begin(), sortKeys.end())) {
        scratchKeys.resize(sortKeys.size());
        for (int shift = 32; shift < 64; shift += 8) {
            std::size_t counts[256] = {};
            for (std::uint64_t key : sortKeys)
                ++counts[(key >> shift) & 0xFF];
            if (std::find(std::begin(counts), std::end(counts), sortKeys.size()) != std::end(counts))
                continue;
            std::size_t next = 0;
            for (std::size_t& count : counts)
                next += std::exchange(count, next);
            for (std::uint64_t key : sortKeys)
                scratchKeys[counts[(key >> shift) & 0xFF]++] = key;
            sortKeys.swap(scratchKeys);
        }
    }
    order.resize(sortKeys.size());
    for (std::size_t i = 0; i < sortKeys.size(); ++i)
        order[i] = static_cast<std::uint32_t>(sortKeys[i]);
}

void SpriteBatch::buildBatches()
{
    built.clear();
    if (order.empty())
        return;

    std::vector<Vertex>& vertices = vertexList();
    vertices.resize(order.size() * 6);
    Vertex* out = vertices.data();
    const Glyph* previous = nullptr;
    int position = 0;
    for (std::uint32_t index : order) {
        const Glyph& glyph = queued[index];
        if (previous && sameBatch(glyph, *previous))
            built.back().vertexCount += 6;
        else
            built.push_back(RenderBatch{position, 6, glyph.texture, glyph.mask});
        out[0] = glyph.topLeft;
        out[1] = glyph.bottomLeft;
        out[2] = glyph.bottomRight;
        out[3] = glyph.bottomRight;
        out[4] = glyph.topRight;
        out[5] = glyph.topLeft;
        out += 6;
        position += 6;
        previous = &glyph;
    }
    gpuBackend().uploadVertices(vertexBuffer, vertices);
}

void SpriteBatch::renderBatches()
{
    gpuBackend().drawBatches(vertexArray, built);
}

} // namespace Kelvane
