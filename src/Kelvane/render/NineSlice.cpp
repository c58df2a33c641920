/*
 * Cuts a picture into a three-by-three grid at the edges of its slicing rectangle and pairs the
 * screen area of each cell with its texture area.
 */
#include "Kelvane/render/NineSlice.h"

namespace Kelvane {

std::array<NineSlicePiece, 9> nineSlicePieces(const Rect& d, float width, float height, const Rect& slicing,
                                              float scale)
{
    const float sx = slicing.x(), sy = slicing.y(), sw = slicing.width, sh = slicing.height;
    const float x = d.x(), y = d.y();

    // Borders go from picture pixels to screen pixels: a picture 16 wide, sliced at x 4 with width
    // 8 and drawn at scale 2, gets left = right = 8.
    const float left = sx * scale;
    const float right = (width - (sx + sw)) * scale;
    const float bottom = sy * scale;
    const float top = (height - (sy + sh)) * scale;
    // The middle takes what the borders leave: 100 - 8 - 8 = 84, but 10 - 8 - 8 = -6 in a narrow
    // destination, where the corners overlap.
    const float middleW = d.width - left - right;
    const float middleH = d.height - top - bottom;

    // Texture shares do not depend on the scale: the same picture gives uL 0.25, uM 0.5 and uR
    // 0.25.
    const float uL = sx / width, uR = (width - (sx + sw)) / width, uM = sw / width;
    const float vB = sy / height, vT = (height - (sy + sh)) / height, vM = sh / height;

    return {{
        {Rect(x, y + d.height - top, left, top), Rect(0.0f, 1.0f - vT, uL, vT)},
        {Rect(x + d.width - right, y + d.height - top, right, top), Rect(1.0f - uR, 1.0f - vT, uR, vT)},
        {Rect(x, y, left, bottom), Rect(0.0f, 0.0f, uL, vB)},
        {Rect(x + d.width - right, y, right, bottom), Rect(1.0f - uR, 0.0f, uR, vB)},
        {Rect(x + left, y + d.height - top, middleW, top), Rect(uL, 1.0f - vT, uM, vT)},
        {Rect(x + left, y, middleW, bottom), Rect(uL, 0.0f, uM, vB)},
        {Rect(x, y + bottom, left, middleH), Rect(0.0f, vB, uL, vM)},
        {Rect(x + d.width - right, y + bottom, right, middleH), Rect(1.0f - uR, vB, uR, vM)},
        {Rect(x + left, y + bottom, middleW, middleH), Rect(uL, vB, uM, vM)},
    }};
}

} // namespace Kelvane
