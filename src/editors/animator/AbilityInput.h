#pragma once
// The ability maker's panel: the texts, target, reach, times, costs, amplifier slots, requirements,
// animation and picture of one ability, and its effects as a list of rows, one effect each. The
// name and skill stay at the top; the rest lies in two columns of a scrolled area. The form it writes
// is the ability file's own; through the pass-through of its base only what was edited reaches the
// opened document, so values and keys the panel does not show come back as the file had them.

#include <memory>
#include <string>
#include <vector>

#include "Kelvane/widgets/FloatInputBox.h"
#include "Kelvane/widgets/InputBox.h"
#include "Kelvane/widgets/IntegerInputBox.h"
#include "Kelvane/widgets/MultiSelectBox.h"
#include "Kelvane/widgets/Scroll.h"
#include "Kelvane/widgets/SelectBox.h"
#include "editors/animator/AbilityEffectInput.h"
#include "editors/inputs/BaseEntityInput.h"
#include "editors/inputs/ImageInput.h"
#include "editors/inputs/InputList.h"

class EditorOptions;

class AbilityInput : public BaseEntityInput
{
  public:
    Kelvane::InputBox nameBox;
    Kelvane::InputBox descriptionBox;
    Kelvane::SelectBox skillBox;
    Kelvane::SelectBox targetBox;
    Kelvane::SelectBox animationBox;
    Kelvane::IntegerInputBox rangeBox;
    Kelvane::IntegerInputBox minRangeBox;
    Kelvane::FloatInputBox castTimeBox;
    Kelvane::FloatInputBox durationBox;
    Kelvane::FloatInputBox cooldownBox;
    Kelvane::IntegerInputBox offensiveBox;
    Kelvane::IntegerInputBox defensiveBox;
    Kelvane::IntegerInputBox utilityBox;
    Kelvane::IntegerInputBox staminaBox;
    Kelvane::IntegerInputBox healthBox;
    // The entity definition a use consumes; "" for none.
    Kelvane::SelectBox itemCostBox;
    // The item type a use consumes; no choice for none.
    Kelvane::SelectBox itemTypeCostBox;
    Kelvane::IntegerInputBox ammoBox;
    Kelvane::MultiSelectBox requireOneOfBox;
    Kelvane::MultiSelectBox requireAllBox;
    ImageInput imagePicker;
    InputList<AbilityEffectInput> effects{"Effects"};
    // The two-column area below the name; its offset counts from the top of the content.
    Kelvane::Scroll panelScroll;
    Kelvane::Rect scrolledArea;

    explicit AbilityInput(const EditorOptions& options);

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& definition) override;
    // Effect rows whose value the game cannot read, by their effect name.
    std::vector<std::string> missingChoices() const override;

    // A new row filled from one entry of an ability file: the effect's key and value.
    AbilityEffectInput& addEffectRow(const std::string& key, const nlohmann::json& value);
    bool holdsKeyboard() const;
    // A new picker on the current abilities sheet, keeping the chosen picture (after assets are read).
    void refreshImagePicker();
    // The input manager of the last input step, for the row buttons acted on while drawing.
    Kelvane::InputManager* lastInput = nullptr;
    glm::vec2 lastPointer{-1.0f, -1.0f};

  private:
    const EditorOptions* options;
    Kelvane::OptionMap requirementOptions;
    Kelvane::OptionMap itemTypeOptions;
    std::vector<Kelvane::InputBox*> boxes();
};
