#pragma once

#include <cstdint>

namespace Kelvane {

// A run of consecutive sorted quads that share texture and mask: one draw call.
struct RenderBatch
{
    int firstVertex = 0;
    int vertexCount = 0;
    std::uint32_t texture = 0;
    std::uint32_t mask = 0;

    bool operator==(const RenderBatch&) const = default;
};

} // namespace Kelvane
