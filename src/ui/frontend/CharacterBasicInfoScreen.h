#pragma once
// The middle page of the player creation: name, sex, race and subrace, the portrait and the three
// starting skills with their gear. Immediate-mode: each drawing call lays out its widgets, draws them and
// reacts to the pointer in the same call. The choices stay here until the character is made.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Kelvane/app/IGameScreen.h"
#include "Kelvane/render/Color.h"
#include "Kelvane/render/Rect.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/widgets/Button.h"
#include "Kelvane/widgets/InputBox.h"
#include "Kelvane/widgets/Scroll.h"
#include "components/Glyph.h"
#include "data/portraits/PortraitSelection.h"

namespace Kelvane {
class IMainGame;
class InputManager;
class Manager;
} // namespace Kelvane

class CharacterBasicInfoScreen : public Kelvane::IGameScreen
{
  public:
    // The appearance rows in the order they are listed and composed: row type and label message.
    static const std::vector<std::pair<int, int>>& appearanceRows();

    CharacterBasicInfoScreen();

    void build() override {}
    void destroy() override {}
    // Thumbnails, the portrait parts of the chosen race and a random appearance.
    void onEntry() override;
    // Forgets name, sex, race, skills and gear; the look and the race page stay.
    void onExit() override;
    void input() override;
    void update(float milliseconds) override;
    void draw() override {}

    // The page reads the pointer and the keys through this game's input.
    void setGame(Kelvane::IMainGame* owner) { game = owner; }

    void layout(const Kelvane::Rect& content, Kelvane::Renderer& renderer);
    void drawPanels(Kelvane::Renderer& renderer);
    void drawPortraitPreview(Kelvane::Renderer& renderer);
    void drawRaceGrid(Kelvane::Renderer& renderer);
    void drawAppearanceList(Kelvane::Renderer& renderer);
    void drawNameAndSex(Kelvane::Renderer& renderer);
    void drawSkillList(Kelvane::Renderer& renderer);
    void drawStartingGear(Kelvane::Renderer& renderer);
    void drawScrollBars(Kelvane::Renderer& renderer);
    void drawRandomNameButton(Kelvane::Renderer& renderer);

    // --- The appearance.
    void randomiseAppearance();
    void setLayerColour(Kelvane::Color colour, int layerType);
    void refreshRaceThumbnails();
    // Makes the portrait parts of the chosen race, subrace and sex current.
    void selectCurrentParts() const;
    // The parts of a row's group for the current selection; 0 for an empty group.
    static int groupSize(int rowType);
    // The chosen combination of a row; empty when the row has no choice.
    PortraitCombination chosenPart(int rowType) const;
    // The portrait as the preview shows it: a later row's layer replaces an earlier one of its type; a
    // layer without a stored colour takes its first offered colour, else white.
    std::vector<PortraitLayer> portraitLayers() const;
    // The palette of a colour row, and the layer type its colour is offered from (0 when none).
    std::pair<int, std::vector<Kelvane::Color>> offeredColours(int rowType) const;
    // A colour picked from the open palette.
    void pickColour(Kelvane::Color colour);
    // A click on a row's arrows: -1 back, +1 on, wrapping.
    void stepPart(int rowType, int step);
    // A click on a subrace arrow: +1 the next subrace in key order, -1 the one before; rerolls.
    void stepSubrace(int step);
    void chooseRace(const std::string& race);
    void chooseSex(int newSex);

    // --- The skills and gear.
    // A left click on a skill row: drops a chosen skill, adds one while fewer than three are chosen.
    void clickSkill(const std::string& skillId);
    void deselectSkill(const std::string& skillId);
    // A click on a gear button: the item becomes the group's choice.
    void chooseGear(const std::string& skillId, std::size_t group, bool second);
    void applyStartingSkills(Kelvane::Manager& manager, int entity) const;
    // (item definition name, amount) in skill order, then group order, first before second.
    std::vector<std::pair<std::string, int>> chosenStartingItems() const;

    Kelvane::InputBox nameBox;
    int sex = 1;
    std::string raceId;
    std::string subraceId;
    int racePage = 0;
    std::set<std::string> chosenSkills;
    std::map<std::string, std::set<std::string>> chosenGear;
    std::map<int, int> partChoice;
    std::map<int, Kelvane::Color> layerColours;
    int pickerLayerType = 0;
    std::map<std::string, Glyph> raceThumbnails;
    int diceFrame = 0;
    float diceTimer = -1.0f;
    Kelvane::Scroll skillScroll;
    Kelvane::Scroll appearanceScroll;
    Kelvane::Button randomiseButton;

    Kelvane::Rect lastContent;
    Kelvane::Rect panels[3];
    // How much lower than the panels' tops their contents begin, below a tall title (panelTitleDrop).
    float titleDrop = 0.0f;
    Kelvane::Rect portraitRect;
    Kelvane::Rect raceGridRect;
    Kelvane::Rect appearanceRect;

  private:
    // The first of the current font and the page's smaller ones (3, then 4) in which the text fits
    // `width` on one line; the smallest when none does. The current font stays.
    int fittingFont(Kelvane::Renderer& renderer, const std::string& text, float width) const;
    Kelvane::InputManager* inputManager() const;
    glm::vec2 pointer() const;
    // A left click without shift this frame.
    bool clicked() const;
    void consumeClick() const;
    void rewindScroll(Kelvane::Scroll& scroll) const;
    void buildNameBox();
    void buildRandomiseButton(const Kelvane::Rect& content);
    void drawPanelHeader(Kelvane::Renderer& renderer, int message, const Kelvane::Rect& panel,
                         const std::string& text);
    void drawColourPicker(Kelvane::Renderer& renderer, const Kelvane::Rect& swatch);
    void drawSkillRow(Kelvane::Renderer& renderer, const std::string& skillId, int row, const Kelvane::Rect& clip);
    void drawGearChoice(Kelvane::Renderer& renderer, const std::string& skillId, std::size_t group, bool second,
                        const Kelvane::Rect& button);

    Kelvane::IMainGame* game = nullptr;
    bool diceClicked = false;
};
