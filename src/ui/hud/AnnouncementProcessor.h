#pragma once
// The banner in the lower middle of the game screen that tells of a special location discovered or
// found: two lines over a background, four seconds each, fading in and out, one after the other.

#include <deque>

#include "Kelvane/text/TextLabel.h"
#include "data/manager/System.h"

struct Announcement
{
    Kelvane::TextLabel mainLine;
    Kelvane::TextLabel secondLine;
};

class AnnouncementProcessor : public System
{
  public:
    static constexpr float kShownSeconds = 4.0f;

    explicit AnnouncementProcessor(Manager& manager) : System(manager) {}

    // Takes at most one pending location from the location registry per call and runs the clock of
    // the announcement shown.
    int update(float elapsedMs) override;
    void drawUI(Kelvane::Renderer& renderer) override;

    // Front: the one shown.
    std::deque<Announcement> announcements;
    // Seconds the front announcement has been shown, 0 to 4.
    float shownTime = 0.0f;
};
