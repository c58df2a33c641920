// Draws through the real OpenGL backend into an offscreen framebuffer and reads the pixels back.

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <dlfcn.h>
#include <link.h>

#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/render/TextureLoader.h"

using Kelvane::Color;
using Kelvane::Rect;
using Kelvane::Texture;

namespace {

constexpr int side = 64;

std::filesystem::path sourceRoot()
{
    if (const char* root = std::getenv("TOLVREN_SOURCE_DIR"))
        return root;
    return std::filesystem::absolute(std::filesystem::path(__FILE__)).parent_path() / "../../..";
}

Texture textureOf(int width, int height, const std::vector<Color>& pixels)
{
    Texture texture;
    return Kelvane::updateTextureFromColors(pixels, width, height, texture);
}

// Keeps the loaded GL driver in memory after SDL_Quit, so that the leak checker can still name the
// driver's own allocations and the suppressions for it apply.
void pinGlDrivers()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium")))
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

class GlContext
{
  public:
    GlContext()
    {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return;
        }
        window = SDL_CreateWindow("render test", 0, 0, side, side, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        context = window ? SDL_GL_CreateContext(window) : nullptr;
        if (!context) {
            error = SDL_GetError();
            return;
        }
        glewExperimental = GL_TRUE;
        if (glewInit() != GLEW_OK) {
            error = "glewInit failed";
            return;
        }
        pinGlDrivers();
        glGenTextures(1, &target);
        glBindTexture(GL_TEXTURE_2D, target);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            error = "offscreen framebuffer incomplete";
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    ~GlContext()
    {
        if (context) {
            glDeleteFramebuffers(1, &framebuffer);
            glDeleteTextures(1, &target);
            SDL_GL_DeleteContext(context);
        }
        if (window)
            SDL_DestroyWindow(window);
        SDL_Quit();
    }

    Color pixel(int x, int y) const
    {
        unsigned char rgba[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return Color(rgba[0], rgba[1], rgba[2], rgba[3]);
    }

    std::string error;

  private:
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GLuint framebuffer = 0;
    GLuint target = 0;
};

} // namespace

TEST(RendererGl, DrawsTilesNineSliceAndMaskedQuadsIntoPixels)
{
    if (!std::getenv("DISPLAY")) {
        if (std::getenv("TOLVREN_REQUIRE_DISPLAY"))
            FAIL() << "DISPLAY is not set but a display is required";
        GTEST_SKIP() << "no display";
    }
    TempWorkFolder folder;
    std::filesystem::create_directory_symlink(sourceRoot() / "data", "data");
    GlContext gl;
    ASSERT_EQ(gl.error, "");

    const Color red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255), yellow(255, 255, 0, 255);
    const Color cyan(0, 255, 255, 255), magenta(255, 0, 255, 255), orange(255, 128, 0, 255);
    const Color black(0, 0, 0, 255), white(255, 255, 255, 255), clear(0, 0, 0, 0);

    // Picture rows are given top row first.
    const Kelvane::TileSheet sheet(textureOf(2, 2, {red, green, blue, yellow}), 2, 2);
    const Texture frame = textureOf(3, 3, {red, cyan, cyan, cyan, magenta, cyan, cyan, cyan, green});
    Texture framed = frame;
    framed.slicing = Rect(1, 1, 1, 1);
    const Kelvane::TileSheet paint(textureOf(1, 1, {orange}), 1, 1);
    const Texture mask = textureOf(2, 1, {clear, white});

    Kelvane::Camera2D camera;
    camera.init(Rect(0, 0, side, side));
    camera.updateMatrix();
    Kelvane::Renderer renderer;
    renderer.begin(camera.cameraMatrix, Rect(0, 0, side, side));
    for (int tile = 0; tile < 4; ++tile)
        renderer.drawTile(Rect(tile * 8.0f, 0, 8, 8), sheet, tile, 1, 1, white);
    renderer.drawTexture(Rect(40, 0, 16, 16), frame, 1, white);
    renderer.drawTexture(Rect(0, 20, 30, 20), framed, 1, white, Rect(0, 0, 1, 1), 2.0f);
    renderer.drawTileMasked(Rect(40, 40, 20, 20), paint, mask.id, 0, 1, white);
    // Queued first but deeper: drawn over the frame's centre.
    renderer.drawTexture(Rect(14, 28, 2, 2), textureOf(1, 1, {yellow}), 5, white);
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
