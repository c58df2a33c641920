#pragma once
// The bar in the middle of the game screen while the player rests, sleeps, crafts, builds or produces:
// what the player is doing, its icon, how far it has come and the figures.

#include "Kelvane/text/TextLabel.h"
#include "data/manager/System.h"

struct Action;

class DrawProgressBar : public System
{
  public:
    explicit DrawProgressBar(Manager& manager) : System(manager) {}

    void drawUI(Kelvane::Renderer& renderer) override;
};

// The share of `action` done, within 0..1, and its figures as `value`'s text; 0 and no text for an
// action the bar does not show, or whose target has gone.
float progressOfAction(Manager& manager, const Action& action, Kelvane::TextLabel& value);
// The production's name for a production, the action type's text for the others.
Kelvane::TextLabel actionTitleLabel(const Action& action);
// Whether the bar shows actions of this type.
bool showsProgressOf(int actionType);
