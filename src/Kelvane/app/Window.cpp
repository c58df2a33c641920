/*
 * Opens the SDL window with its OpenGL context and tears both down again. Creation reads the
 * display bounds, lets placeWindow turn them into a position, size and SDL flags, then makes the
 * window, the context and GLEW's function pointers in that order, since each needs the one before.
 * The width and height members change meaning on the way: requested size, then placed size, then
 * the drawable pixels that set the viewport.
 */
#include "Kelvane/app/Window.h"

#include <GL/glew.h>

#include <cstdio>

#include "Kelvane/io/Files.h"

namespace Kelvane {

namespace {

// `index` is already a valid index, or 0 for an empty list.
const SDL_Rect* knownDisplay(const std::vector<SDL_Rect>& displays, int index)
{
    if (displays.empty())
        return nullptr;
    const SDL_Rect& display = displays[static_cast<std::size_t>(index)];
    // A zero rectangle is how readDisplayBounds marks a display whose bounds could not be read.
    return display.w > 0 && display.h > 0 ? &display : nullptr;
}

std::uint32_t sdlWindowFlags(unsigned int flags)
{
    std::uint32_t sdlFlags = SDL_WINDOW_OPENGL;
    if (flags & WINDOW_HIDDEN)
        sdlFlags |= SDL_WINDOW_HIDDEN;
    if (flags & WINDOW_FULLSCREEN)
        sdlFlags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_ALLOW_HIGHDPI;
    if (flags & WINDOW_BORDERLESS)
        sdlFlags |= SDL_WINDOW_BORDERLESS;
    return sdlFlags;
}

void readDisplayBounds(std::vector<SDL_Rect>& displays)
{
    const int count = SDL_GetNumVideoDisplays(); // negative on failure
    // A negative count leaves the list empty and the loop below does not run.
    displays.assign(count > 0 ? static_cast<std::size_t>(count) : 0, SDL_Rect{});
    for (int i = 0; i < count; ++i) {
        // The failed entry is zeroed, not removed, so that list positions keep matching SDL's
        // display indices.
        if (SDL_GetDisplayBounds(i, &displays[static_cast<std::size_t>(i)]) != 0)
            displays[static_cast<std::size_t>(i)] = SDL_Rect{};
    }
}

void setFixedDrawingState(SDL_Window* window, int width, int height)
{
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Null on failure, which printf's %s must not be given.
    const GLubyte* version = glGetString(GL_VERSION);
    std::printf("***    OpenGL Version: %s    ***\n\n",
                version ? reinterpret_cast<const char*>(version) : "unknown");
    SDL_GL_SetSwapInterval(1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, width, height);
    glClearColor(0.01f, 0.01f, 0.01f, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
}

} // namespace

WindowPlacement placeWindow(const std::vector<SDL_Rect>& displays, int width, int height, unsigned int flags,
                            int displayIndex)
{
    if (displayIndex < 0 || displayIndex >= static_cast<int>(displays.size()))
        displayIndex = 0;
    // SDL's position macros are unsigned; the positions they make fit an int.
    const int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(displayIndex));
    WindowPlacement placement{centred, centred, width, height, sdlWindowFlags(flags)};
    const SDL_Rect* display = knownDisplay(displays, displayIndex);
    if (!display)
        return placement;
    // One side too large replaces both: 2560x1000 on a 1920x1080 display becomes 1920x1080, not
    // 1920x1000.
    if (width > display->w || height > display->h) {
        placement.width = display->w;
        placement.height = display->h;
    }
    if (flags & (WINDOW_FULLSCREEN | WINDOW_BORDERLESS)) {
        // Display bounds are desktop coordinates, so the display's origin is added: 1280 wide on a
        // 1920 wide display starting at x 1920 gives 1920 + 320 = 2240.
        placement.x = display->x + (display->w - placement.width) / 2;
        placement.y = display->y + (display->h - placement.height) / 2;
    }
    return placement;
}

void Window::create(const std::string& title, int requestedWidth, int requestedHeight, unsigned int flags,
                    int displayIndex)
{
    // Process DPI awareness is a Windows matter; nothing to do here.
    readDisplayBounds(displays);
    width = requestedWidth;
    height = requestedHeight;
    if (flags & WINDOW_FULLSCREEN)
        SDL_SetHint(SDL_HINT_ALLOW_TOPMOST, "0");
    const WindowPlacement placement = placeWindow(displays, width, height, flags, displayIndex);
    width = placement.width;
    height = placement.height;

    window = SDL_CreateWindow(title.c_str(), placement.x, placement.y, width, height, placement.sdlFlags);
    if (!window) {
        std::printf("SDL Error: %s \n", SDL_GetError());
        fatalError("SDL Window could not be created!");
    }
    SDL_SetWindowGrab(window, SDL_FALSE);
    SDL_SetRelativeMouseMode(SDL_FALSE);
    // With high DPI allowed, the drawable can have more pixels than the window size, and
    // glViewport counts pixels.
    SDL_GL_GetDrawableSize(window, &width, &height);

    glContext = SDL_GL_CreateContext(window);
    if (!glContext) {
        std::printf("SDL Error: %s \n", SDL_GetError());
        fatalError("SDL_GL context could not be created!");
    }
    // GLEW looks up its functions through the current context, which SDL_GL_CreateContext has just
    // set.
    const GLenum glewResult = glewInit();
    if (glewResult != GLEW_OK) {
        // Without an X display SDL falls to a driver with no GLX; its name tells that from a driver fault.
        const char* driver = SDL_GetCurrentVideoDriver();
        std::printf("GLEW Error: %s (video driver %s) \n",
                    reinterpret_cast<const char*>(glewGetErrorString(glewResult)), driver ? driver : "none");
        fatalError("Could not initialize glew!");
    }
    setFixedDrawingState(window, width, height);
}

void Window::destroy()
{
    // The context goes before the window it was made for; clearing both pointers makes a second
    // call do nothing.
    if (glContext)
        SDL_GL_DeleteContext(glContext);
    glContext = nullptr;
    if (window)
        SDL_DestroyWindow(window);
    window = nullptr;
}

} // namespace Kelvane
