#pragma once
// Base of the in-game overlay windows: closing gives the player back to the map, and the close button
// in a window's corner does the same.

#include <glm/vec2.hpp>

#include "data/manager/System.h"

namespace Kelvane {
class Renderer;
}

class BaseScreen : public System
{
  public:
    // The player's state back to 0 and no interaction partner; without a player, Escape is pressed.
    virtual void close();
    // A square button with its top-right corner at the point; a left press on it closes the window.
    void drawCloseButton(Kelvane::Renderer& renderer, glm::vec2 topRight, float depth);

  protected:
    explicit BaseScreen(Manager& manager) : System(manager) {}
};
