#pragma once

#include "Kelvane/render/Rect.h"

namespace Kelvane {

// Cuts `destination` to `clip` and shrinks `textureRect` in the same proportion, both in place.
// A quad wholly outside the clip ends with a width or height of 0 or less; callers drop it.
void clipQuad(Rect& destination, Rect& textureRect, const Rect& clip);

} // namespace Kelvane
