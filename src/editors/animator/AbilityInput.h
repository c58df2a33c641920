#pragma once
// The ability maker's panel: the texts, target, reach, times, costs, animation and picture of one
// ability, and its effects as rows of an effect name and a value. The form it writes is the ability
// file's own; through the pass-through of its base only what was edited reaches the opened document,
// so values and keys the panel does not show come back as the file had them.

#include <memory>
#include <string>
#include <vector>

#include "Kelvane/widgets/FloatInputBox.h"
#include "Kelvane/widgets/InputBox.h"
#include "Kelvane/widgets/IntegerInputBox.h"
#include "Kelvane/widgets/SelectBox.h"
#include "editors/inputs/BaseEntityInput.h"

class EditorOptions;

struct AbilityEffectRow
{
    // Keyed by the effect's name in the file.
    Kelvane::SelectBox kindBox;
    // The value as the file writes it: a number, "low, high", or a name.
    Kelvane::InputBox valueBox;
};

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
    Kelvane::IntegerInputBox staminaBox;
    Kelvane::IntegerInputBox healthBox;
    Kelvane::IntegerInputBox imageBox;
    std::vector<std::unique_ptr<AbilityEffectRow>> effectRows;

    explicit AbilityInput(const EditorOptions& options);

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& definition) override;
    // Effect rows whose value the game cannot read, by their effect name.
    std::vector<std::string> missingChoices() const override;

    // A new row for the effect (its name in the file) holding the value text.
    AbilityEffectRow& addEffectRow(const std::string& effect, const std::string& value);
    void removeEffectRow(std::size_t index);
    bool holdsKeyboard() const;
    // The input manager of the last input step, for the row buttons acted on while drawing.
    Kelvane::InputManager* lastInput = nullptr;
    glm::vec2 lastPointer{-1.0f, -1.0f};

  private:
    const EditorOptions* options;
    std::map<std::string, std::string> effectNames;
    std::vector<Kelvane::InputBox*> boxes();
};
