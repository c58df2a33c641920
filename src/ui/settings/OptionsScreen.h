#pragma once
// Screen 4, the main menu's way into the settings: a fresh settings panel over the front-end backdrop
// for each visit. Enter, Escape or the panel's close button go back to the main menu.

#include <memory>

#include "Kelvane/app/IGameScreen.h"
#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/Renderer.h"
#include "ui/settings/SettingsScreen.h"

class OptionsScreen : public Kelvane::IGameScreen
{
  public:
    void build() override {}
    void destroy() override;
    void onEntry() override;
    void onExit() override;
    void input() override;
    void update(float milliseconds) override;
    void draw() override;

    Kelvane::Renderer renderer;
    Kelvane::Camera2D camera;
    std::unique_ptr<SettingsScreen> settings;

  private:
    // True when the screen was left this frame.
    bool leaveOnKeys(bool listWasOpen);
    // Whether a select box of the panel used Enter this frame (its list was open).
    bool anyListOpen() const;
};
