#pragma once
// Screen 2, the building-map editor: a searchable palette of entity definitions painted tile by tile
// onto one 64 × 64 level of a building map at a time, with selection, clipboard and undo, the building
// type and map lists, and a toolbar to the other editors. Saves go into the mod open for editing.

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

#include "Kelvane/app/IGameScreen.h"
#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/Rect.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/widgets/Checkbox.h"
#include "Kelvane/widgets/InputBox.h"
#include "Kelvane/widgets/Scroll.h"
#include "Kelvane/widgets/SelectBox.h"
#include "editors/map/MapEditState.h"

namespace Kelvane {
class InputManager;
}

// Where the left panel's parts stand, in window pixels, at the window's size and interface scale.
struct MapPanelLayout
{
    Kelvane::Rect searchBox;
    Kelvane::Rect nameBox;
    Kelvane::Rect palette;
    Kelvane::Rect header;
    Kelvane::Rect typeSelector;
    Kelvane::Rect newMapButton;
    Kelvane::Rect mapList;
    Kelvane::Rect levelBelowButton;
    Kelvane::Rect levelAboveButton;
    Kelvane::Rect fillButton;
    Kelvane::Rect levelDownButton;
    Kelvane::Rect levelUpButton;
    // Between the two level buttons, where the level's number stands.
    Kelvane::Rect levelText;
    float labelLeft = 0.0f;
    float rowPitch = 0.0f;
};

class MapMakerScreen : public Kelvane::IGameScreen
{
  public:
    static constexpr int kMinTileSize = 16;
    static constexpr int kMaxTileSize = 160;
    static constexpr int kZoomStep = 16;

    MapMakerScreen();
    ~MapMakerScreen() override;

    void build() override;
    void destroy() override;
    void onEntry() override;
    void onExit() override;
    void input() override;
    void update(float milliseconds) override;
    void draw() override;

    // The map of that id from the registry, or a new map for the empty id or an id it does not hold.
    void openBuildingMap(const std::string& id);
    void changeLevel(int delta);
    // Stays when the edits cannot be saved and says so; leaving again without a change drops them.
    void leaveToMainMenu();
    // Saves when the map changed and a mod is open for editing; a refusal is shown as a notice. False
    // when edits worth keeping are left unsaved.
    bool saveBuildingMap();
    // One step of the wheel: +1 in, -1 out; the tile at the centre of the view stays there.
    void zoom(int steps);
    // The maps of the chosen building type, the list back at its first row.
    void refreshTypeMaps();
    // The building type the selector has chosen; empty while it has none.
    std::string chosenType() const;
    void searchPalette(const std::string& text);
    glm::ivec2 tileUnderPointer() const;
    // The interface pass onto a renderer already begun; buttons act as they are drawn.
    void drawInterface(Kelvane::Renderer& renderer);
    Kelvane::Rect toolbarButton(std::size_t index) const;
    // Behind the building cost, bottom right; empty while the map costs nothing.
    Kelvane::Rect costPanelArea() const;
    Kelvane::Rect leftPanelArea() const;
    MapPanelLayout panelLayout() const;
    // Where a save's refusal is told, beside the left panel at the bottom; empty without one.
    Kelvane::Rect noticeArea() const;
    // The first option box (index 0) and the second; empty while they are not shown.
    Kelvane::Rect optionBoxArea(std::size_t index) const;
    Kelvane::Rect layerListArea() const;

