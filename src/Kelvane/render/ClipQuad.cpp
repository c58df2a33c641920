/*
 * Trims a quad edge by edge, scaling the texture side by the share of the quad's side that
 * remains. Each cut works on the result of the cuts before it.
 */
#include "Kelvane/render/ClipQuad.h"

namespace Kelvane {

namespace {

struct Box
{
    float x, y, w, h;
};

Box boxOf(const Rect& rect)
{
    return {rect.x(), rect.y(), rect.width, rect.height};
}

// The ratio of a cut side to the side before the cut; a side that was already 0 keeps nothing.
float ratio(float after, float before)
{
    return before != 0.0f ? after / before : 0.0f;
}

} // namespace

void clipQuad(Rect& destination, Rect& textureRect, const Rect& clip)
{
    Box d = boxOf(destination);
    Box t = boxOf(textureRect);
    const Box k = boxOf(clip);

    if (d.y + d.h > k.y + k.h) {
        const float h = d.h - ((d.y + d.h) - (k.y + k.h));
        t.h *= ratio(h, d.h);
        d.h = h;
    }
    if (k.y > d.y) {
        const float h = d.h - (k.y - d.y);
        const float r = ratio(h, d.h);
        d.y = k.y;
        d.h = h;
        t.y += (1.0f - r) * t.h;
        t.h *= r;
    }
    // Cutting the low edge also moves the texture origin, which must happen before its width
    // shrinks. With d.x 0, d.w 10 and k.x 4, the ratio is 0.6: t.x advances by 0.4 of t.w.
    if (k.x > d.x) {
        const float w = d.w - (k.x - d.x);
        const float r = ratio(w, d.w);
        d.x = k.x;
        d.w = w;
        t.x += (1.0f - r) * t.w;
        t.w *= r;
    }
    if (d.x + d.w > k.x + k.w) {
        const float w = d.w - ((d.x + d.w) - (k.x + k.w));
        t.w *= ratio(w, d.w);
        d.w = w;
    }

    destination = Rect(d.x, d.y, d.w, d.h);
    textureRect = Rect(t.x, t.y, t.w, t.h);
}

} // namespace Kelvane
