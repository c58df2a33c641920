#pragma once
// The panels of an entity's fighting values: its weapon with one row per damage entry, its armour and
// its durability.

#include <array>
#include <string>
#include <vector>

#include "Kelvane/widgets/Checkbox.h"
#include "Kelvane/widgets/FloatInputBox.h"
#include "Kelvane/widgets/IntegerInputBox.h"
#include "Kelvane/widgets/SelectBox.h"
#include "editors/inputs/BaseEntityInput.h"
#include "editors/inputs/EditorOptions.h"
#include "editors/inputs/InputList.h"

// One damage entry of a weapon; the value is the entry object. Its type box is empty until the
// holder hands it the options.
class DamageInput : public BaseEntityInput
{
  public:
    // The option that stands for a "dmg_type" no damage type has, kept as written.
    static constexpr int unknownType = -100;

    Kelvane::IntegerInputBox minimumBox;
    Kelvane::IntegerInputBox maximumBox;
    Kelvane::SelectBox typeBox;

    DamageInput();

    void useOptions(const EditorOptions& options);
    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& entry) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& entry) override;

  private:
    const EditorOptions* options = nullptr;
    std::string unknownName;
};

class WeaponInput : public BaseEntityInput
{
  public:
    Kelvane::SelectBox typeBox;
    Kelvane::Checkbox twoHandedBox;
    Kelvane::IntegerInputBox rangeBox;
    Kelvane::FloatInputBox speedBox;
    Kelvane::IntegerInputBox hitBonusBox;
    Kelvane::IntegerInputBox parryBonusBox;
    Kelvane::SelectBox animationBox;
    Kelvane::Checkbox fragileBox;
    Kelvane::FloatInputBox criticalHitBox;
    InputList<DamageInput> damage{"Damage"};

    explicit WeaponInput(const EditorOptions& options);

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 73; }
    // The game's equipping plans look weapons up by their type; a damage range must not run backwards.
    std::vector<std::string> missingChoices() const override;

  private:
    const EditorOptions* options;
};

class ArmorInput : public BaseEntityInput
{
  public:
    static constexpr int boxCount = 10;
    std::array<Kelvane::IntegerInputBox, boxCount> boxes;

    ArmorInput();

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 4; }
};

class DurabilityInput : public BaseEntityInput
{
  public:
    Kelvane::IntegerInputBox durabilityBox;
    Kelvane::IntegerInputBox damagePerLossBox;
    Kelvane::Checkbox unchangeableBox;

    DurabilityInput();

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    // "durability" is a bare number or the object of all three.
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 18; }
};
