#pragma once
// One queued quad of the sprite batch.

#include "Kelvane/render/Color.h"
#include "Kelvane/render/Rect.h"
#include "Kelvane/render/Vertex.h"

#include <cstdint>

namespace Kelvane {

struct Glyph
{
    std::uint32_t texture = 0; // sampled on texture unit 0
    std::uint32_t mask = 0;    // sampled on texture unit 1
    float depth = 0.0f;        // greater depth is drawn on top
    Vertex topLeft, bottomLeft, topRight, bottomRight;

    Glyph() = default;
    // Each vertex takes the matching corner of both rectangles; the mask always spans the whole quad.
    Glyph(const Rect& destination, const Rect& textureRect, std::uint32_t texture, std::uint32_t mask,
          float depth, Color color);
};

} // namespace Kelvane
