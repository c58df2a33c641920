#pragma once
// The panels of what an entity yields, holds and offers on use: its products per production action,
// the kind and size of container it is, and the ability, recipe and skill its use gives.

#include <string>
#include <vector>

#include "Kelvane/widgets/IntegerInputBox.h"
#include "Kelvane/widgets/SelectBox.h"
#include "editors/inputs/BaseEntityInput.h"
#include "editors/inputs/EditorOptions.h"
#include "editors/inputs/InputList.h"

// One product: the action that yields it, its chance, the definition produced and its amount range.
// The boxes are empty until the holder hands the row its options.
class ProductInput : public BaseEntityInput
{
  public:
    Kelvane::SelectBox entityBox;
    Kelvane::SelectBox actionBox;
    Kelvane::IntegerInputBox amountMinimumBox;
    Kelvane::IntegerInputBox amountMaximumBox;
    Kelvane::IntegerInputBox chanceBox;

    ProductInput();

    void useOptions(const EditorOptions& options);
    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadEntry(const std::string& action, const nlohmann::json& entry);
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    // Adds the entry under its action in "producer"."products" of the definition.
    void saveJson(nlohmann::json& definition) override;
    bool hasChoices() const { return actionBox.selectedId >= 0 && entityBox.selectedId >= 0; }

  private:
    const EditorOptions* options = nullptr;
};

class ProducerInput : public BaseEntityInput
{
  public:
    InputList<ProductInput> products{"Produces"};
    Kelvane::IntegerInputBox timeBox;
    Kelvane::IntegerInputBox delayBox;

    explicit ProducerInput(const EditorOptions& options);

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    // A product without its action or entity is not written; none at all writes "products": null.
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 52; }
    std::vector<std::string> missingChoices() const override;

  private:
    const EditorOptions* options;
};

class ContainerInput : public BaseEntityInput
{
  public:
    Kelvane::SelectBox typeBox;
    Kelvane::IntegerInputBox capacityBox;

    ContainerInput();

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    // A type past the four known ones is kept as written.
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 12; }
};

class UsableInput : public BaseEntityInput
{
  public:
    Kelvane::SelectBox abilityBox;
    Kelvane::SelectBox recipeBox;
    Kelvane::SelectBox skillBox;

    explicit UsableInput(const EditorOptions& options);

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    // While the ability list is open, the highlighted ability's card stands beside the box.
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    // "skill_p" only when a skill is chosen.
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 70; }

  private:
    const EditorOptions* options;
};
