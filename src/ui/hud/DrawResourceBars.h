#pragma once
// The player's status panel in the upper-left corner: portrait, name and age, the health, stamina,
// food and water bars with the carried supplies, the running effects, and the age and infravision
// marks under the portrait.

#include "Kelvane/render/Rect.h"
#include "data/manager/System.h"

class DrawResourceBars : public System
{
  public:
    explicit DrawResourceBars(Manager& manager) : System(manager) {}

    void drawUI(Kelvane::Renderer& renderer) override;

    // The age mark and, for a creature seeing in the dark, the infravision mark, under `frame`.
    void drawStatusIcons(Kelvane::Renderer& renderer, const Kelvane::Rect& frame);
};

// Message 565's text filled with the stage, the race, the years beyond the first stage and the two
// old-age penalties; a broken text shows as it stands.
std::string formatAgeTooltip(const std::string& format, const std::string& stage, const std::string& race,
                             int yearsBeyond, int halfPenalty, int penalty);
