#pragma once
// The settlement tab's modal question over one building: tear down a building the settlement owns, or
// take a family's building back into the settlement. Closed while the building id is 0.

#include "Kelvane/render/Rect.h"

namespace Kelvane {
class Renderer;
}
class Manager;

struct BuildingActionPopup
{
    int familyId = 0;
    int settlementId = 0;
    // true: the settlement's own building (tear down); false: a family's (take back).
    bool ownBuilding = false;
    unsigned buildingId = 0;

    bool open() const { return buildingId != 0; }
    void openOn(int family, int settlement, bool own, unsigned building);
    void close();

    // The window while open, its buttons, and the action on confirm; true when the action ran this frame.
    // A building the registry no longer holds closes the popup.
    bool draw(Kelvane::Renderer& renderer, Manager& manager);
    void drawCloseButton(Kelvane::Renderer& renderer, Manager& manager, glm::vec2 pointer, const Kelvane::Rect& window);

    // Where the last draw put the window and its confirm button (empty while closed).
    Kelvane::Rect window;
    Kelvane::Rect confirmButton;
};
