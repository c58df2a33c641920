#pragma once
// A picture uploaded to the graphics driver, held by value; the texture cache owns the driver's texture.

#include "Kelvane/render/Rect.h"

#include <cstdint>

namespace Kelvane {

// Stands for "no texture name yet": loading then generates one.
inline constexpr std::uint32_t noTextureName = 1000001;

struct Texture
{
    std::uint32_t id = 0; // 0 in the empty texture, which widgets test for "no picture set"
    int width = 0;
    int height = 0;
    // Centre part of a nine-slice picture in texture pixels; width 0 when the picture has none.
    Rect slicing;
};

} // namespace Kelvane
