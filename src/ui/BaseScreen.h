#pragma once
// Base of the modal overlays that own the player's input while Player::state names them.

#include <glm/vec2.hpp>

#include "data/manager/System.h"

namespace Kelvane {
class Renderer;
}

class BaseScreen : public System
{
  public:
    // Hands the input back to normal play and drops the highlight and the party member picked on the
    // HUD; the partner stays, since a screen closed by its button may be asked about whom it spoke with.
    // Without a player, Escape is pressed.
    virtual void close();
    // A square button (16 × ceil(UI scale / 1.5)) with its top-right corner at the point; a left press on
    // it plays the click and closes the screen.
    void drawCloseButton(Kelvane::Renderer& renderer, glm::vec2 topRight, float depth);

  protected:
    explicit BaseScreen(Manager& manager) : System(manager) {}
};
