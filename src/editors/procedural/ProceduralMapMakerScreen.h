#pragma once
// Screen 11, the procedural map editor: a form on the left for one procedural map setting of a biome,
// the settings stored for that biome below it, and on the right a preview map that the game's own
// generator makes again whenever a value that shapes the map changes. Every change is written into
// the mod open for editing.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "Kelvane/app/IGameScreen.h"
#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/Rect.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/widgets/InputBox.h"
#include "Kelvane/widgets/IntegerInputBox.h"
#include "Kelvane/widgets/SelectBox.h"
#include "data/manager/Manager.h"
#include "editors/inputs/EditorOptions.h"
#include "editors/procedural/ProceduralEditState.h"

class EntityConfigInputList;
namespace Kelvane {
class InputManager;
}

class ProceduralMapMakerScreen : public Kelvane::IGameScreen
{
  public:
    static constexpr int kMinTileSize = 4;
    static constexpr int kMaxTileSize = 160;
    static constexpr int kShownRecords = 5;

    ProceduralMapMakerScreen();
    ~ProceduralMapMakerScreen() override;

    void build() override;
    void destroy() override;
    void onEntry() override;
    void onExit() override;
    void input() override;
    void update(float milliseconds) override;
    void draw() override;

    // Empties the form for a new record of the chosen biome.
    void resetForm();
    // The stored record of that id into the form; nothing is written until something changes.
    void openRecord(int id);
    // What a tile-entity chooser offers: the tile definitions for the two grounds, every definition else.
    const std::map<std::string, std::string>& tileOptions(int tile) const;
    // Reads the form into the record; values the record refuses stay in their boxes, marked.
    void takeFormValues();
    // Makes the preview again when the map's shape changed, and writes the record when it changed.
    void refresh();
    // One step of the wheel: +1 in, -1 out; the tile at the centre of the view stays there.
    void zoom(int steps);
    // The interface pass onto a renderer already begun; tabs and rows act as they are drawn.
    void drawInterface(Kelvane::Renderer& renderer);
    Kelvane::Rect leftPanelArea() const;
    Kelvane::Rect menuTab(std::size_t index) const;
    Kelvane::Rect savedRow(int row) const;
    // The preview's special location ("-1" keeps the last one, "0" none, so that a race may settle the
    // preview instead) and its race, at the top right of the window; neither is part of the record.
    // The location chooser's two fixed options: keep the last location, or none (a race's settlement).
    static constexpr int kKeepLocationText = 761;
    static constexpr int kNoLocationText = 762;
    std::map<std::string, std::string> listLocationOptions() const;
    std::map<std::string, std::string> listRaceOptions() const;
    void onLocationChosen(const std::string& key);
    Kelvane::Rect locationChooserArea() const;
    Kelvane::Rect raceChooserArea() const;
    bool raceChooserShown() const;

    Kelvane::Renderer uiRenderer;
    Kelvane::Camera2D uiCamera;
    Kelvane::Renderer previewRenderer;
    Kelvane::Camera2D previewCamera;
    // The preview's own entities, apart from the game's.
    Manager previewManager;
    ProceduralEditState state;
    EditorOptions options;
    Kelvane::InputBox nameBox;
    Kelvane::SelectBox biomeBox;
    std::array<Kelvane::SelectBox, ProceduralEditState::TileCount> tileBoxes;
    // Minimum and maximum of each pair, in SettingsPair order.
    std::array<std::array<Kelvane::IntegerInputBox, 2>, 3> pairBoxes;
    std::unique_ptr<EntityConfigInputList> entityList;
    Kelvane::SelectBox locationChooser;
    Kelvane::SelectBox raceChooser;
    // The special location the preview is made with; empty for none.
    std::string locationId;
    float tileSize = 32.0f;
    int zLevel = 0;
    // The preview's engine starts from this seed at each regeneration; tests fix it.
    std::uint64_t previewSeed = 0;
    unsigned previewedRevision = ~0u;
    // The location and race the preview was last made with.
    std::string previewedLocation;
    std::string previewedRace;
    // Incremented per regeneration, for tests and the benchmark.
    unsigned previews = 0;
    // The last refusal or failure of a save, shown until a save goes through.
    std::string notice;
    // A save that failed is tried again only after another change.
    unsigned failedRevision = ~0u;
    std::string failedName;
    // First stored record shown in the list.
    int listStart = 0;
    // Top of the saved records' list, under the form's second column; placed as the form is drawn.
    float savedTop = 0.0f;

  private:
    void handleHotkeys(Kelvane::InputManager& input);
    void handleViewKeys(Kelvane::InputManager& input, glm::vec2 pointer);
    bool keyboardHeld() const;
    void switchTo(int screenId);
    void leaveToMainMenu();
    void drawForm(glm::vec2 pointer);
    void drawMenuBar(Kelvane::InputManager& input, glm::vec2 pointer);
    void drawSavedSettings(Kelvane::InputManager& input, glm::vec2 pointer);
    void drawReadouts(glm::vec2 pointer);
    void buildPreviewChoosers();
    void takePreviewChoices();
    void drawPreviewChoosers();

    Kelvane::Renderer* ui = &uiRenderer;
    float scale = 1.0f;
    glm::vec2 window{0.0f, 0.0f};
    // The location key last acted on, so a choice acts once.
    std::string handledLocationKey;
};
