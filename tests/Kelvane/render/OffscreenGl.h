#pragma once
// A hidden window whose OpenGL context draws into an offscreen framebuffer of a fixed size, for tests
// that draw through the real backend and read the pixels back. Needs a display (Xvfb in CI).

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <link.h>

#include <GL/glew.h>
#include <SDL2/SDL.h>

#include "Kelvane/render/Color.h"
#include "Kelvane/render/RenderTestSupport.h"
#include "Kelvane/render/TextureCache.h"

// Keeps the loaded GL driver in memory after SDL_Quit, so that the leak checker can still name the
// driver's own allocations and the suppressions for it apply.
inline void pinGlDrivers()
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

// Skips the test without a display, unless CI says one must be there.
#define REQUIRE_DISPLAY_OR_SKIP()                                                                            \
    do {                                                                                                     \
        if (!std::getenv("DISPLAY")) {                                                                       \
            if (std::getenv("TOLVREN_REQUIRE_DISPLAY"))                                                      \
                FAIL() << "DISPLAY is not set but a display is required";                                    \
            GTEST_SKIP() << "no display";                                                                    \
        }                                                                                                    \
    } while (false)

class OffscreenGl
{
  public:
    OffscreenGl(int width, int height, Kelvane::Color clear = Kelvane::Color(0, 0, 0, 255))
        : width(width), height(height)
    {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return;
        }
        // Under a loaded Xvfb shared by many tests a fresh context now and then fails the loader; another
        // try is cheap, and these tests are about drawing, not about making a context.
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (attempt > 0) {
                releaseContext();
                SDL_Delay(100);
            }
            window = SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
            context = window ? SDL_GL_CreateContext(window) : nullptr;
            if (!context) {
                error = SDL_GetError();
                continue;
            }
            glewExperimental = GL_TRUE;
            const GLenum loaded = glewInit();
            error = loaded == GLEW_OK
                        ? ""
                        : std::string("glewInit failed: ") + reinterpret_cast<const char*>(glewGetErrorString(loaded));
            if (error.empty())
                break;
        }
        if (!error.empty())
            return;
        pinGlDrivers();
        glGenTextures(1, &target);
        glBindTexture(GL_TEXTURE_2D, target);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            error = "offscreen framebuffer incomplete";
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glClearColor(clear.r / 255.0f, clear.g / 255.0f, clear.b / 255.0f, clear.a / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    ~OffscreenGl()
    {
        if (context && target != 0) {
            glDeleteFramebuffers(1, &framebuffer);
            glDeleteTextures(1, &target);
        }
        releaseContext();
        SDL_Quit();
        // Every texture name the cache holds died with the context; the next test's context would
        // draw those names as black.
        Kelvane::TextureCache::clear();
    }

    OffscreenGl(const OffscreenGl&) = delete;
    OffscreenGl& operator=(const OffscreenGl&) = delete;

    Kelvane::Color pixel(int x, int y) const
    {
        unsigned char rgba[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return Kelvane::Color(rgba[0], rgba[1], rgba[2], rgba[3]);
    }

    // Bottom row first, as OpenGL reads them.
    std::vector<Kelvane::Color> pixels() const
    {
        std::vector<Kelvane::Color> out(static_cast<std::size_t>(width) * height);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        return out;
    }

    // The picture as a PNG file, top row first; the folder is made when missing.
    void savePng(const std::filesystem::path& file) const
    {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << makePngOfFrame(width, height, pixels());
    }

    const int width;
    const int height;
    std::string error;

  private:
    void releaseContext()
    {
        if (context)
            SDL_GL_DeleteContext(context);
        if (window)
            SDL_DestroyWindow(window);
        context = nullptr;
        window = nullptr;
    }

    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GLuint framebuffer = 0;
    GLuint target = 0;
};
