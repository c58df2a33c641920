/*
 * Moves a few numbers, a flag and a colour between an entity definition and the boxes that edit
 * them. A load touches only the boxes whose member is found and leaves the others as they were, so
 * a panel that must not show values of an earlier entity has to be reset before it loads. The
 * boxes hold the state between calls, and saving reads them back into the definition. The
 * two-number panels share one helper for their side-by-side layout.
 */
#include "editors/inputs/NumberInputs.h"

#include "data/json/JsonRead.h"
#include "editors/inputs/RowLayout.h"

namespace {

const Kelvane::Rect numberRowArea{};

// Two rows side by side, the second at the panel's second column; the position ends below the second.
void drawNumberPair(Kelvane::InputBox& left, const char* leftLabel, Kelvane::InputBox& right,
                    const char* rightLabel, const BaseEntityInput& panel, Kelvane::Renderer& renderer,
                    glm::vec2& position, float depth)
{
    // layoutInputRow moves the vector it is given, so each row gets its own copy of the start.
    // From (10, 100) with a column offset of 80, the rows begin at (10, 100) and (90, 100);
    // passing position itself would start the second row below the first.
    glm::vec2 first = position;
    layoutInputRow(left, leftLabel, first, renderer, panel.labelWidth, depth, numberRowArea);
    glm::vec2 second{position.x + panel.columnOffset, position.y};
    layoutInputRow(right, rightLabel, second, renderer, panel.labelWidth, depth, numberRowArea);
    // Only y is handed back, so the next panel keeps the same left edge.
    position.y = second.y;
}

} // namespace

WeightInput::WeightInput()
{
    weightBox = makeFloatBox(mediumBoxRect);
    extraWeightBox = makeFloatBox(mediumBoxRect);
    WeightInput::reset();
}

void WeightInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    handleBoxesFocusedFirst({&weightBox, &extraWeightBox}, input, pointer);
}

void WeightInput::loadJson(const nlohmann::json& definition)
{
    // The second argument of jsonFloat repeats the member's path, so the two strings must be
    // changed together.
    if (const nlohmann::json* weight = findPath(definition, "weight"))
        weightBox.setValue(jsonFloat(*weight, "weight"));
    if (const nlohmann::json* extra = findMember(definition, "extra_weight"))
        extraWeightBox.setValue(jsonFloat(*extra, "extra_weight"));
}

void WeightInput::reset()
{
    // Both boxes start blank here, while the other number panels start at 0.
    weightBox.text.clear();
    extraWeightBox.text.clear();
}

void WeightInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    drawNumberPair(weightBox, "Weight", extraWeightBox, "Extra Weight", *this, renderer, position, depth);
}

bool WeightInput::focusNext(bool& pass)
{
    // The order of the calls is the Tab order. pass goes by reference from box to box, and the
    // chain stops at the first call that returns true, so later boxes are not asked.
    return passTabFocus(weightBox, pass) || passTabFocus(extraWeightBox, pass);
}

void WeightInput::saveJson(nlohmann::json& definition)
{
    definition["weight"] = shownDecimal(weightBox.getValue());
    // A blank or zero extra weight should not create the member, so it is added only for a value
    // other than 0.
    if (extraWeightBox.getValue() != 0.0f)
        definition["extra_weight"] = shownDecimal(extraWeightBox.getValue());
}

ExperienceGainerInput::ExperienceGainerInput()
{
    levelBox = makeIntegerBox(narrowBoxRect);
    experienceBox = makeIntegerBox(narrowBoxRect);
    ExperienceGainerInput::reset();
}

void ExperienceGainerInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    handleBoxesFocusedFirst({&levelBox, &experienceBox}, input, pointer);
}

