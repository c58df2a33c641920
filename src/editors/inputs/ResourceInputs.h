#pragma once
// The panels of an entity's resource side: the resource it is (type, affix, magic and quality), and
// the resources it scatters around itself now and again.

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

class ResourceInput : public BaseEntityInput
{
  public:
    Kelvane::SelectBox typeBox;
    Kelvane::InputBox affixBox;
    Kelvane::IntegerInputBox magicIngredientBox;
    Kelvane::IntegerInputBox qualityBox;

    explicit ResourceInput(const EditorOptions& options);

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    // A type no loaded mod names is kept as written.
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    // No Tab stop: the chain passes over this panel.
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 55; }

  private:
    const EditorOptions* options;
};

class RandomResourceInput : public BaseEntityInput
{
  public:
    Kelvane::MultiSelectBox entitiesBox;
    Kelvane::MultiSelectBox spawnOnBox;
    Kelvane::IntegerInputBox minAmountBox;
    Kelvane::IntegerInputBox maxAmountBox;
    Kelvane::IntegerInputBox minDistanceBox;
    Kelvane::IntegerInputBox maxDistanceBox;
    Kelvane::FloatInputBox spawnChanceBox;
    Kelvane::IntegerInputBox spawnRollsBox;
    Kelvane::FloatInputBox respawnRateBox;
    Kelvane::Checkbox delaySpawnBox;
    Kelvane::FloatInputBox multiplyChanceBox;
    Kelvane::Checkbox multiplySameBox;

    explicit RandomResourceInput(const EditorOptions& options);

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 53; }

  private:
    const EditorOptions* options;
};
