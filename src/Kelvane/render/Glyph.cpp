/*
 * Builds a quad's four vertices from the matching corners of its destination and texture
 * rectangles, all in one colour.
 */
#include "Kelvane/render/Glyph.h"

namespace Kelvane {

namespace {

Vertex corner(const Rect& destination, const Rect& textureRect, int index, Color color, float maskU,
              float maskV)
{
    const glm::vec2 position = destination.corners[index];
    const glm::vec2 uv = textureRect.corners[index];
    return Vertex{position.x, position.y, color, uv.x, uv.y, maskU, maskV};
}

} // namespace

// Corners are numbered top left 0, top right 1, bottom left 2, bottom right 3. The mask's v
// coordinate is 1 along the top and 0 along the bottom.
Glyph::Glyph(const Rect& destination, const Rect& textureRect, std::uint32_t texture, std::uint32_t mask,
             float depth, Color color)
    : texture(texture), mask(mask), depth(depth),
      topLeft(corner(destination, textureRect, 0, color, 0.0f, 1.0f)),
      bottomLeft(corner(destination, textureRect, 2, color, 0.0f, 0.0f)),
      topRight(corner(destination, textureRect, 1, color, 1.0f, 1.0f)),
      bottomRight(corner(destination, textureRect, 3, color, 1.0f, 0.0f))
{
}

} // namespace Kelvane
