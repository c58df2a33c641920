#pragma once
// Screen 10, the road into play: pick a saved world from the list, or set up a new one, watch its
// history run, save it and play. The world itself is made, saved and loaded by the NewWorld routines;
// the screen decides when, and shows the list, the form, the preview map and a status line around them.
//
// While a history run goes (and until the world is saved after it) nothing that would replace, load
// or delete the world reacts; Escape stops the run instead of leaving.

#include <map>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "Kelvane/app/IGameScreen.h"
#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/Rect.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/text/TextLabel.h"
#include "Kelvane/widgets/Button.h"
#include "Kelvane/widgets/InputBox.h"
#include "Kelvane/widgets/Scroll.h"
#include "Kelvane/widgets/SelectBox.h"
#include "worldgen/NewWorld.h"

namespace Kelvane {
class InputManager;
}

class WorldGenerationScreen : public Kelvane::IGameScreen
{
  public:
    WorldGenerationScreen();

    void build() override {}
    void destroy() override;
    void onEntry() override;
    void onExit() override;
    // Polls SDL's events, then processInput.
    void input() override;
    void update(float milliseconds) override;
    void draw() override;

    // One frame's input after the events are in.
    void processInput();
    // Queues the whole frame without touching OpenGL.
    void drawScreen();
    void layOut();

    // Every world folder of the saves folder: the readable ones into the world's summaries, the damaged
    // ones into damagedWorlds; nothing is written.
    void loadWorldList();
    // Deletes the saves, backups and settlement logs of one listed world, damaged or not; a name that
    // is not a single folder name deletes nothing.
    void deleteWorld(const std::string& folder);
    void drawWorldList();
    void drawWorldListHeader();

    void buildFormWidgets();
    void buildButtons();
    void drawFormHeader();
    void drawForm();
    void drawStatusLine();
    void buttonGenerate();
    void buttonNewSeed();
    void buttonSimulate();
    void buttonCreate();
    void buttonPlay();
    void simulateMoreYears();
    void onWorldNameChanged(const std::string& text);

    void drawWorldPreview();
    void handleZoom();
    void handleDrag();
    // The rows and columns of the world that can show in the viewport, as [first, last] each.
    struct VisibleRange
    {
        int firstColumn, lastColumn, firstRow, lastRow;
    };
    VisibleRange visibleRegions(int worldSize, float side, glm::vec2 offset) const;

    // A history run goes, or its world is not yet saved.
    bool runGoing() const { return !world.historyRunner.stopped || runInProgress; }
    bool hasSelection() const { return !world.chosenWorld.empty(); }
    // The missing mods of a listed world, worked out when the list was read.
    const std::vector<std::string>& missingModsOf(const std::string& folder) const;

    // The list (worldSummaries), the selection (chosenWorld) and the typed texts live here.
    NewWorld world;
    std::map<std::string, std::vector<std::string>> missingMods;
    // A world of the list that cannot be played: what of its summary read, and why, in the player's
    // words. It is shown and can be deleted, never chosen.
    struct DamagedWorld
    {
        nlohmann::json summary;
        std::string reason;
    };
    std::map<std::string, DamagedWorld> damagedWorlds;
    // Every folder of the list, readable and damaged, in folder order.
    std::vector<std::string> listedFolders;
    Kelvane::Scroll listScroll;
    Kelvane::SelectBox worldSizeBox;
    Kelvane::SelectBox civilizationsBox;
    Kelvane::InputBox seedBox;
    Kelvane::SelectBox yearsBox;
    Kelvane::InputBox worldNameBox;
    std::string lastRejectedName;
    Kelvane::TextLabel errorLine;
    bool fullWindowMap = false;
    std::map<int, Kelvane::Button> buttons;
    float zoom = 1.0f;
    // Set while the runner runs; cleared by the save once every task of the run has finished.
    bool runInProgress = false;
    float panX = 0.0f;
    float panY = 0.0f;
    bool dragging = false;
    glm::vec2 lastPointer{0.0f, 0.0f};
    bool debugMarks = false;
    Kelvane::Rect mainPanel;
    Kelvane::Rect mapPanel;
    Kelvane::Rect mapViewport;
    Kelvane::Rect listPanel;
    Kelvane::Rect formPanel;
    // Where the list's title line was last drawn; the entries start below it.
    float listTitleY = 0.0f;
    Kelvane::Renderer renderer;
    Kelvane::Camera2D camera;
    // Set when the screen was left; what the frame's input still holds is no longer its own.
    bool exited = false;

  private:
    Kelvane::InputManager& inputManager();
    void newWorldFromScratch();
    void syncWorldChoices();
    void handleRunKeys(Kelvane::InputManager& input);
    void handleFormInput(Kelvane::InputManager& input, glm::vec2 pointer);
    void finishRun();
    void drawRegion(int index, int worldSize, float side, glm::vec2 offset, glm::vec2 pointer);
    void drawCaravans(int worldSize, float side, glm::vec2 offset);
    // The player's glyph over its region's square; the caller holds the entity manager's lock.
    void drawPlayerMarker(const Kelvane::Rect& square, glm::vec2 pointer);
    glm::vec2 regionCorner(int index, int worldSize, float side, glm::vec2 offset) const;
};
