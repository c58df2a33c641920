#pragma once
// The program's single window and its OpenGL context.

#include <cstdint>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

namespace Kelvane {

// Bits of the flags argument of Window::create.
enum WindowFlag : unsigned int {
    WINDOW_HIDDEN = 0x1,
    WINDOW_FULLSCREEN = 0x2, // desktop full screen
    WINDOW_BORDERLESS = 0x4,
};

// Where and how big the window is created, and with which SDL flags.
struct WindowPlacement
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::uint32_t sdlFlags = 0;
};

// A display index outside the list means display 0; a size larger than the display in either
// dimension becomes the display's size. Full screen and borderless windows are centred by explicit
// coordinates, others by SDL's centred position. Displays whose bounds are unknown (no display, or a
// zero size) neither limit the size nor place the window.
WindowPlacement placeWindow(const std::vector<SDL_Rect>& displays, int width, int height, unsigned int flags,
                            int displayIndex);

class Window
{
  public:
    // Creates the window, its OpenGL context and the fixed drawing state. Any failure ends the program.
    // Afterwards width and height hold the drawable size in pixels.
    void create(const std::string& title, int requestedWidth, int requestedHeight, unsigned int flags,
                int displayIndex);

    // Deletes the context and the window (the game's restart); the display list stays.
    void destroy();

    SDL_Window* window = nullptr;
    int width = 0;
    int height = 0;
    std::vector<SDL_Rect> displays; // bounds of every display, in SDL's order
    SDL_GLContext glContext = nullptr;
};

} // namespace Kelvane
