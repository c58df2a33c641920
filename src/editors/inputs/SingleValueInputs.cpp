/*
 * Moves one value between a JSON document and one input box: loadJson fills the box, draw and
 * handleInput show and edit it, and saveJson writes it back. With an empty key the text panel
 * works on the very JSON value it is handed, so it can serve as a row of a list. The number panels
 * split their key at the dots once, when built; a key that yields no usable parts loads as 0 and
 * saves nothing.
 */
#include "editors/inputs/SingleValueInputs.h"

#include "Kelvane/util/TextUtils.h"
#include "data/json/JsonRead.h"
#include "editors/inputs/RowLayout.h"

namespace {

const Kelvane::Rect wholeArea{};

// A key path of one to three parts; any other count names nothing, and the panel reads and writes
// nothing.
std::vector<std::string> keyPathParts(const std::string& key)
{
    std::vector<std::string> parts = Kelvane::splitString(key, '.');
    // "fuel.time" gives two parts and is kept; "a.b.c.d" gives four and comes back empty, which
    // callers test before they touch the JSON.
    if (parts.empty() || parts.size() > 3)
        parts.clear();
    return parts;
}

} // namespace

// For {"fuel": 5} and the parts "fuel" and "time", the 5 gives way to an object and the result is
// its new null member "time". With no parts the result is the definition itself, so a caller that
// assigns to it must rule that out first.
nlohmann::json& placeAtPath(nlohmann::json& definition, const std::vector<std::string>& parts)
{
    nlohmann::json* at = &definition;
    for (const std::string& part : parts) {
        // Indexing by name throws on a number, a text or an array, so the value is made an object
        // before the next step down.
        if (!at->is_object())
            *at = nlohmann::json::object();
        at = &(*at)[part];
    }
    return *at;
}

SingleStringValueInput::SingleStringValueInput(std::string key, std::string label)
    : key(std::move(key)), label(std::move(label))
{
    textBox = makeTextBox(wideBoxRect, lineLengthLimit);
    SingleStringValueInput::reset();
}

void SingleStringValueInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    textBox.setInputManager(&input);
    textBox.handleInputNoCallback(pointer);
}

void SingleStringValueInput::loadJson(const nlohmann::json& value)
{
    if (key.empty()) {
        textBox.text = jsonText(value, "text");
        return;
    }
    // An absent member empties the box, so the text of an earlier load does not linger.
    if (const nlohmann::json* member = findPath(value, key))
        textBox.text = jsonText(*member, key);
    else
        textBox.text.clear();
}

void SingleStringValueInput::reset()
{
    textBox.text.clear();
}

void SingleStringValueInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    layoutInputRow(textBox, label, position, renderer, labelWidth, depth, wholeArea);
}

bool SingleStringValueInput::focusNext(bool& pass)
{
    return passTabFocus(textBox, pass);
}

void SingleStringValueInput::saveJson(nlohmann::json& value)
{
    if (key.empty())
        value = textBox.text;
    else
        value[key] = textBox.text;
}

// The parts come from this->key because the parameter has been moved from by then. The field key
// must stay declared before parts, since members are built in declaration order.
SingleIntegerValueInput::SingleIntegerValueInput(int componentId, std::string key)
    : componentId(componentId), key(std::move(key)), parts(keyPathParts(this->key))
{
    box = makeIntegerBox(wideBoxRect);
    SingleIntegerValueInput::reset();
}

void SingleIntegerValueInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    box.setInputManager(&input);
    box.handleInputNoCallback(pointer);
}

void SingleIntegerValueInput::loadJson(const nlohmann::json& definition)
{
    // The box is set even when nothing is found, so a missing member shows 0 and not the last
    // value.
    int value = 0;
    if (!parts.empty())
        if (const nlohmann::json* member = findPath(definition, key))
            value = jsonInt(*member, key);
    box.setValue(value);
}

void SingleIntegerValueInput::reset()
{
    box.text = "0";
}

void SingleIntegerValueInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    layoutInputRow(box, "Value", position, renderer, labelWidth, depth, wholeArea);
}

bool SingleIntegerValueInput::focusNext(bool& pass)
{
    return passTabFocus(box, pass);
}

void SingleIntegerValueInput::saveJson(nlohmann::json& definition)
{
    // A box of 7 under "fuel.time" turns {} into {"fuel": {"time": 7}}; other members of "fuel"
    // stay.
    if (!parts.empty())
        placeAtPath(definition, parts) = box.getValue();
}

SingleFloatValueInput::SingleFloatValueInput(int componentId, std::string key)
    : componentId(componentId), key(std::move(key)), parts(keyPathParts(this->key))
{
    box = makeFloatBox(narrowBoxRect);
    SingleFloatValueInput::reset();
}

void SingleFloatValueInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    box.setInputManager(&input);
    box.handleInputNoCallback(pointer);
}

void SingleFloatValueInput::loadJson(const nlohmann::json& definition)
{
    // Any number is taken: a speed written as 1 is a speed of 1, as the game reads it.
    float value = 0.0f;
    if (!parts.empty())
        if (const nlohmann::json* member = findPath(definition, key))
            value = jsonFloat(*member, key);
    box.setValue(value);
}

void SingleFloatValueInput::reset()
{
    box.setValue(0.0f);
}

void SingleFloatValueInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    layoutInputRow(box, "Value", position, renderer, labelWidth, depth, wholeArea);
}

bool SingleFloatValueInput::focusNext(bool& pass)
{
    return passTabFocus(box, pass);
}

void SingleFloatValueInput::saveJson(nlohmann::json& definition)
{
    if (!parts.empty())
        placeAtPath(definition, parts) = shownDecimal(box.getValue());
}
