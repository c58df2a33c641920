#pragma once
// The framed two-column panel over the front-end backdrop that the credits, mods, cemetery and player
// creation screens share: layout, fonts, the columns' scroll bars, the back button and Escape to the
// main menu. A derived screen draws its own content in drawContent, calling drawFrame first.

#include <map>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

#include "Kelvane/app/IGameScreen.h"
#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/Rect.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/widgets/Scroll.h"

class PreGameScreen : public Kelvane::IGameScreen
{
  public:
    PreGameScreen();

    // Lays the panel and columns out from the window and rewinds both scrolls.
    void build() override;
    // Camera, renderer and fonts; every entry shows both columns from their start.
    void onEntry() override;
    void onExit() override {}
    void input() override;
    void update(float milliseconds) override;
    void draw() override;
    virtual void drawContent() = 0;

    // One frame's input once the events are in: Escape, the scrolls, the footer.
    void processInput();
    void drawFrame(int titleMessage);
    // Reacts while drawn, after the frame's input: a click leaves for the menu at the frame's end.
    void drawBackButton(glm::vec2 topRight);
    void resetScrolls();
    // How far a column has scrolled from its start, whichever end its scroll counts from.
    static float columnScrolled(const Kelvane::Scroll& scroll);
    // A new range for a column's content; a scroll standing at its far end stays there.
    static void fitColumnRange(Kelvane::Scroll& scroll, float range);

    Kelvane::Renderer renderer;
    Kelvane::Camera2D camera;
    Kelvane::Rect panel;
    Kelvane::Rect leftColumn;
    Kelvane::Rect rightColumn;
    // Whatever the derived screen keeps: a tab, a chosen mod; its list; its records by name.
    int selection = 0;
    std::vector<nlohmann::json> entries;
    std::map<std::string, nlohmann::json> records;
    Kelvane::Scroll leftScroll;
    Kelvane::Scroll rightScroll;

  protected:
    // Set when a frame asked to leave for the menu.
    bool leaving = false;
};
