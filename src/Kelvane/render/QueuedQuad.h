#pragma once
// A readable view of a queued quad, so that screens and widgets can be checked by what they queued.

#include "Kelvane/render/Color.h"
#include "Kelvane/render/Rect.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kelvane {

class SpriteBatch;
struct Glyph;

struct QueuedQuad
{
    std::uint32_t texture = 0;
    std::string texturePath; // where the texture cache loaded it from; "" for other textures
    std::uint32_t mask = 0;
    Rect destination;
    Rect uv;
    float depth = 0.0f;
    Color color;
};

// Where a queued glyph lands on the screen.
Rect destinationOf(const Glyph& glyph);

// The batch's quads in the order they were queued.
std::vector<QueuedQuad> queuedQuads(const SpriteBatch& batch);

} // namespace Kelvane
