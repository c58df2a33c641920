#include "editors/animator/AbilityInput.h"

#include <algorithm>
#include <cmath>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "data/abilities/AbilityEffectReaders.h"
#include "data/abilities/AbilityEffectWriter.h"
#include "data/abilities/AbilityTarget.h"
#include "data/abilities/EffectKinds.h"
#include "data/json/JsonRead.h"
#include "editors/animator/AnimatorFiles.h"
#include "editors/animator/AnimatorWidgets.h"
#include "editors/inputs/EditorOptions.h"
#include "editors/inputs/RowLayout.h"

using nlohmann::json;

namespace {

const Kelvane::Rect abilityAnyArea{};
constexpr int highestTargetNumber = 18;
// Effect rows a panel holds at most: the effect names number about a hundred.
constexpr std::size_t mostEffectRows = 120;

std::map<std::string, std::string> targetNames()
{
    std::map<std::string, std::string> names;
    for (int target = 0; target <= highestTargetNumber; ++target)
        if (std::string name = abilityTargetName(target); !name.empty())
            names[name] = name;
    return names;
}

std::map<std::string, std::string> withNoChoice(std::map<std::string, std::string> options)
{
    options[""] = "(none)";
    return options;
}

// What a row's text stands for in the file: a number or list as typed, anything else as a name.
json effectValueOfText(const std::string& text, bool named)
{
    if (named)
        return text;
    // "2, 5" is the pair [2, 5].
    if (text.find(',') != std::string::npos && text.find('[') == std::string::npos) {
        json pair = json::parse("[" + text + "]", nullptr, false);
        if (!pair.is_discarded())
            return pair;
    }
    json value = json::parse(text, nullptr, false);
    if (value.is_discarded() || value.is_object() || value.is_string())
        return text;
    return value;
}

std::string effectValueText(const json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_array() && value.size() == 2 && value[0].is_number() && value[1].is_number())
        return value[0].dump() + ", " + value[1].dump();
    return value.dump();
}

