#pragma once
// Panels that pick a list of registry keys: the dialogues, abilities and tags of an entity.

#include <map>
#include <string>

#include "Kelvane/widgets/MultiSelectBox.h"
#include "editors/inputs/BaseEntityInput.h"
#include "editors/inputs/EditorOptions.h"

class KeyListInput : public BaseEntityInput
{
  public:
    Kelvane::MultiSelectBox box;

    KeyListInput(std::string key, std::string label, const std::map<std::string, std::string>& options);

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    // Takes an array of keys, an object's member values, or one key alone; a key no option has is kept
    // as an extra option marked unknown.
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    // The keys in the order they were picked.
    void saveJson(nlohmann::json& definition) override;

  protected:
    std::string key;
    std::string label;
    const std::map<std::string, std::string>* options;
};

class DialogueInput : public KeyListInput
{
  public:
    explicit DialogueInput(const EditorOptions& options) : KeyListInput("dialogues", "Dialogues", options.dialogues) {}
    int componentTypeId() const override { return 17; }
};

class AbilityUserInput : public KeyListInput
{
  public:
    explicit AbilityUserInput(const EditorOptions& options)
        : KeyListInput("ability_user", "Abilities", options.abilities)
    {
    }
    // Also shows the card of the ability under the pointer in the open list.
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    int componentTypeId() const override { return 1; }
};

class TagsInput : public KeyListInput
{
  public:
    explicit TagsInput(const EditorOptions& options) : KeyListInput("tags", "Tags", options.tags) {}
    int componentTypeId() const override { return 66; }
};
