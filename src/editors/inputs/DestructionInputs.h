#pragma once
// The panel of what the world does when an entity is destroyed: definitions removed or replaced
// everywhere, weathers replaced or started, day, night, fatigue and hearing switched off, the player
// moved, durability worn down, abilities and recipes learned and an animation played.

#include <array>
#include <string>
#include <vector>

#include "Kelvane/widgets/Checkbox.h"
#include "Kelvane/widgets/IntegerInputBox.h"
#include "Kelvane/widgets/MultiSelectBox.h"
#include "Kelvane/widgets/SelectBox.h"
#include "editors/inputs/BaseEntityInput.h"
#include "editors/inputs/EditorOptions.h"
#include "editors/inputs/EntryInputs.h"
#include "editors/inputs/InputList.h"

// One replacement of a definition by others. The boxes are empty until the holder hands the row its
// options.
class ChangeEntitiesInput : public BaseEntityInput
{
  public:
    Kelvane::SelectBox fromBox;
    Kelvane::MultiSelectBox toBox;

    ChangeEntitiesInput();

    void useOptions(const EditorOptions& options);
    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& entry) override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& entry) override;
    bool hasChoice() const { return fromBox.selectedId >= 0; }
    const char* choiceLabel() const { return "From"; }

  private:
    const EditorOptions* options = nullptr;
};

// One weather replaced by another.
class ChangeWeatherInput : public BaseEntityInput
{
  public:
    Kelvane::SelectBox fromBox;
    Kelvane::SelectBox toBox;

    ChangeWeatherInput();

    void useOptions(const EditorOptions& options);
    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& entry) override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& entry) override;
    bool hasChoice() const { return fromBox.selectedId >= 0 && toBox.selectedId >= 0; }
    const char* choiceLabel() const { return fromBox.selectedId < 0 ? "From" : "To"; }

  private:
    const EditorOptions* options = nullptr;
};

// One weather started around the place, or on a random map.
class TriggerWeatherInput : public BaseEntityInput
{
  public:
    Kelvane::SelectBox weatherBox;
    Kelvane::IntegerInputBox radiusBox;
    Kelvane::Checkbox randomMapBox;

    TriggerWeatherInput();

    void useOptions(const EditorOptions& options);
    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    // "random_map" may also be a number: any but 0 is on.
    void loadJson(const nlohmann::json& entry) override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& entry) override;
    bool hasChoice() const { return weatherBox.selectedId >= 0; }
    const char* choiceLabel() const { return "Weather"; }

  private:
    const EditorOptions* options = nullptr;
};

class OnDestructionInput : public BaseEntityInput
{
  public:
    static constexpr std::size_t flagCount = 8;

    Kelvane::MultiSelectBox destroyBox;
    InputList<ChangeEntitiesInput> changeEntities{"Change entities globally"};
    InputList<ChangeWeatherInput> changeWeather{"Change weather"};
    InputList<TriggerWeatherInput> triggerWeather{"Trigger Weather"};
    // In drawing order: trigger weather now, disable day, night, fatigue, hearing, drinkable blood,
    // infinite craft durability, enable teleport.
    std::array<Kelvane::Checkbox, flagCount> flagBoxes;
    TruePositionInput movePlayer{"Move player to"};
    Kelvane::IntegerInputBox reduceDurabilityBox;
    Kelvane::MultiSelectBox abilitiesBox;
    Kelvane::MultiSelectBox recipesBox;
    // Options by animation number, which is what the game reads.
    Kelvane::SelectBox animationBox;

    explicit OnDestructionInput(const EditorOptions& options);

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    // The two change lists are written as [] when empty, as the game reads nothing else; the player
    // is moved only to a whole position.
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 43; }
    std::vector<std::string> missingChoices() const override;

  private:
    const EditorOptions* options;
};
