#pragma once
// Base of the modal overlays that own the player's input while Player::state names them.

#include <glm/vec2.hpp>

#include "data/manager/System.h"

class BaseScreen : public System
{
  public:
    // Hands the input back to normal play and drops the highlight.
    virtual void close();

  protected:
    explicit BaseScreen(Manager& manager) : System(manager) {}

    // A small "x" whose top-right corner is `topRight`; a click plays the click and closes.
    void drawCloseButton(Kelvane::Renderer& renderer, glm::vec2 topRight, float depth);
};
