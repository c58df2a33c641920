#pragma once
// Screen 3, the entity editor: the left column holds the header, the definition search with its list
// and the component picker; the right area the menu bar and the panels of the components switched on.
// Saves go into the mod open for editing; a refusal leaves every file alone and says why.

#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

#include "Kelvane/app/IGameScreen.h"
#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/Rect.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/widgets/InputBox.h"
#include "Kelvane/widgets/Scroll.h"
#include "editors/entity/EntityEditState.h"
#include "editors/inputs/EditorOptions.h"

namespace Kelvane {
class InputManager;
}

// The menu bar's captions, left to right.
inline constexpr const char* kEntityMenuBar[6] = {
    "Save entity",
    "[color=243,225,107,255]N[/color]ew entity",
    "[color=243,225,107,255]F1[/color]. Map Editor",
    "[color=243,225,107,255]F2[/color]. Abilities",
    "[color=243,225,107,255]F3[/color]. Reload Assets",
    "[color=243,225,107,255]F6[/color]. Data Tables",
};

// The editors' click, at the effects volume.
void playEntityEditorClick();

class EntityMakerScreen : public Kelvane::IGameScreen
{
  public:
    // Window heights from this one up lay the panels out in two columns.
    static constexpr float kTwoColumnHeight = 1060.0f;

    EntityMakerScreen();
    ~EntityMakerScreen() override;

    void build() override {}
    void destroy() override;
    void onEntry() override;
    void onExit() override;
    void input() override;
    void update(float milliseconds) override;
    void draw() override;

    // The definition to open at the next entry; the caller switches to the screen.
    void openDefinition(const std::string& id);
    // A new entity: only Name on, the panels empty.
    void resetEditor();
    // Saves into the mod open for editing; a refusal becomes the notice and a toast.
    void saveDefinition();
    // The assets read again and the panels rebuilt with what they showed, saved or not.
    void saveAndReloadAssets();

    // What entry does once the renderer has its fonts: layout, panels, search box, search, the
    // definition opened or a new one.
    void prepare(Kelvane::InputManager* input);
    // One frame's input and drawing without the window: the pointer in interface pixels (y up). The
    // drawing runs between the renderer's begin and end; its buttons act while drawn.
    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer);
    void drawInterface(Kelvane::InputManager& input, glm::vec2 pointer);
    // Searches the definitions when the text differs from the last search.
    void updateSearch(const std::string& text);

    // Where each part is drawn, for the input of the same frame and for tests.
    Kelvane::Rect menuButton(int index) const;
    Kelvane::Rect pickerRow(int shownIndex) const;
    Kelvane::Rect definitionRow(int index) const;
    // Row button 1 (open), 2 (copy into) or 3 (copy appearance) of a list row.
    Kelvane::Rect rowButton(int index, int button) const;
    Kelvane::Rect panelArea() const;

    // Replaced by tests to see what is drawn.
    std::unique_ptr<Kelvane::Renderer> renderer;
    Kelvane::Camera2D camera;
    EntityEditState state;
    EditorOptions options;
    bool twoColumns = true;
    Kelvane::Rect leftPanel;
    Kelvane::InputBox searchBox;
    std::string lastSearch;
    nlohmann::json searchResults = nlohmann::json::array();
    Kelvane::Scroll componentScroll;
    Kelvane::Scroll definitionScroll;
    Kelvane::Scroll panelScroll;
    // The last refusal of a save or the load error, until the next save that goes through.
    std::string notice;

    // A bar's range changed: one showing its start keeps showing it.
    static void setScrollRange(Kelvane::Scroll& bar, float range);
    static void returnToStart(Kelvane::Scroll& bar);

  private:
    void handleHotkeys(Kelvane::InputManager& input);
    void scrollComponentList(Kelvane::InputManager& input, glm::vec2 pointer);
    void switchTo(int screenId);
    void openRow(const std::string& id, bool keepIdentity);
    void showLoadError();

    void drawHeader();
    void drawComponentPicker(Kelvane::InputManager& input, glm::vec2 pointer);
    void drawPanels();
    void drawMenuBar(Kelvane::InputManager& input, glm::vec2 pointer);
    void drawDefinitionList(Kelvane::InputManager& input, glm::vec2 pointer);
    bool clicked(Kelvane::InputManager& input) const;

    float scale = 1.0f;
    glm::vec2 window{0.0f, 0.0f};
    std::string pendingId;
    bool searched = false;
};
