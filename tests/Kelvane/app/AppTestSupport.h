#pragma once
// A scripted clock, a screen that records what the application object does with it, and a minimal
// application object, for tests of the frame loop without a window.

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include "Kelvane/app/FrameClock.h"
#include "Kelvane/app/IGameScreen.h"
#include "Kelvane/app/IMainGame.h"

// Time moves only when a test (or a screen working through a frame) advances it, or when the loop sleeps.
class ScriptedClock : public Kelvane::FrameClock
{
  public:
    std::uint32_t ticks() override { return now; }
    void delay(std::uint32_t milliseconds) override
    {
        delays.push_back(milliseconds);
        now += milliseconds;
    }

    std::uint32_t now = 0;
    std::vector<std::uint32_t> delays;
};

class RecordingScreen : public Kelvane::IGameScreen
{
  public:
    void build() override { calls.push_back("build"); }
    void destroy() override { calls.push_back("destroy"); }
    void onEntry() override { calls.push_back("onEntry"); }
    void onExit() override { calls.push_back("onExit"); }
    void input() override
    {
        calls.push_back("input");
        if (onInput)
            onInput();
    }
    void update(float milliseconds) override
    {
        updates.push_back(milliseconds);
        if (onUpdate)
            onUpdate();
    }
    void draw() override
    {
        calls.push_back("draw");
        if (onDraw)
            onDraw();
    }

    std::vector<std::string> calls;
    std::vector<float> updates;
    std::function<void()> onInput;
    std::function<void()> onUpdate;
    std::function<void()> onDraw;
};

// Its start adds the given screens and makes `firstIndex` current; exit does what the game's exit does
// to the screens and the loop.
class TestGame : public Kelvane::IMainGame
{
  public:
    void onInit() override {}
    void start() override
    {
        for (Kelvane::IGameScreen* screen : screensToAdd)
            getScreenList().addScreen(screen);
        getScreenList().setCurrentIndex(firstIndex);
    }
    void addScreens() override {}
    void exit() override
    {
        ++exitCalls;
        if (Kelvane::IGameScreen* screen = getCurrentScreen())
            screen->onExit();
        getScreenList().destroyAll();
        stopRunning();
    }

    std::vector<Kelvane::IGameScreen*> screensToAdd;
    int firstIndex = 0;
    int exitCalls = 0;
};

// Sets an environment variable for the life of the object.
class ScopedEnv
{
  public:
    ScopedEnv(const char* name, const char* value) : name(name)
    {
        if (const char* old = std::getenv(name))
            previous = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (previous)
            ::setenv(name.c_str(), previous->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name;
    std::optional<std::string> previous;
};

// SDL on its dummy drivers, so init runs without a display or a sound device; shut down afterwards.
class HeadlessSdl
{
  public:
    ~HeadlessSdl() { SDL_Quit(); }

  private:
    ScopedEnv video{"SDL_VIDEODRIVER", "dummy"};
    ScopedEnv audio{"SDL_AUDIODRIVER", "dummy"};
};
