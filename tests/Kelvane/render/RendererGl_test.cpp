// Draws through the real OpenGL backend into an offscreen framebuffer and reads the pixels back.

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/OffscreenGl.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/render/TextureCache.h"
#include "Kelvane/render/TextureLoader.h"
#include "RenderTestSupport.h"
#include "SourceTree.h"

using Kelvane::Color;
using Kelvane::Rect;
using Kelvane::Texture;

namespace {

// Width and height of the framebuffer and of the camera's view, so one world unit covers one pixel
// and the probes below can use the drawing coordinates directly.
constexpr int side = 64;

} // namespace

TEST(RendererGl, DrawsTilesNineSliceAndMaskedQuadsIntoPixels)
{
    // Comes first because a skip or failure returns from the test body here, before any folder or
    // window is made.
    REQUIRE_DISPLAY_OR_SKIP();
    TempWorkFolder folder;
    // Shader paths such as data/Shaders/textureShading.vert are relative, so the link has to be
    // there before the renderer loads them.
    std::filesystem::create_directory_symlink(sourceRoot() / "data", "data");
    OffscreenGl gl(side, side);
    ASSERT_EQ(gl.error, "");

    const Color red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255), yellow(255, 255, 0, 255);
    const Color cyan(0, 255, 255, 255), magenta(255, 0, 255, 255), orange(255, 128, 0, 255);
    const Color black(0, 0, 0, 255), white(255, 255, 255, 255), clear(0, 0, 0, 0);

    // Picture rows are given top row first.
    const Kelvane::TileSheet sheet(textureOfPixels(2, 2, {red, green, blue, yellow}), 2, 2);
    const Texture frame = textureOfPixels(3, 3, {red, cyan, cyan, cyan, magenta, cyan, cyan, cyan, green});
    Texture framed = frame;
    // Leaves a border of one pixel on each side of the 3 x 3 picture; the copy shares its texture
    // name with frame, which stays unsliced.
    framed.slicing = Rect(1, 1, 1, 1);
    const Kelvane::TileSheet paint(textureOfPixels(1, 1, {orange}), 1, 1);
    const Texture mask = textureOfPixels(2, 1, {clear, white});

    Kelvane::Camera2D camera;
    camera.init(Rect(0, 0, side, side));
    camera.updateMatrix();
    Kelvane::Renderer renderer;
    renderer.begin(camera.cameraMatrix, Rect(0, 0, side, side));
    // Tiles count from the sheet's bottom row, so tile 0 is blue and tile 2 is red, although the
    // pixels were listed top row first.
    for (int tile = 0; tile < 4; ++tile)
        renderer.drawTile(Rect(tile * 8.0f, 0, 8, 8), sheet, tile, 1, 1, white);
    renderer.drawTexture(Rect(40, 0, 16, 16), frame, 1, white);
    // The one-pixel border at scale 2 makes corners of 2 x 2: the top-left one spans x 0 to 2 and
    // y 38 to 40, where the probe at (1, 39) expects red.
    renderer.drawTexture(Rect(0, 20, 30, 20), framed, 1, white, Rect(0, 0, 1, 1), 2.0f);
    // The mask's clear left half hides x 40 to 50, and its white half lets x 50 to 60 through.
    renderer.drawTileMasked(Rect(40, 40, 20, 20), paint, mask.id, 0, 1, white);
    // Queued first but deeper: drawn over the frame's centre.
    renderer.drawTexture(Rect(14, 28, 2, 2), textureOfPixels(1, 1, {yellow}), 5, white);
    // Tinted black at depth 2, this quad would cover the yellow one if quads were drawn in the
    // order of the calls.
    renderer.drawTexture(Rect(14, 28, 4, 4), frame, 2, Color(0, 0, 0, 255));
    renderer.end();
    glFinish();

    struct Probe
    {
        const char* what;
        int x, y;
        Color expected;
    };
    const Probe probes[] = {
        {"tile 0: bottom-left of the sheet", 4, 4, blue},
        {"tile 1: bottom-right", 12, 4, yellow},
        {"tile 2: top-left", 20, 4, red},
        {"tile 3: top-right", 28, 4, green},
        {"whole picture upright: top-left", 42, 14, red},
        {"whole picture upright: bottom-right", 54, 2, green},
        {"frame corner keeps its top-left pixel", 1, 39, red},
        {"frame corner bottom-right", 29, 21, green},
        {"frame edge", 15, 21, cyan},
        {"frame centre stretched", 8, 25, magenta},
        {"deeper quad on top", 15, 29, yellow},
        {"masked half", 45, 50, black},
        {"unmasked half", 55, 50, orange},
        {"nothing drawn", 62, 30, black},
    };
    for (const Probe& probe : probes) {
        const Color got = gl.pixel(probe.x, probe.y);
        EXPECT_EQ(got, probe.expected) << probe.what << ": got " << int(got.r) << ", " << int(got.g) << ", "
                                       << int(got.b) << ", " << int(got.a);
    }
}

// A picture cached while one context lived names a texture that died with it: a second context (the
// next window test in the same process) must load the file again, not draw the dead name as black.
TEST(RendererGl, APictureCachedUnderOneContextIsDrawnUnderTheNext)
{
    REQUIRE_DISPLAY_OR_SKIP();
    TempWorkFolder folder;
    std::filesystem::create_directory_symlink(sourceRoot() / "data", "data");
    writeTestFile("red.png", makePng(2, 2, solidPixels(2, 2, 255, 0, 0)));
    // Builds its own renderer on each call, so that nothing it sets up is carried from one context
    // to the next.
    const auto drawRed = [](OffscreenGl& gl) {
        Kelvane::Camera2D camera;
        camera.init(Rect(0, 0, side, side));
        camera.updateMatrix();
        Kelvane::Renderer renderer;
        renderer.begin(camera.cameraMatrix, Rect(0, 0, side, side));
        renderer.drawTexture(Rect(0, 0, side, side), Kelvane::TextureCache::getTexture("red.png"), 1,
                             Color(255, 255, 255, 255));
        renderer.end();
        glFinish();
        return gl.pixel(side / 2, side / 2);
    };
    for (int context = 0; context < 2; ++context) {
        // Leaving the loop body destroys the context, and the destructor empties the texture
        // cache, so the second round has to load red.png again.
        OffscreenGl gl(side, side);
        ASSERT_EQ(gl.error, "");
        EXPECT_EQ(drawRed(gl), Color(255, 0, 0, 255)) << "context " << context;
    }
}
