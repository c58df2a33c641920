#pragma once
// The panels of what happens on a tile when something enters it, and of the map objects that lead
// elsewhere or open: the entry trigger, the openable's other state, the map connector, and the
// position boxes the entry and destruction triggers share.

#include <array>
#include <map>
#include <string>
#include <vector>

#include "Kelvane/widgets/Checkbox.h"
#include "Kelvane/widgets/FloatInputBox.h"
#include "Kelvane/widgets/InputBox.h"
#include "Kelvane/widgets/IntegerInputBox.h"
#include "Kelvane/widgets/MultiSelectBox.h"
#include "Kelvane/widgets/SelectBox.h"
#include "editors/inputs/BaseEntityInput.h"
#include "editors/inputs/EditorOptions.h"
#include "editors/inputs/GlyphInputs.h"

// The "Move player to" text beside a position's boxes; `at` is the row's top left.
void drawMovePlayerLabel(Kelvane::Renderer& renderer, glm::vec2 at, float depth);
// While the box's list is open on an ability, that ability's card beside the box.
void drawHighlightedAbility(Kelvane::Renderer& renderer, const Kelvane::SelectBox& box,
                            const std::map<std::string, std::string>& abilities);

// A place on the map; the value is the object of the holder's key. The game takes a position only
// with all three axes, so it is written whole or not at all.
class TruePositionInput : public BaseEntityInput
{
  public:
    // x, y, z.
    std::array<Kelvane::IntegerInputBox, 3> axisBoxes;

    // The label names the position when it is partly filled.
    explicit TruePositionInput(std::string label = "Position");

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    // An axis the object lacks leaves its box as it was.
    void loadJson(const nlohmann::json& object) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    // All three axes, or, with any box empty, none: the holder's value stays as it was.
    void saveJson(nlohmann::json& object) override;
    // The empty axes of a partly filled position.
    std::vector<std::string> missingChoices() const override;

    bool filled(std::size_t axis) const;

  private:
    std::string label;
};

class OnEnterInput : public BaseEntityInput
{
  public:
    Kelvane::MultiSelectBox abilitiesBox;
    Kelvane::FloatInputBox chanceBox;
    Kelvane::Checkbox onlyPlayerBox;
    TruePositionInput teleport{"Move player to"};
    // Options by race number, which is what the game reads.
    Kelvane::SelectBox raceBox;
    Kelvane::Checkbox confirmBox;
    Kelvane::InputBox headerBox;
    Kelvane::InputBox descriptionBox;

    explicit OnEnterInput(const EditorOptions& options);

    // The header and description take input only while shown.
    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 44; }
    std::vector<std::string> missingChoices() const override { return teleport.missingChoices(); }

  private:
    const EditorOptions* options;
};

class OpenableInput : public BaseEntityInput
{
  public:
    Kelvane::Checkbox blockLightBox;
    Kelvane::Checkbox collidableBox;
    Kelvane::InputBox descriptionBox;
    GlyphInput glyph;
    Kelvane::IntegerInputBox heightBox;

    OpenableInput();

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void update(float elapsedMs) override { glyph.update(elapsedMs); }
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 45; }
    std::vector<std::string> missingChoices() const override { return glyph.missingChoices(); }
};

class MapConnectorInput : public BaseEntityInput
{
  public:
    Kelvane::SelectBox oppositeBox;
    Kelvane::IntegerInputBox zLevelBox;

    explicit MapConnectorInput(const EditorOptions& options);

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    // A bare number is the z-level alone.
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 36; }

  private:
    const EditorOptions* options;
};
