#pragma once
// Screen 13, the hub every front-end screen returns to: a panel of five items over the shared backdrop,
// chosen with the mouse, the arrow keys and Enter. Entering it drops whatever world was in memory.

#include <cstddef>
#include <string>
#include <vector>

#include "Kelvane/app/IGameScreen.h"
#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/Rect.h"
#include "Kelvane/render/Renderer.h"

class MainMenuScreen : public Kelvane::IGameScreen
{
  public:
    void build() override;
    void destroy() override;
    void onEntry() override;
    void onExit() override {}
    void input() override;
    void update(float milliseconds) override;
    void draw() override;

    // SDL events, arrow keys, pointer and Enter.
    void processInput();
    void drawMenu();
    // Decides by the selected item's label; a label it does not know, or a screen this build does not
    // have, does nothing.
    void activateSelected();

    Kelvane::Renderer renderer;
    Kelvane::Camera2D camera;
    float panelWidth = 0.0f;
    Kelvane::Rect panel;
    std::vector<std::string> itemLabels;
    std::vector<Kelvane::Rect> itemRects;
    // Kept between visits.
    std::size_t selected = 0;
    // Until the first frame of a visit is drawn: the start-up benchmark times the launch to that line.
    bool firstFrameToAnnounce = false;

  private:
    void layOutItems();
};
