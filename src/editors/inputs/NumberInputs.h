/*
 * Five independent panels behind the common BaseEntityInput interface. Each keeps its state in its
 * public boxes: reset puts the starting values there, loadJson overwrites them from a definition,
 * and saveJson writes them out again. The constructors that build boxes also reset them, so a new
 * panel can be drawn without loading anything.
 */
#pragma once
// Small panels of one or two numbers, a flag or a colour: weight, experience, lifetime, swimming and
// the minimap pixel.

#include "Kelvane/widgets/Checkbox.h"
#include "Kelvane/widgets/FloatInputBox.h"
#include "Kelvane/widgets/IntegerInputBox.h"
#include "editors/inputs/BaseEntityInput.h"
#include "editors/inputs/ColorInput.h"

// Both values sit at the top level of the definition, as "weight" and "extra_weight", not inside
// an object of their own.
class WeightInput : public BaseEntityInput
{
  public:
    Kelvane::FloatInputBox weightBox;
    Kelvane::FloatInputBox extraWeightBox;

    WeightInput();

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    // "extra_weight" only when it is not 0.
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 74; }
};

// Level and experience are whole numbers stored together in the "experience_gainer" object, and
// both are written on every save, zeros included.
class ExperienceGainerInput : public BaseEntityInput
{
  public:
    Kelvane::IntegerInputBox levelBox;
    Kelvane::IntegerInputBox experienceBox;

    ExperienceGainerInput();

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 21; }
};

// One decimal number, stored directly as the value of "temporary".
class TemporaryInput : public BaseEntityInput
{
  public:
    Kelvane::FloatInputBox timeBox;

    TemporaryInput();

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 67; }
};

// A single flag, stored as "swimming" in the "water" object; it starts unchecked.
class WaterInput : public BaseEntityInput
{
  public:
    Kelvane::Checkbox swimmingBox;

    WaterInput();

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    // No Tab stop: a focus passed on ends here.
    bool focusNext(bool& pass) override { return pass; }
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 72; }
};

// Wraps one ColorInput and forwards each step to it, adding only the member name "minimap_pixel".
class MinimapPixelInput : public BaseEntityInput
{
  public:
    ColorInput color{"Pixel Color"};

    MinimapPixelInput() = default;

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    // The colour takes no Tab focus through this panel; pass goes back unchanged, as in
    // WaterInput.
    bool focusNext(bool& pass) override { return pass; }
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 38; }
};
