#pragma once
// The application object: opens the window with the audio and the pictures the loading screen needs,
// holds every screen under its fixed ScreenId, and ends or restarts the program in order.
//
// The screens of the interface layer are made by factories that the top of the program installs, so
// this layer never names them. An id without a factory gets a stand-in that is never a destination:
// hasScreen tells callers whether a real screen is there.

#include <functional>
#include <memory>
#include <vector>

#include "Kelvane/app/IMainGame.h"

// The window flags of Kelvane::Window::create for the two viewport settings.
unsigned int windowFlags(bool fullscreen, bool borderless);

class Game : public Kelvane::IMainGame
{
  public:
    using ScreenFactory = std::function<std::unique_ptr<Kelvane::IGameScreen>(Game& game)>;

    Game();
    ~Game() override;

    // For ids 1 to 13, before the loading screen adds the screens.
    void setScreenFactory(int screenId, ScreenFactory factory);
    bool hasScreen(int screenId) const;

    void onInit() override {}
    // Prepares the user folders, creates the window, starts the audio, loads the core pictures and adds
    // the loading screen as screen 0.
    void start() override;
    // Screens 1 to 13 in ScreenId order.
    void addScreens() override;
    void exit() override { exitGame(); }
    void restart() override;

    // The program's orderly end; later calls do nothing.
    void exitGame();
    void createWindow();
    // The loading screen under id 0, current; made once and kept for the run.
    void addLoadingScreen();

    // The loading screen the game makes; tests give their own before start.
    void setLoadingScreen(std::unique_ptr<Kelvane::IGameScreen> screen);

  private:
    void addOwned(int screenId);

    std::vector<ScreenFactory> factories;
    // Indexed by ScreenId; filled as the screens are added and kept until the game ends.
    std::vector<std::unique_ptr<Kelvane::IGameScreen>> screens;
    std::vector<bool> absent;
    bool exited = false;
};
