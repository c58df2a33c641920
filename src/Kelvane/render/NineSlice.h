#pragma once
// The nine pieces of a framed picture: corners keep their size times the scale, edges stretch along
// one axis and the centre along both.

#include "Kelvane/render/Rect.h"

#include <array>

namespace Kelvane {

struct NineSlicePiece
{
    Rect destination;
    Rect uv; // in the picture's texture coordinates, v = 0 at its bottom
};

// Pieces in drawing order: top-left, top-right, bottom-left, bottom-right corners, top, bottom, left
// and right edges, centre. `slicing` is the centre part in picture pixels of a width x height picture.
// Pieces may come out without a positive size; callers skip those.
std::array<NineSlicePiece, 9> nineSlicePieces(const Rect& destination, float width, float height,
                                              const Rect& slicing, float scale);

} // namespace Kelvane
