#pragma once
// The building menu: with the building key the player opens a panel listing the buildings of the
// recipes they know, picks one, chooses what pays for each of its resources and places it on the map
// beside them; a construction site is then worked on minute by minute. The panel also switches the
// modes that send the player to work on a site and that dig through a floor. Construction work runs
// every frame whether the menu is open or not.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <glm/ext/vector_float2.hpp>
#include <nlohmann/json.hpp>

#include "Kelvane/render/Rect.h"
#include "Kelvane/util/GridPosition.h"
#include "Kelvane/widgets/InputBox.h"
#include "Kelvane/widgets/Scroll.h"
#include "data/manager/System.h"
#include "systems/building/BuildingAreas.h"
#include "systems/building/BuildingPayment.h"
#include "ui/hud/building/BuildingSlots.h"

class DrawBuildingMenu : public System
{
  public:
    explicit DrawBuildingMenu(Manager& manager);

    int update(float elapsedMs) override;
    void input() override;
    void drawWorld(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera) override;
    void drawUI(Kelvane::Renderer& renderer) override;

    // The pointer (interface coordinates) lies on one of the menu's panels, edges included.
    bool isMouseOverMenu() const;
    // Searched again only when the search text or the known recipes changed, or nothing is listed yet.
    void refreshCatalogue(bool keepSelection);
    // Picks the catalogue entry (or drops it when it was picked) and fills its slots for the player.
    void pickBuilding(const nlohmann::json& definition);

    Kelvane::Rect panelRect;
    Kelvane::Rect categoryBarRect;
    Kelvane::Rect zonePanelRect;
    // The side panel telling what the dragged area holds; empty while none is shown.
    Kelvane::Rect areaPanelRect;
    // The open slot's choice popup; empty while none is open.
    Kelvane::Rect choiceRect;
    std::string selectedBuilding;
    // Gold the chosen purchases cost as shown.
    std::int64_t goldCost = 0;
    int selectedSlot = -1;
    // The listed definitions; null until searched.
    nlohmann::json catalogue;
    float buildTimer = 0.0f;
    bool workMode = false;
    bool digMode = false;
    std::string lastSearch;
    BuildingChoices choices;
    Kelvane::InputBox searchBox;
    Kelvane::Scroll catalogueScroll;
    // The recipes the catalogue was searched with.
    std::set<std::string> searchedRecipes;
    // The search box took the keyboard: only then is the input manager's keyboard flag ours to release.
    bool searchHeldKeyboard = false;
    // Interface coordinates, as the latest input step found the pointer.
    glm::vec2 pointer{-1.0f, -1.0f};

    // Layout of the latest frame, shared by drawing and clicks.
    struct CatalogueCell
    {
        Kelvane::Rect frame;
        Kelvane::Rect icon;
        // -1 for an empty cell.
        int entry = -1;
    };
    Kelvane::Rect searchRect;
    Kelvane::Rect gridArea;
    std::vector<CatalogueCell> cells;
    std::vector<Kelvane::Rect> slotRects;
    struct ChoiceOption
    {
        Kelvane::Rect square;
        int item = 0;
        std::string purchase;
        // An item entity the region's settlement holds.
        int settlementItem = 0;
        int unitPrice = 0;
    };
    std::vector<ChoiceOption> options;
    // Building areas of a settlement of the player's: the category and building type picked, the area
    // selected, and the rectangle being dragged with what it holds.
    std::string zoneCategory;
    std::string zoneBuilding;
    unsigned selectedZone = 0;
    float pulse = 0.0f;
    bool pulseRising = true;
    Kelvane::GridPosition dragStart = Kelvane::noPosition;
    Kelvane::GridPosition dragEnd = Kelvane::noPosition;
    AreaCounts areaCounts;
    bool areaOverlaps = false;
    struct ZoneEntry
    {
        Kelvane::Rect icon;
        std::string id;
        bool locked = false;
        bool full = false;
        std::string category;
    };
    std::vector<ZoneEntry> zoneEntries;
    Kelvane::Rect workButton;
    Kelvane::Rect digButton;
    bool digButtonShown = false;

  private:
    void openOrClose(int& state);
    void resetSearchBox();
    void layOut(float fontHeight);
    void layOutChoices();
    std::vector<ResourceSlot> selectedSlots() const;
    const nlohmann::json* selectedDefinition() const;
    bool panelClicks();
    void placementClick();
    void workModeInput();
    void digInput();
    void drawSearchBox(Kelvane::Renderer& renderer);
    void drawCatalogue(Kelvane::Renderer& renderer);
    void drawSlots(Kelvane::Renderer& renderer);
    void drawChoices(Kelvane::Renderer& renderer);
    void drawGoldCost(Kelvane::Renderer& renderer);
    void drawModeButtons(Kelvane::Renderer& renderer);
    void drawCategoryBar(Kelvane::Renderer& renderer);
    void drawAreaPanel(Kelvane::Renderer& renderer);
    void drawAreas(Kelvane::Renderer& renderer);
    bool zoneClicks();
    void areaInput();
    void clearZones();
    // The building type the dragged area is for: the picked type, or the selected area's.
    std::string zoneType() const;

    float lastFontHeight = 0.0f;
};
