#pragma once
// The player's tracking: the nearest creature on the player's level and the way it lies, told in both
// message logs and shown over the player's head for three seconds.

#include <string>

#include "Kelvane/text/TextLabel.h"
#include "data/manager/System.h"

class Tracking : public System
{
  public:
    static constexpr float kShowMs = 3000.0f;

    explicit Tracking(Manager& manager) : System(manager) {}

    int update(float elapsedMs) override;
    void drawWorld(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera) override;

    Kelvane::TextLabel label;
    // Milliseconds the label is still shown.
    float timer = 0.0f;
};

// "n", "s", "e", "w" or two of them by the signs of dx and dy (y grows northward); the first direction
// when both are 0.
std::string directionText(int xSign, int ySign);
