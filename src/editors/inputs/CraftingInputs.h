#pragma once
// The panels of how a thing is made and what it counts as when making others: the recipe with its
// tools, places and ingredients, and the tool types an item serves as.

#include <map>
#include <string>
#include <vector>

#include "Kelvane/widgets/IntegerInputBox.h"
#include "Kelvane/widgets/MultiSelectBox.h"
#include "Kelvane/widgets/SelectBox.h"
#include "editors/inputs/BaseEntityInput.h"
#include "editors/inputs/EditorOptions.h"
#include "editors/inputs/InputList.h"

// One element of an ingredient or tool list: a chosen "id" and a number beside it. The choice box is
// empty until the holder hands the row its options; an id no option has is kept as written.
class ChoiceAmountRow : public BaseEntityInput
{
  public:
    Kelvane::SelectBox choiceBox;
    Kelvane::IntegerInputBox amountBox;

    void useOptions(const EditorOptions& options);
    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& entry) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& entry) override;
    bool hasChoice() const { return choiceBox.selectedId >= 0; }
    const char* choiceLabel() const { return choiceName; }

  protected:
    // Keyed rows choose an entity definition by its text id, the others a type by its number.
    ChoiceAmountRow(const char* choiceName, const char* amountName, const char* amountKey, bool keyed);
    virtual const std::map<std::string, std::string>& keyedOptions(const EditorOptions& options) const;
    virtual const std::map<int, std::string>& plainOptions(const EditorOptions& options) const;

  private:
    const char* choiceName;
    const char* amountName;
    const char* amountKey;
    bool keyed;
    const EditorOptions* options = nullptr;
};

class CraftableResourceInput : public ChoiceAmountRow
{
  public:
    CraftableResourceInput() : ChoiceAmountRow("Entity", "Amount", "amount", true) {}

  protected:
    const std::map<std::string, std::string>& keyedOptions(const EditorOptions& options) const override;
};

class CraftableResourceTypeInput : public ChoiceAmountRow
{
  public:
    CraftableResourceTypeInput() : ChoiceAmountRow("Type", "Amount", "amount", false) {}

  protected:
    const std::map<int, std::string>& plainOptions(const EditorOptions& options) const override;
};

class ToolInput : public ChoiceAmountRow
{
  public:
    ToolInput() : ChoiceAmountRow("Type", "Quality", "quality", false) {}

  protected:
    const std::map<int, std::string>& plainOptions(const EditorOptions& options) const override;
};

class CraftableInput : public BaseEntityInput
{
  public:
    Kelvane::MultiSelectBox toolsBox;
    Kelvane::IntegerInputBox timeBox;
    Kelvane::IntegerInputBox magicSlotsBox;
    Kelvane::MultiSelectBox biomesBox;
    Kelvane::MultiSelectBox backgroundsBox;
    InputList<CraftableResourceInput> resources{"Resources"};
    InputList<CraftableResourceTypeInput> resourceTypes{"Resource Types"};
    Kelvane::IntegerInputBox cooldownBox;

    explicit CraftableInput(const EditorOptions& options);

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    // Both ingredient lists are written, [] when empty, as the mod checker asks for both keys.
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 14; }
    std::vector<std::string> missingChoices() const override;

  private:
    const EditorOptions* options;
    std::vector<std::string> unknownBackgrounds;
};

class ToolsInput : public BaseEntityInput
{
  public:
    InputList<ToolInput> tools{"Tools"};

    explicit ToolsInput(const EditorOptions& options);

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    // Null for no rows, as the game reads it.
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 68; }
    std::vector<std::string> missingChoices() const override;

  private:
    const EditorOptions* options;
};
