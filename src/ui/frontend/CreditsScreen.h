#pragma once
// Who made the game: a tab list on the left (one tab, the team's) and the staff page on the right,
// with a link to the font's home page. Escape and the back button return to the main menu.

#include <string>
#include <vector>

#include "ui/frontend/PreGameScreen.h"

struct CreditsSection
{
    std::string heading;
    std::vector<std::string> lines;
};

// The project's credits, top to bottom. Lines are mark-up: the font's line holds a web link.
const std::vector<CreditsSection>& creditsSections();

class CreditsScreen : public PreGameScreen
{
  public:
    void destroy() override {}
    void drawContent() override;

    // Laid out by each draw.
    Kelvane::Rect content;
    Kelvane::Rect tab;

  private:
    void drawTabs();
    void drawStaffPage(glm::vec2 pointer);
};
