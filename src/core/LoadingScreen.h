#pragma once
// Screen 0, the only one when the frame loop starts: a progress bar with a joke message over the front
// end's backdrop while the start-up runs its steps, as many as a frame's time holds between two
// pictures, beginning once the screen has been drawn.
// The last step has the game add every other screen and switches to the main menu.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Kelvane/app/IGameScreen.h"
#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/Renderer.h"

class LoadingScreen : public Kelvane::IGameScreen
{
  public:
    using StepRunner = std::function<void(int step)>;
    using ServiceStarter = std::function<void()>;

    static constexpr int messageCount = 33;

    // The game's own steps (runLoadingStep) and services (startServices).
    LoadingScreen();
    // Tests give their own.
    LoadingScreen(StepRunner runStep, ServiceStarter startServices);

    void build() override {}
    void destroy() override;
    void onEntry() override;
    void onExit() override {}
    void input() override;
    void update(float milliseconds) override;
    void draw() override;

    void fillLoadingMessages();
    void drawProgress();

    Kelvane::Renderer renderer;
    Kelvane::Camera2D camera;
    // The next step, 0 to 29; 29 means done.
    int step = 0;
    // Steps run only once the screen has been shown.
    bool drawnOnce = false;
    bool servicesStarted = false;
    // When the first step since the last picture began; the steps of a frame stop a frame's time after it.
    std::optional<std::chrono::steady_clock::time_point> frameStepsBegan;
    std::vector<std::string> loadingMessages;

  private:
    StepRunner runStep;
    ServiceStarter startServices;
};

// The 33 loading messages in their fixed order, before shuffling.
const std::vector<std::string>& loadingMessageTexts();
