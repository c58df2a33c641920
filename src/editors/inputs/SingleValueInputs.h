#pragma once
// Panels of one value each: a text (the row of a list of texts) and a whole or decimal number at a key
// path such as "fuel.time", for the components whose whole data is one number.

#include <string>
#include <vector>

#include "Kelvane/widgets/FloatInputBox.h"
#include "Kelvane/widgets/InputBox.h"
#include "Kelvane/widgets/IntegerInputBox.h"
#include "editors/inputs/BaseEntityInput.h"

class SingleStringValueInput : public BaseEntityInput
{
  public:
    Kelvane::InputBox textBox;
    int componentId = 0;
    std::string key;
    std::string label;

    // An empty key reads and writes the value itself (a list row's own element).
    SingleStringValueInput(std::string key = "", std::string label = "");

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& value) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& value) override;
};

class SingleIntegerValueInput : public BaseEntityInput
{
  public:
    int componentId = 0;
    std::string key;
    Kelvane::IntegerInputBox box;

    SingleIntegerValueInput(int componentId, std::string key);

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return componentId; }

  private:
    std::vector<std::string> parts;
};

class SingleFloatValueInput : public BaseEntityInput
{
  public:
    int componentId = 0;
    std::string key;
    Kelvane::FloatInputBox box;

    SingleFloatValueInput(int componentId, std::string key);

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return componentId; }

  private:
    std::vector<std::string> parts;
};

// The member at the path of parts inside `definition`, objects on the way created; a value on the way
// that is neither an object nor null is replaced by an object.
nlohmann::json& placeAtPath(nlohmann::json& definition, const std::vector<std::string>& parts);