void ExperienceGainerInput::loadJson(const nlohmann::json& definition)
{
    // Level and experience are looked up separately, so a definition with only one of them still
    // loads that one.
    if (const nlohmann::json* level = findPath(definition, "experience_gainer.level"))
        levelBox.setValue(jsonInt(*level, "experience_gainer.level"));
    if (const nlohmann::json* exp = findPath(definition, "experience_gainer.exp"))
        experienceBox.setValue(jsonInt(*exp, "experience_gainer.exp"));
}

void ExperienceGainerInput::reset()
{
    levelBox.text = "0";
    experienceBox.text = "0";
}

void ExperienceGainerInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    drawNumberPair(levelBox, "Level", experienceBox, "Experience", *this, renderer, position, depth);
}

bool ExperienceGainerInput::focusNext(bool& pass)
{
    return passTabFocus(levelBox, pass) || passTabFocus(experienceBox, pass);
}

void ExperienceGainerInput::saveJson(nlohmann::json& definition)
{
    // Indexing creates the "experience_gainer" object when it is absent and otherwise changes just
    // these two members, so its other members survive a save.
    definition["experience_gainer"]["level"] = levelBox.getValue();
    definition["experience_gainer"]["exp"] = experienceBox.getValue();
}

TemporaryInput::TemporaryInput()
{
    timeBox = makeFloatBox(narrowBoxRect);
    TemporaryInput::reset();
}

void TemporaryInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    handleBoxesFocusedFirst({&timeBox}, input, pointer);
}

void TemporaryInput::loadJson(const nlohmann::json& definition)
{
    // "temporary" holds the number itself, not an object with members, and saveJson writes it in
    // the same form.
    if (const nlohmann::json* time = findPath(definition, "temporary"))
        timeBox.setValue(jsonFloat(*time, "temporary"));
}

void TemporaryInput::reset()
{
    timeBox.setValue(0.0f);
}

void TemporaryInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    // With a single row no copy of the position is needed: the layout call moves it on directly.
    layoutInputRow(timeBox, "Time", position, renderer, labelWidth, depth, numberRowArea);
}

bool TemporaryInput::focusNext(bool& pass)
{
    return passTabFocus(timeBox, pass);
}

void TemporaryInput::saveJson(nlohmann::json& definition)
{
    definition["temporary"] = shownDecimal(timeBox.getValue());
}

WaterInput::WaterInput()
{
    swimmingBox = makeCheckbox(checkboxRect);
    WaterInput::reset();
}

void WaterInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    // The checkbox needs the input manager before it handles the pointer, so the assignment stays
    // first.
    swimmingBox.inputManager = &input;
    swimmingBox.handleInput(pointer);
}

void WaterInput::loadJson(const nlohmann::json& definition)
{
    if (const nlohmann::json* swimming = findPath(definition, "water.swimming"))
        swimmingBox.checked = jsonBool(*swimming, "water.swimming");
}

void WaterInput::reset()
{
    swimmingBox.checked = false;
}

void WaterInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    layoutCheckboxRow(swimmingBox, "Swimming", position, renderer, labelWidth, depth, numberRowArea);
}

void WaterInput::saveJson(nlohmann::json& definition)
{
    // Written on every save, also when false, and without touching other members of "water".
    definition["water"]["swimming"] = swimmingBox.checked;
}

void MinimapPixelInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    color.handleInput(input, pointer);
}

void MinimapPixelInput::loadJson(const nlohmann::json& definition)
{
    // The colour panel gets the value of the member, not the whole definition, so it needs no
    // knowledge of the name it is stored under.
    if (const nlohmann::json* pixel = findMember(definition, "minimap_pixel"))
        color.loadJson(*pixel);
}

void MinimapPixelInput::reset()
{
    color.reset();
}

void MinimapPixelInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    color.draw(renderer, position, depth);
}

void MinimapPixelInput::saveJson(nlohmann::json& definition)
{
    // Indexing adds a null "minimap_pixel" when there is none, and the colour panel fills it in
    // through the reference.
    color.saveJson(definition["minimap_pixel"]);
}
