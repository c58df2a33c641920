#pragma once
// The panels of a creature's vital values: health and the corpses it leaves per damage type, stamina,
// the statistics a spawned creature draws its values from, and sight.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Kelvane/widgets/Checkbox.h"
#include "Kelvane/widgets/FloatInputBox.h"
#include "Kelvane/widgets/IntegerInputBox.h"
#include "Kelvane/widgets/SelectBox.h"
#include "editors/inputs/BaseEntityInput.h"
#include "editors/inputs/EditorOptions.h"

class HealthInput : public BaseEntityInput
{
  public:
    // The corpse of damage type 8 stands for every type without a corpse of its own.
    static constexpr int anyDamage = 8;

    Kelvane::IntegerInputBox healthBox;
    std::map<int, Kelvane::SelectBox> corpseBoxes;
    std::map<int, std::string> corpseLabels;

    explicit HealthInput(const EditorOptions& options);

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    // "corpse" is one definition id (the corpse of any damage) or a list of {"damage_type", "id"}.
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    // A lone corpse of any damage is written as its id; anything else as the list.
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 27; }

  private:
    void buildCorpseBox(int damageType, const std::string& name);

    const EditorOptions* options;
};

class StaminaInput : public BaseEntityInput
{
  public:
    Kelvane::IntegerInputBox staminaBox;
    Kelvane::IntegerInputBox fatigueBox;
    Kelvane::FloatInputBox staminaRegenBox;

    StaminaInput();

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 63; }
};

class StatisticsInput : public BaseEntityInput
{
  public:
    // Five [minimum, maximum] pairs in boxes 0 to 9, then six single values.
    static constexpr int pairCount = 5;
    static constexpr int boxCount = 16;

    std::array<Kelvane::IntegerInputBox, boxCount> statBoxes;
    Kelvane::FloatInputBox healthRegenBox;
    Kelvane::FloatInputBox healthRegenTickBox;

    StatisticsInput();

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    // The pairs always; the single values only when not 0.
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 64; }
    // A pair whose minimum is above its maximum, which no creature can be spawned from.
    std::vector<std::string> missingChoices() const override;

    // The totals of the minimums and of the maximums, wide enough for five boxes at their largest.
    std::int64_t minimumSum() const;
    std::int64_t maximumSum() const;
    std::string sumLine() const;
};

class SightInput : public BaseEntityInput
{
  public:
    Kelvane::IntegerInputBox rangeBox;
    Kelvane::Checkbox infravisionCheckbox;
    Kelvane::Checkbox threeSixtyCheckbox;
    Kelvane::Checkbox ignoreInfraPenaltyCheckbox;

    SightInput();

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 60; }
};
