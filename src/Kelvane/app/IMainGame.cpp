#include "Kelvane/app/IMainGame.h"

#include <GL/glew.h>

#include <algorithm>

#include <SDL2/SDL.h>
#include <fmt/format.h>

#include "Kelvane/app/IGameScreen.h"
#include "Kelvane/io/Files.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/util/SafeFormat.h"

namespace Kelvane {

IMainGame::IMainGame() : screens(std::make_unique<ScreenList>(this)), frameClock(&sdlFrameClock())
{
}

IMainGame::~IMainGame()
{
    screens->destroyAll();
}

IGameScreen* IMainGame::getScreen(int index)
{
    return screens->getScreen(index);
}

void IMainGame::restart()
{
    window.destroy();
}

bool IMainGame::init()
{
    if (initialised)
        return true;
    startSdl();
    onInit();
    start();
    const int index = screens->getCurrentIndex();
    current = index >= 0 && index < screens->size() ? screens->getScreen(index) : nullptr;
    if (!current)
        fatalError("No screens defined!");
    current->onEntry();
    current->setState(ScreenState::Running);
    initialised = true;
    return true;
}

// SDL starts video and events as one required step and the rest separately, so that a machine
// without a sound device runs the game silently instead of failing to open the window.
void IMainGame::startSdl()
{
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        fatalError(fmt::format("SDL could not be initialised: {}", SDL_GetError()));
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        getLogger("errors.log")
            ->warn("SDL audio could not be initialised, running without sound: {}", SDL_GetError());
    const std::uint32_t devices =
        SDL_INIT_JOYSTICK | SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR;
    if (SDL_InitSubSystem(devices) != 0)
        getLogger("errors.log")->warn("SDL input devices could not be initialised: {}", SDL_GetError());
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, 1);
}

void IMainGame::run()
{
    if (!init())
        return;
    running = true;
    while (running) {
        const std::uint32_t frameStart = frameClock->ticks();
        runFrame();
        const float frameRate = frameStatistics.addFrame(frameClock->ticks());
        const std::uint32_t elapsed = frameClock->ticks() - frameStart;
        if (static_cast<float>(elapsed) < FIXED_STEP_MS)
            frameClock->delay(static_cast<std::uint32_t>(FIXED_STEP_MS - static_cast<float>(elapsed)));
        fps = frameRate;
    }
}

void IMainGame::runFrame()
{
    input.beginFrame();
    update();
    if (running) {
        beginFormatFrame();
        draw();
        endFormatFrame();
    }
}

void IMainGame::update()
{
    if (!current || current->getState() == ScreenState::ExitRequested) {
        exit();
        return;
    }
    if (current->getState() != ScreenState::Running)
        return;
    // Integer difference first: float ticks would lose milliseconds after a few hours of play.
    const std::uint32_t now = frameClock->ticks();
    float steps = static_cast<float>(now - lastUpdateTicks) / FIXED_STEP_MS;
    lastUpdateTicks = now;
    for (int made = 0; steps > 0.0f && made < MAX_UPDATE_STEPS; ++made) {
        const float step = std::min(1.0f, steps);
        current->update(step *
                        FIXED_STEP_MS); // re-read: a switch sends the remaining steps to the new screen
        steps -= step;
    }
    current->input();
}

void IMainGame::draw()
{
    // Without a window (tests of the loop) there is nothing to present.
    if (window.window)
        glViewport(0, 0, window.width, window.height);
    if (current && current->getState() == ScreenState::Running)
        current->draw();
    if (frameHook)
        frameHook();
    // A frame whose passes were not sent is not shown either: the window keeps its last picture.
    if (window.window && Renderer::sendingPasses())
        SDL_GL_SwapWindow(window.window);
}

void IMainGame::handleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        exit();
        break;
    case SDL_KEYDOWN:
        input.pressKey(static_cast<std::uint32_t>(event.key.keysym.sym));
        break;
    case SDL_KEYUP:
        input.releaseKey(static_cast<std::uint32_t>(event.key.keysym.sym));
        break;
    case SDL_MOUSEMOTION:
        input.pointer = {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
        break;
    case SDL_MOUSEBUTTONDOWN:
        input.pressKey(event.button.button);
        break;
    case SDL_MOUSEBUTTONUP:
        input.releaseKey(event.button.button);
        break;
    case SDL_MOUSEWHEEL:
        input.scrollWheel(event.wheel.y);
        break;
    case SDL_TEXTINPUT:
        input.typeText(event.text.text);
        break;
    default:
        break;
    }
}

IGameScreen* IMainGame::switchScreen(int index)
{
    if (index == -1 || screens->size() == 0)
        fatalError("No screens defined!");
    // Look the target up before leaving the current screen, so a bad index changes nothing.
    IGameScreen* next = screens->getScreen(index);
    if (current) {
        current->setState(ScreenState::Idle);
        current->onExit();
    }
    screens->setCurrentIndex(index);
    current = next;
    // What opened this screen was meant for the one before.
    input.holdBackDownKeys();
    // A text box of the screen left can no longer give the keyboard back; one of the new screen that
    // is being edited takes it again at its next input.
    input.keyboardCaptured = false;
    input.textEntryActive = false;
    current->onEntry();
    current->setState(ScreenState::Running);
    return current;
}

} // namespace Kelvane
