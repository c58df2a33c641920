#pragma once
// One corner of a queued quad as the vertex buffer holds it; the vertex array describes this layout.

#include "Kelvane/render/Color.h"

#include <cstddef>

namespace Kelvane {

struct Vertex
{
    float x = 0.0f, y = 0.0f;
    Color color;
    float u = 0.0f, v = 0.0f;
    float maskU = 0.0f, maskV = 0.0f;
};

static_assert(sizeof(Vertex) == 28, "the vertex array declares a 28-byte stride");
static_assert(offsetof(Vertex, color) == 8 && offsetof(Vertex, u) == 12 && offsetof(Vertex, maskU) == 20);

} // namespace Kelvane
