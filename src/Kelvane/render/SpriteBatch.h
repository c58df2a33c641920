#pragma once
// The quads of one drawing pass: queued in any order, drawn in ascending depth, one draw call per run
// of neighbours sharing texture and mask.

#include "Kelvane/render/Color.h"
#include "Kelvane/render/Glyph.h"
#include "Kelvane/render/Rect.h"
#include "Kelvane/render/RenderBatch.h"
#include "Kelvane/render/Vertex.h"

#include <cstdint>
#include <vector>

namespace Kelvane {

class SpriteBatch
{
  public:
    // Mask of the drawing routines that have none of their own; screens set it before drawing.
    std::uint32_t defaultMask = 0;
    std::uint32_t vertexBuffer = 0;
    std::uint32_t vertexArray = 0;

    void init();
    // Ends the program when init has not run; empties the queue and the batches.
    void begin();
    void addQuad(const Rect& destination, const Rect& textureRect, std::uint32_t texture, std::uint32_t mask,
                 float depth, Color color);
    // Sorts the queue by depth (stable), builds the render batches and uploads the vertices.
    void end();
    void renderBatches();

    // Queue order.
    const std::vector<Glyph>& glyphs() const { return queued; }
    // Indexes into glyphs() in drawing order, as the last end() left them.
    const std::vector<std::uint32_t>& glyphOrder() const { return order; }
    const std::vector<RenderBatch>& batches() const { return built; }
    // Counts the passes begun, so a caller can tell whether quads it queued are still in this one.
    std::uint64_t pass() const { return passes; }
    // Takes back quads queued in this pass, [first, last) in queue order, before end().
    void dropQueued(std::size_t first, std::size_t last);
    // The vertices of the last end(), six per quad; one list serves every batch of the process.
    static const std::vector<Vertex>& frameVertices();

  private:
    void sortByDepth();
    void buildBatches();

    std::vector<std::uint64_t> sortKeys;
    std::vector<std::uint64_t> scratchKeys;
    std::vector<std::uint32_t> order;
    std::vector<Glyph> queued;
    std::vector<RenderBatch> built;
    std::uint64_t passes = 0;
};

} // namespace Kelvane
