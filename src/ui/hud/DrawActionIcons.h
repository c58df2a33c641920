#pragma once
// The row of icons above the ability bar: the four tabs of the game menu, the building menu, the
// tutorials with their count, the sundial, and resting and sleeping. Each shows its key and a hint;
// a click switches the player's input state to what it stands for, or back to normal play.

#include <string>

#include <glm/vec2.hpp>

#include "Kelvane/render/Rect.h"
#include "data/manager/System.h"
#include "systems/input/KeyBinding.h"

namespace Kelvane {
class TextLabel;
}

class DrawActionIcons : public System
{
  public:
    explicit DrawActionIcons(Manager& manager);

    // Bounces the tutorial icon while subjects wait; 0 while the menu is open or the player is dead.
    int update(float elapsedMs) override;
    void drawUI(Kelvane::Renderer& renderer) override;

    // One icon in `square`, its hint when hovered and its click.
    void drawActionIcon(Kelvane::Renderer& renderer, const Kelvane::Rect& square, glm::vec2 pointer,
                        int state, int tab, Kelvane::TextLabel& keyLabel);
    void drawSundial(Kelvane::Renderer& renderer, const Kelvane::Rect& panel, glm::vec2 pointer);

    // The ability bar's rectangle when the system was built.
    Kelvane::Rect bar;
    float bounceTimer = 10.0f;
    float bounceHeight = 20.0f;
    float bounceOffset = 0.0f;
    float bounceDirection = 0.0f;
    // Where each icon was drawn last frame, by its place in the row (0 to 9); empty when not drawn.
    Kelvane::Rect iconSquares[10];
    Kelvane::Rect sundialPanel;
};

// The name of the key bound to `id`; empty for an action no key is bound to, by the user or by default.
std::string boundKeyName(GameplayKey id);
// The first of the known key placeholders the text holds is replaced, at its first place, by its key.
std::string fillKeyPlaceholder(std::string text);
// Opening a screen from normal play sounds as the screen does.
void playMenuOpenSound(int currentState, int tab, int state);
