/*
 * Declares four panels that each edit one section of an entity definition, with a widget for each
 * value and nested inputs for the picture and the damage. BaseEntityInput drives them: resetPanel
 * calls reset, loadDefinition calls loadJson and then saveJson, and saveOnto calls saveJson again
 * and merges the changes into the stored definition. The widgets hold the only copy of the values
 * being edited. Two panels also read their choices from an EditorOptions owned elsewhere.
 */
#pragma once
// The panels of what an entity does to the tiles around it: the light it gives, the liquid it holds
// or turns into another definition, and the damage it deals to what enters its tile.

#include "Kelvane/widgets/Checkbox.h"
#include "Kelvane/widgets/FloatInputBox.h"
#include "Kelvane/widgets/IntegerInputBox.h"
#include "Kelvane/widgets/SelectBox.h"
#include "editors/inputs/BaseEntityInput.h"
#include "editors/inputs/EditorOptions.h"
#include "editors/inputs/ImageInput.h"
#include "editors/inputs/WeaponInputs.h"

class LightSourceInput : public BaseEntityInput
{
  public:
    Kelvane::IntegerInputBox rangeBox;
    // Saved as "finish"; a reset shows -1, not 0.
    Kelvane::IntegerInputBox durationBox;
    // The picture shown while lit, kept inside "light_source".
    ImageInput picker;

    LightSourceInput();

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 33; }
};

class LiquidSourceInput : public BaseEntityInput
{
  public:
    // The selected id, not the caption, is what "type" stores.
    Kelvane::SelectBox typeBox;
    Kelvane::IntegerInputBox limitBox;
    // Captioned "Spawn entity on hit", but stored as "base_liquid_cover".
    Kelvane::Checkbox coverBox;

    LiquidSourceInput();

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    // A liquid past the known ones is kept as written.
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    // "base_liquid_cover" only when on.
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 34; }
};

class TransformLiquidInput : public BaseEntityInput
{
  public:
    // Holds the key of an entity definition, or no choice, which loadJson takes from an empty
    // text.
    Kelvane::SelectBox swapBox;
    Kelvane::IntegerInputBox limitBox;

    explicit TransformLiquidInput(const EditorOptions& options);

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 69; }

  private:
    // Not owned: the options must outlive the panel, as reset and loadJson read the entity list
    // through this pointer whenever they run.
    const EditorOptions* options;
};

class DamageApplierInput : public BaseEntityInput
{
  public:
    // Reads and writes its members in the same "damage_applier" object as the boxes below, and
    // comes before them in the Tab order.
    DamageInput damage;
    Kelvane::FloatInputBox durationBox;
    Kelvane::FloatInputBox tickBox;
    Kelvane::SelectBox animationBox;
    // Captioned "Destroy on trigger", stored as "break_on_entry".
    Kelvane::Checkbox breakBox;

    explicit DamageApplierInput(const EditorOptions& options);

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 16; }

  private:
    // Not owned, and must outlive the panel; the animation list is read through it at each reset.
    const EditorOptions* options;
};