// The row written into the form, or false when the game could not read its value.
bool writeEffectRow(const std::string& key, const std::string& text, json& form)
{
    const EffectKindInfo* info = findEffectKey(key);
    if (!info)
        return false;
    try {
        const json value = effectValueOfText(text, info->named);
        if (info->named) {
            const NamedAbilityEffect named = readNamedEffectValue(key, value);
            if (named.kind == EffectKind::None || named.name.empty())
                return false;
            writeAbilityEffect(named.kind, {}, named.name, form);
            return true;
        }
        const AbilityEffect effect = readAbilityEffect(key, value);
        if (effect.kind == EffectKind::None)
            return false;
        const json before = form;
        writeAbilityEffect(effect.kind, effect.value, "", form);
        // A kind without a written form keeps the value as typed, so nothing is lost.
        if (form == before) {
            json& effects = form["effects"];
            if (key != "neutralize") {
                effects[key] = value;
            } else {
                if (!effects[key].is_array())
                    effects[key] = json::array();
                if (std::find(effects[key].begin(), effects[key].end(), value) == effects[key].end())
                    effects[key].push_back(value);
            }
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

AbilityInput::AbilityInput(const EditorOptions& options) : options(&options)
{
    const float s = editorScale();
    const float corner = std::floor(2.0f * s);
    const Kelvane::Rect wide(corner, corner, std::floor(100.0f * s), std::floor(10.0f * s));
    nameBox = makeTextBox(wide, animatorNameLength);
    descriptionBox = makeTextBox(Kelvane::Rect(corner, corner, std::floor(150.0f * s), std::floor(10.0f * s)),
                                 descriptionLengthLimit);
    skillBox = makeSelectBox({}, wide, listScroll);
    targetBox = makeSelectBox({}, wide, listScroll);
    animationBox = makeSelectBox({}, wide, listScroll);
    for (Kelvane::IntegerInputBox* box : {&rangeBox, &minRangeBox, &staminaBox, &healthBox, &imageBox})
        *box = makeIntegerBox(narrowBoxRect);
    for (Kelvane::FloatInputBox* box : {&castTimeBox, &durationBox, &cooldownBox})
        *box = makeFloatBox(narrowBoxRect);
    rangeBox.minimum = -1;
    for (Kelvane::IntegerInputBox* box : {&minRangeBox, &staminaBox, &healthBox, &imageBox})
        box->minimum = 0;
    for (Kelvane::FloatInputBox* box : {&castTimeBox, &durationBox, &cooldownBox})
        box->minimum = 0.0f;
    for (int kind = 1; kind <= kHighestEffectKind; ++kind)
        if (const EffectKindInfo* info = findEffectKind(static_cast<EffectKind>(kind)))
            effectNames[std::string(info->name)] = std::string(info->name);
    AbilityInput::reset();
}

std::vector<Kelvane::InputBox*> AbilityInput::boxes()
{
    std::vector<Kelvane::InputBox*> all{&nameBox,     &descriptionBox, &skillBox,    &targetBox,  &animationBox,
                                        &rangeBox,    &minRangeBox,    &castTimeBox, &durationBox, &cooldownBox,
                                        &staminaBox,  &healthBox,      &imageBox};
    for (const auto& row : effectRows) {
        all.push_back(&row->kindBox);
        all.push_back(&row->valueBox);
    }
    return all;
}

bool AbilityInput::holdsKeyboard() const
{
    auto* self = const_cast<AbilityInput*>(this);
    const std::vector<Kelvane::InputBox*> all = self->boxes();
    return std::any_of(all.begin(), all.end(), [](const Kelvane::InputBox* box) { return box->focused; });
}

void AbilityInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    lastInput = &input;
    lastPointer = pointer;
    handleBoxesFocusedFirst(boxes(), input, pointer);
}

AbilityEffectRow& AbilityInput::addEffectRow(const std::string& effect, const std::string& value)
{
    auto row = std::make_unique<AbilityEffectRow>();
    const float s = editorScale();
    row->kindBox = makeSelectBox({}, Kelvane::Rect(0.0f, 0.0f, std::floor(90.0f * s), std::floor(10.0f * s)), listScroll);
    chooseKey(row->kindBox, effectNames, effect);
    row->valueBox = makeTextBox(Kelvane::Rect(0.0f, 0.0f, std::floor(50.0f * s), std::floor(10.0f * s)), lineLengthLimit);
    row->valueBox.text = value;
    row->valueBox.textChanged = true;
    effectRows.push_back(std::move(row));
    return *effectRows.back();
}

void AbilityInput::removeEffectRow(std::size_t index)
{
    if (index < effectRows.size())
        effectRows.erase(effectRows.begin() + static_cast<std::ptrdiff_t>(index));
}

void AbilityInput::reset()
{
    for (Kelvane::InputBox* box : {&nameBox, &descriptionBox}) {
        box->text.clear();
        box->textChanged = true;
    }
    chooseKey(skillBox, withNoChoice(options->skills), "");
    chooseKey(targetBox, targetNames(), "self");
    chooseKey(animationBox, withNoChoice(options->animations), "");
    for (Kelvane::IntegerInputBox* box : {&rangeBox, &minRangeBox, &staminaBox, &healthBox, &imageBox}) {
        box->text = "0";
        box->textChanged = true;
    }
    for (Kelvane::FloatInputBox* box : {&castTimeBox, &durationBox, &cooldownBox})
        box->setValue(0.0f);
    effectRows.clear();
}

void AbilityInput::loadJson(const json& definition)
{
    reset();
    const auto text = [&](const char* key) {
        const json* value = findMember(definition, key);
        return value && value->is_string() ? value->get<std::string>() : std::string();
    };
    const auto number = [&](const json& object, const char* key) {
        const json* value = findMember(object, key);
        return value && value->is_number() ? value->get<double>() : 0.0;
    };
    nameBox.text = text("name").substr(0, animatorNameLength);
    descriptionBox.text = text("description");
    chooseKey(skillBox, withNoChoice(options->skills), text("skill"));
    chooseKey(targetBox, targetNames(), text("target"));
    chooseKey(animationBox, withNoChoice(options->animations), text("animation"));
    const json* cost = findMember(definition, "cost");
    const json& costs = cost && cost->is_object() ? *cost : json::object();
    const std::pair<Kelvane::IntegerInputBox*, double> whole[] = {
        {&rangeBox, number(definition, "range")},   {&minRangeBox, number(definition, "min_range")},
        {&imageBox, number(definition, "image")},   {&staminaBox, number(costs, "stamina")},
        {&healthBox, number(costs, "health")}};
    for (auto [box, value] : whole) {
        box->text = std::to_string(static_cast<long long>(std::clamp(value, static_cast<double>(box->minimum),
                                                                     static_cast<double>(box->maximum))));
        box->textChanged = true;
    }
    castTimeBox.setValue(static_cast<float>(number(definition, "cast_time")));
    durationBox.setValue(static_cast<float>(number(definition, "duration")));
    cooldownBox.setValue(static_cast<float>(number(definition, "cooldown")));
    if (const json* effects = findMember(definition, "effects"); effects && effects->is_object())
        for (const auto& [key, value] : effects->items()) {
            if (!findEffectKey(key))
                continue; // the game does not know it either; the file keeps it
            if (key == "neutralize" && value.is_array())
                for (const json& name : value)
                    addEffectRow(key, effectValueText(name));
            else
                addEffectRow(key, effectValueText(value));
        }
    if (const json* keys = findMember(definition, "effects_keys"); keys && keys->is_object())
        for (const auto& [key, value] : keys->items())
            if (findEffectKey(key))
                addEffectRow(key, effectValueText(value));
}

void AbilityInput::saveJson(json& definition)
{
    definition["name"] = nameBox.text;
    definition["description"] = descriptionBox.text;
    definition["target"] = targetBox.selectedKey();
    definition["range"] = rangeBox.getValue();
    definition["cast_time"] = shownDecimal(boundedValue(castTimeBox));
    definition["duration"] = shownDecimal(boundedValue(durationBox));
    definition["cost"]["stamina"] = staminaBox.getValue();
    definition["cost"]["health"] = healthBox.getValue();
    // Optional keys at their default are left out, so a file without them stays without them.
    if (const std::string skill = skillBox.selectedKey(); !skill.empty())
        definition["skill"] = skill;
    if (const std::string animation = animationBox.selectedKey(); !animation.empty())
        definition["animation"] = animation;
    if (const int minRange = minRangeBox.getValue(); minRange != 0)
        definition["min_range"] = minRange;
    if (const int image = imageBox.getValue(); image != 0)
        definition["image"] = image;
    if (const float cooldown = boundedValue(cooldownBox); cooldown != 0.0f)
        definition["cooldown"] = shownDecimal(cooldown);
    for (const auto& row : effectRows)
        writeEffectRow(row->kindBox.selectedKey(), row->valueBox.text, definition);
}

std::vector<std::string> AbilityInput::missingChoices() const
{
    std::vector<std::string> faulty;
    for (const auto& row : effectRows) {
        json scratch = json::object();
        if (!writeEffectRow(row->kindBox.selectedKey(), row->valueBox.text, scratch))
            faulty.push_back(row->kindBox.selectedKey().empty() ? std::string("effect") : row->kindBox.selectedKey());
    }
    return faulty;
}

bool AbilityInput::focusNext(bool& pass)
{
    for (Kelvane::InputBox* box : boxes())
        if (passTabFocus(*box, pass))
            return true;
    return false;
}

void AbilityInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    const float s = editorScale();
    const float left = position.x;
    const float gap = std::floor(2.0f * s);
    const auto row = [&](Kelvane::InputBox& box, const char* label) {
        glm::vec2 at{left, position.y};
        layoutInputRow(box, label, at, renderer, labelWidth, depth, abilityAnyArea);
        position.y = at.y - gap;
    };
    const auto selectRow = [&](Kelvane::SelectBox& box, const char* label) {
        glm::vec2 at{left, position.y};
        layoutSelectBoxRow(box, label, at, renderer, labelWidth, depth, abilityAnyArea);
        position.y = at.y - gap;
    };
    const auto pairRow = [&](Kelvane::InputBox& first, Kelvane::InputBox& second, const char* label) {
        glm::vec2 at{left, position.y};
        layoutInputRowWithWidget(first, second, label, at, renderer, labelWidth, depth, abilityAnyArea);
        position.y = at.y - gap;
    };
    row(nameBox, "Name");
    row(descriptionBox, "Description");
    selectRow(skillBox, "Skill");
    selectRow(targetBox, "Target");
    selectRow(animationBox, "Animation");
    pairRow(rangeBox, minRangeBox, "Range, Min Range");
    pairRow(castTimeBox, durationBox, "Cast Time, Duration");
    pairRow(cooldownBox, imageBox, "Cooldown, Image");
    pairRow(staminaBox, healthBox, "Cost: Stamina, Health");

    // The effect rows: name, value and a remove button; an add button after them.
    std::ptrdiff_t removed = -1;
    const float button = std::floor(10.0f * s);
    for (std::size_t i = 0; i < effectRows.size(); ++i) {
        AbilityEffectRow& effect = *effectRows[i];
        const float y = position.y - button;
        effect.kindBox.setPosition({left, y});
        effect.valueBox.setPosition({left + effect.kindBox.bounds.width + gap, y});
        effect.kindBox.draw(renderer, depth + (effect.kindBox.focused ? 5.0f : 0.0f), s, Kelvane::WHITE, abilityAnyArea);
        effect.valueBox.draw(renderer, depth, s, Kelvane::WHITE, abilityAnyArea);
        const Kelvane::Rect remove(effect.valueBox.bounds.x() + effect.valueBox.bounds.width + gap, y, button, button);
        if (lastInput && animatorButton(renderer, remove, "-", *lastInput, lastPointer, depth))
            removed = static_cast<std::ptrdiff_t>(i);
        position.y = y - gap;
    }
    if (removed >= 0)
        removeEffectRow(static_cast<std::size_t>(removed));
    const Kelvane::Rect add(left, position.y - button, std::floor(60.0f * s), button);
    if (lastInput && effectRows.size() < mostEffectRows &&
        animatorButton(renderer, add, "Add Effect", *lastInput, lastPointer, depth))
        addEffectRow("damage", "0, 0");
    position.y -= button + gap;
}
