#pragma once
// The engine's application object: owns the window, the input state and the screen list, starts SDL
// once and runs the fixed-step frame loop.

#include <cstdint>
#include <functional>
#include <memory>

#include <SDL2/SDL_events.h>

#include "Kelvane/app/FrameClock.h"
#include "Kelvane/app/FrameStatistics.h"
#include "Kelvane/app/ScreenList.h"
#include "Kelvane/app/Window.h"
#include "Kelvane/input/InputManager.h"

namespace Kelvane {

class IGameScreen;

class IMainGame
{
  public:
    // Length of one update step; a frame runs at most MAX_UPDATE_STEPS of them.
    static constexpr float FIXED_STEP_MS = 16.666666f;
    static constexpr int MAX_UPDATE_STEPS = 7;

    IMainGame();
    // Destroys the screens through the list; the SDL window is left to restart.
    virtual ~IMainGame();

    IMainGame(const IMainGame&) = delete;
    IMainGame& operator=(const IMainGame&) = delete;

    virtual void onInit() = 0;
    // Creates the window and adds the first screen, making its index the list's current index.
    virtual void start() = 0;
    virtual void addScreens() = 0;
    // Throws std::out_of_range for an index outside the list.
    virtual IGameScreen* getScreen(int index);
    // Ends the program: must clear running (see stopRunning).
    virtual void exit() = 0;
    virtual void restart();
    // One frame's fixed steps on the current screen, then its input once.
    virtual void update();
    virtual void draw();

    // Starts SDL, calls onInit and start and enters the first screen; later calls return true at once.
    // Without a first screen the program ends with "No screens defined!".
    bool init();
    // Runs frames until running is cleared.
    void run();
    void runFrame();
    void handleEvent(const SDL_Event& event);
    // Leaves the current screen and enters the screen at `index`.
    IGameScreen* switchScreen(int index);

    float getFps() const { return fps; }
    bool isRunning() const { return running; }
    bool isInitialised() const { return initialised; }
    IGameScreen* getCurrentScreen() const { return current; }
    ScreenList& getScreenList() { return *screens; }

    // Tests run the loop on a scripted clock; the game uses SDL's.
    void setFrameClock(FrameClock& clock) { frameClock = &clock; }
    // Runs once a frame after the screen has drawn and before the picture is shown, so the frame can
    // still be read back; events it pushes reach the next frame's input.
    void setFrameHook(std::function<void()> hook) { frameHook = std::move(hook); }

    InputManager input;
    Window window;

  protected:
    void stopRunning() { running = false; }

  private:
    void startSdl();

    bool running = false;
    IGameScreen* current = nullptr;
    std::unique_ptr<ScreenList> screens;
    float fps = 0.0f;
    bool initialised = false;
    std::uint32_t lastUpdateTicks = 0;
    FrameStatistics frameStatistics;
    FrameClock* frameClock;
    std::function<void()> frameHook;
};

} // namespace Kelvane
