#pragma once
// The characters that died or won the world, from the records in the user's cemetery folder: a list of
// them on the left, latest first, and what the chosen one did on the right. Escape and the back button
// return to the main menu.

#include <string>
#include <vector>

#include "ui/frontend/PreGameScreen.h"

// What the right column says of one record; keys an older record lacks read as 0 or empty.
std::string cemeteryDetailsText(const nlohmann::json& record);

class CemeteryScreen : public PreGameScreen
{
  public:
    void destroy() override {}
    // Reads the folder again, so a character that ended since the last visit is listed.
    void onEntry() override;
    void onExit() override;
    void drawContent() override;

    // The records' keys as listed, top to bottom; the row rectangles of the last drawing.
    std::vector<std::string> listed;
    std::vector<Kelvane::Rect> rows;

  private:
    void drawList(glm::vec2 pointer);
    void drawDetails();
};
