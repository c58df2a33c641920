#pragma once
// The panels of an entity's texts: its name and description, its occupation, its item type and
// picture, and the names of its attacks.

#include <string>
#include <vector>

#include "Kelvane/widgets/InputBox.h"
#include "Kelvane/widgets/SelectBox.h"
#include "editors/inputs/BaseEntityInput.h"
#include "editors/inputs/EditorOptions.h"
#include "editors/inputs/ImageInput.h"
#include "editors/inputs/InputList.h"
#include "editors/inputs/SingleValueInputs.h"

class NameInput : public BaseEntityInput
{
  public:
    Kelvane::InputBox nameBox;
    // Multi-line: Enter starts a new line.
    Kelvane::InputBox descriptionBox;

    NameInput();

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 42; }
};

class PersonaInput : public BaseEntityInput
{
  public:
    Kelvane::InputBox occupationBox;

    PersonaInput();

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 49; }
};

class ItemInput : public BaseEntityInput
{
  public:
    Kelvane::SelectBox typeBox;
    ImageInput picker;

    explicit ItemInput(const EditorOptions& options);

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    // The chain ends at the type box: Tab from it focuses nothing.
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 31; }
    // A file without its item type is no item the game can read.
    std::vector<std::string> missingChoices() const override;

  private:
    const EditorOptions* options;
};

class FighterInput : public BaseEntityInput
{
  public:
    InputList<SingleStringValueInput> attackNames{"Attack names"};

    FighterInput();

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 22; }
};
