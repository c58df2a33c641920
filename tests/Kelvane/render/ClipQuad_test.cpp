/*
 * Checks that cutting a textured quad to a clip rectangle changes its destination and its texture
 * rectangle in step, both edited in place. One test traces each side with exact numbers, the other
 * places the quad fully outside.
 */
#include <gtest/gtest.h>

#include "Kelvane/render/ClipQuad.h"
#include "RenderTestSupport.h"

using Kelvane::clipQuad;
using Kelvane::Rect;

TEST(ClipQuad, CutsEachSideAndShrinksTheTextureRectInProportion)
{
    struct Case
    {
        const char* side;
        Rect clip;
        Rect destination, uv; // expected
    };
    // A 100 x 100 quad at the origin showing the texture rectangle (0.2, 0.4, 0.5, 0.5).
    const Case cases[] = {
        {"top", Rect(-50, -50, 200, 125), Rect(0, 0, 100, 75), Rect(0.2f, 0.4f, 0.5f, 0.375f)},
        {"bottom", Rect(-50, 25, 200, 200), Rect(0, 25, 100, 75), Rect(0.2f, 0.525f, 0.5f, 0.375f)},
        {"left", Rect(40, -50, 200, 200), Rect(40, 0, 60, 100), Rect(0.4f, 0.4f, 0.3f, 0.5f)},
        {"right", Rect(-50, -50, 110, 200), Rect(0, 0, 60, 100), Rect(0.2f, 0.4f, 0.3f, 0.5f)},
        {"all", Rect(10, 20, 50, 60), Rect(10, 20, 50, 60), Rect(0.25f, 0.5f, 0.25f, 0.3f)},
        {"none", Rect(-10, -10, 200, 200), Rect(0, 0, 100, 100), Rect(0.2f, 0.4f, 0.5f, 0.5f)},
    };
    for (const Case& c : cases) {
        Rect destination(0, 0, 100, 100);
        Rect uv(0.2f, 0.4f, 0.5f, 0.5f);
        clipQuad(destination, uv, c.clip);
        EXPECT_TRUE(rectNear(destination, c.destination.x(), c.destination.y(), c.destination.width,
                             c.destination.height))
            << c.side;
        EXPECT_TRUE(rectNear(uv, c.uv.x(), c.uv.y(), c.uv.width, c.uv.height)) << c.side;
    }
}

TEST(ClipQuad, LeavesNoPositiveSizeForAQuadOutsideTheClip)
{
    const Rect clips[] = {Rect(200, 0, 50, 50), Rect(0, 200, 50, 50), Rect(-100, 0, 50, 50),
                          Rect(0, -100, 50, 50)};
    for (const Rect& clip : clips) {
        Rect destination(0, 0, 100, 100);
        Rect uv(0, 0, 1, 1);
        clipQuad(destination, uv, clip);
        // The size may come out zero or negative, so callers have to test for <= 0 before drawing.
        EXPECT_TRUE(destination.width <= 0 || destination.height <= 0) << clip.x() << ", " << clip.y();
    }
}