    Kelvane::Renderer uiRenderer;
    Kelvane::Camera2D uiCamera;
    Kelvane::Renderer worldRenderer;
    Kelvane::Camera2D worldCamera;
    float tileWidth = 32.0f;
    float tileHeight = 32.0f;
    std::string searchText;
    nlohmann::json searchResults = nlohmann::json::array();
    // Index into searchResults; -1 none.
    int brush = -1;
    // Both lists start at their first row: the offset equal to the range.
    Kelvane::Scroll paletteScroll{Kelvane::Rect(), true};
    Kelvane::Scroll mapListScroll{Kelvane::Rect(), true};
    // Building definition id to label; its open list covers what lies under it.
    Kelvane::SelectBox typeSelector;
    // The type whose maps typeMaps holds.
    std::string listedType;
    std::vector<std::string> typeMaps;
    std::string mapId;
    std::unique_ptr<MapEditState> state;
    Kelvane::InputBox searchBox;
    Kelvane::InputBox nameBox;
    // The building map's two flags: outside the settlement's area, and turned toward the map's edge.
    std::array<Kelvane::Checkbox, 2> optionBoxes;
    glm::ivec2 anchorStart{-1000, -1000};
    glm::ivec2 anchorEnd{-1000, -1000};
    // The selection when an adding or removing drag began.
    std::vector<glm::ivec2> dragBase;
    bool showLevelAbove = false;
    bool showLevelBelow = false;
    bool fullRendering = false;
    // The last refusal or failure of a save, shown until the next save that goes through.
    std::string notice;
    // Leaving was refused for unsaved edits while the map stood at this revision and name.
    bool leaveRefused = false;
    unsigned leaveRefusedRevision = 0;
    std::string leaveRefusedName;

  private:
    void handleHotkeys(Kelvane::InputManager& input);
    void handleEditKeys(Kelvane::InputManager& input);
    void handleLevelInput(Kelvane::InputManager& input, glm::vec2 pointer);
    void panCamera(Kelvane::InputManager& input);
    void handleWheel(Kelvane::InputManager& input, glm::vec2 pointer);
    bool keyboardHeld() const;
    void centreOnMap();
    bool overPanels(glm::vec2 pointer) const;
    void switchTo(int screenId);
    void placeBrushOn(const std::vector<glm::ivec2>& tiles);

    // Drawing; buttons act while drawn, as in every editor.
    void drawLevel();
    void drawLeftPanel(Kelvane::InputManager& input, glm::vec2 pointer);
    void drawTypePanel(Kelvane::InputManager& input, glm::vec2 pointer);
    void drawLevelBelowButton(Kelvane::InputManager& input, glm::vec2 pointer);
    void drawLevelAboveButton(Kelvane::InputManager& input, glm::vec2 pointer);
    void drawFillButton(Kelvane::InputManager& input, glm::vec2 pointer);
    void drawLevelButtons(Kelvane::InputManager& input, glm::vec2 pointer);
    // One of the square picture buttons; true when clicked (the click is taken and the click sounds).
    bool drawIconButton(const Kelvane::Rect& square, int tile, int tooltip, Kelvane::InputManager& input,
                        glm::vec2 pointer);
    void drawBuildingCost();
    void drawNotice();
    void handleOptionBoxes(Kelvane::InputManager& input, glm::vec2 pointer);
    // The cost rows that fit above the option boxes, and how many there are in all.
    std::size_t shownCostRows() const;
    std::size_t costRowCount() const;
    void drawPalette(Kelvane::InputManager& input, glm::vec2 pointer, const Kelvane::Rect& area);
    void drawLayerList(Kelvane::InputManager& input, glm::vec2 pointer);
    void drawToolbar(Kelvane::InputManager& input, glm::vec2 pointer);
    bool drawButton(const Kelvane::Rect& rect, const std::string& caption, Kelvane::InputManager& input,
                    glm::vec2 pointer, bool highlighted = false, float inset = 0.0f);
    void drawLabel(const std::string& text, glm::vec2 at, int alignment = 0);
    // Places and draws a list's scroll bar for `count` rows of which `shown` fit; answers the first shown.
    int placeListScroll(Kelvane::Scroll& scroll, const Kelvane::Rect& track, int count, int shown, float pitch);
    bool drawOpenIcon(const Kelvane::Rect& rect, Kelvane::InputManager& input, glm::vec2 pointer, int tooltip);

    // The renderer of the interface pass being drawn.
    Kelvane::Renderer* ui = &uiRenderer;
    float scale = 1.0f;
    glm::vec2 window{0.0f, 0.0f};
    // Tiles holding one definition twice, found again only when the level changed.
    std::vector<glm::ivec2> duplicates;
    unsigned duplicatesRevision = ~0u;
};

// The toolbar's captions, left to right, and the screens they lead to (-1: the main menu, by leaving).
struct MapToolbarButton
{
    const char* caption;
    int screen;
};
extern const MapToolbarButton kMapToolbar[5];
