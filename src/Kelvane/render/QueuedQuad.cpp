/*
 * Turns the glyphs of a sprite batch back into rectangles with a size, leaving the batch as it
 * was.
 */
#include "Kelvane/render/QueuedQuad.h"

#include "Kelvane/render/SpriteBatch.h"
#include "Kelvane/render/TextureCache.h"

namespace Kelvane {

Rect destinationOf(const Glyph& glyph)
{
    return Rect(glyph.bottomLeft.x, glyph.bottomLeft.y, glyph.topRight.x - glyph.bottomLeft.x,
                glyph.topRight.y - glyph.bottomLeft.y);
}

// The batch keeps its glyphs through end() and clears them in begin(), so a finished pass can
// still be read until the next one starts.
std::vector<QueuedQuad> queuedQuads(const SpriteBatch& batch)
{
    std::vector<QueuedQuad> quads;
    quads.reserve(batch.glyphs().size());
    for (const Glyph& glyph : batch.glyphs()) {
        // Two opposite corners give both rectangles; the colour is read from the bottom-left
        // vertex alone.
        const Vertex& low = glyph.bottomLeft;
        const Vertex& high = glyph.topRight;
        quads.push_back(QueuedQuad{glyph.texture, TextureCache::pathOf(glyph.texture), glyph.mask,
                                   destinationOf(glyph),
                                   Rect(low.u, low.v, high.u - low.u, high.v - low.v), glyph.depth,
                                   low.color});
    }
    return quads;
}

} // namespace Kelvane
