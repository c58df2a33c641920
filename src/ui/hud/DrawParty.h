#pragma once
// The player's party down the left edge, under the player's own panel: each member's portrait, name,
// health and stamina and running effects. Clicking a portrait, or Left Alt with the member's number,
// picks the member that takes the player's next order.

#include <vector>

#include "data/manager/System.h"

class DrawParty : public System
{
  public:
    explicit DrawParty(Manager& manager) : System(manager) {}

    // Runs the ordered member's border animation.
    int update(float elapsedMs) override;
    void drawUI(Kelvane::Renderer& renderer) override;
    void input() override;

    // The members the panel lists, in the party storage's order; one without a portrait, a name or
    // health is left out.
    std::vector<int> members() const;

    // Milliseconds, 0 to 700: five border cells of 140 ms each.
    float animationTime = 0.0f;
};
