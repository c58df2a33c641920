#include "editors/animator/AbilityEffectInput.h"

#include <algorithm>
#include <cmath>

#include "Kelvane/text/Markup.h"
#include "data/abilities/AbilityEffectReaders.h"
#include "data/abilities/AbilityEffectWriter.h"
#include "data/abilities/DamageTypeNames.h"
#include "data/abilities/EffectKinds.h"
#include "data/texts/MessageDatabase.h"
#include "editors/animator/AnimatorWidgets.h"
#include "editors/inputs/EditorOptions.h"
#include "editors/inputs/RowLayout.h"

using nlohmann::json;

namespace {

// The value widgets stand this far right of the row's start, on the type's line.
constexpr float valueColumnUnits = 150.0f;
constexpr float rowLabelUnits = 33.0f;

Kelvane::OptionMap effectTypeOptions()
{
    const auto& texts = MessageDatabase::instance().abilityEffects;
    Kelvane::OptionMap shown;
    for (int type = 1; type <= kHighestEffectKind; ++type)
        if (const EffectKindInfo* info = findEffectKind(static_cast<EffectKind>(type))) {
            const auto text = texts.find(type);
            shown[type] = Kelvane::escapeMarkup(text != texts.end() && !text->second.empty() ? text->second
                                                                                              : std::string(info->name));
        }
    return shown;
}

// The effects another effect can name: only these are read back.
Kelvane::OptionMap effectReferenceOptions(const Kelvane::OptionMap& types)
{
    Kelvane::OptionMap shown;
    for (const auto& [type, label] : types)
        if (effectNameSetName(static_cast<EffectKind>(type)))
            shown[type] = label;
    return shown;
}

Kelvane::OptionMap escaped(const std::map<int, std::string>& texts)
{
    Kelvane::OptionMap shown;
    for (const auto& [id, text] : texts)
        shown[id] = Kelvane::escapeMarkup(text);
    return shown;
}

// Selects the id, offering it marked unknown when no option has it, so a file's value survives.
void chooseId(Kelvane::SelectBox& box, int id)
{
    if (!box.options.contains(id))
        box.setOptions(withUnknownId(box.options, id));
    box.selectById(id);
}

} // namespace

AbilityEffectForm abilityEffectForm(int type)
{
    const EffectKindInfo* info = findEffectKind(static_cast<EffectKind>(type));
    if (!info)
        return AbilityEffectForm::None;
    if (info->named) {
        switch (info->kind) {
        case EffectKind::Sense:
            return AbilityEffectForm::Tag;
        case EffectKind::SummonWeather:
            return AbilityEffectForm::Weather;
        case EffectKind::Aura:
            return AbilityEffectForm::Aura;
        case EffectKind::Stacker:
        case EffectKind::EffectPerStack:
        case EffectKind::TurnDamageToStacks:
        case EffectKind::StackerToDot:
            return AbilityEffectForm::Stacker;
        default:
            return AbilityEffectForm::Entity;
        }
    }
    switch (info->value) {
    case EffectValueForm::Float:
        return AbilityEffectForm::Float;
    case EffectValueForm::Pair:
        return AbilityEffectForm::Range;
    case EffectValueForm::DamageType:
        return AbilityEffectForm::DamageType;
    case EffectValueForm::EffectName:
        return AbilityEffectForm::EffectReference;
    case EffectValueForm::Number:
        return AbilityEffectForm::AreaShape;
    case EffectValueForm::Int:
        return AbilityEffectForm::Integer;
    case EffectValueForm::None:
        break;
    }
    return AbilityEffectForm::None;
}

AbilityEffectInput::AbilityEffectInput()
{
    const float s = editorScale();
    const float corner = std::floor(2.0f * s);
    const float line = std::floor(10.0f * s);
    const Kelvane::Rect wide(corner, corner, std::floor(100.0f * s), line);
    const Kelvane::Rect small(corner, corner, std::floor(16.0f * s), line);
    for (Kelvane::SelectBox* box : {&effectTypeBox, &weatherBox, &damageTypeBox, &tagBox, &areaShapeBox,
                                    &effectReferenceBox, &tickingReferenceBox, &entityBox, &auraBox, &stackerBox})
        *box = makeSelectBox({}, wide, listScroll);
    valueBox = makeIntegerBox(small);
    maximumBox = makeIntegerBox(small);
    floatValueBox = makeFloatBox(small);
}

void AbilityEffectInput::useOptions(const EditorOptions& editorOptions)
{
    if (options == &editorOptions)
        return;
    options = &editorOptions;
    const Kelvane::OptionMap types = effectTypeOptions();
    effectTypeBox.setOptions(types);
    effectReferenceBox.setOptions(effectReferenceOptions(types));
    Kelvane::OptionMap ticking;
    for (const auto& [type, label] : types)
        if (leavesTickingDamage(static_cast<EffectKind>(type)))
            ticking[type] = label;
    tickingReferenceBox.setOptions(ticking);
    // Only the types the file can name: another would be written as "none" and read back as physical.
    Kelvane::OptionMap damageTypes;
    for (const auto& [id, label] : editorOptions.damageTypes)
        if (damageTypeFromName(damageTypeName(id)) == id)
            damageTypes[id] = label;
    damageTypeBox.setOptions(damageTypes);
    areaShapeBox.setOptions(escaped(MessageDatabase::instance().aoeShapes));
    weatherBox.setKeyedOptions(editorOptions.weathers);
    tagBox.setKeyedOptions(editorOptions.tags);
    entityBox.setKeyedOptions(editorOptions.entities);
    auraBox.setKeyedOptions(editorOptions.abilities);
    stackerBox.setKeyedOptions(editorOptions.abilities);
    reset();
}

Kelvane::SelectBox* AbilityEffectInput::chooser()
{
    switch (abilityEffectForm(effectType())) {
    case AbilityEffectForm::Entity:
        return &entityBox;
    case AbilityEffectForm::Tag:
        return &tagBox;
    case AbilityEffectForm::DamageType:
        return &damageTypeBox;
    case AbilityEffectForm::AreaShape:
        return &areaShapeBox;
    case AbilityEffectForm::EffectReference:
        return effectType() == static_cast<int>(EffectKind::ConsumeTickDamage) ? &tickingReferenceBox
                                                                                : &effectReferenceBox;
    case AbilityEffectForm::Weather:
        return &weatherBox;
    case AbilityEffectForm::Aura:
        return &auraBox;
    case AbilityEffectForm::Stacker:
        return &stackerBox;
    default:
        return nullptr;
    }
}

const std::map<std::string, std::string>& AbilityEffectInput::keyedOptions() const
{
    static const std::map<std::string, std::string> none;
    if (!options)
        return none;
    switch (abilityEffectForm(effectType())) {
    case AbilityEffectForm::Entity:
        return options->entities;
    case AbilityEffectForm::Tag:
        return options->tags;
    case AbilityEffectForm::Weather:
        return options->weathers;
    case AbilityEffectForm::Aura:
    case AbilityEffectForm::Stacker:
        return options->abilities;
    default:
        return none;
    }
}

std::vector<Kelvane::InputBox*> AbilityEffectInput::valueWidgets()
{
    switch (abilityEffectForm(effectType())) {
    case AbilityEffectForm::Float:
        return {&floatValueBox};
    case AbilityEffectForm::Range:
        return {&valueBox, &maximumBox};
    case AbilityEffectForm::Integer:
        return {&valueBox};
    case AbilityEffectForm::None:
        return {};
    default:
        return {chooser()};
    }
}

void AbilityEffectInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    std::vector<Kelvane::InputBox*> boxes{&effectTypeBox};
    for (Kelvane::InputBox* box : valueWidgets())
        boxes.push_back(box);
    // A box scrolled out of the panel takes no click: it may lie under the Save button.
    if (clip.width > 0.0f)
        std::erase_if(boxes, [&](const Kelvane::InputBox* box) {
            return !box->focused && !Kelvane::Rect::overlaps(box->bounds, clip);
        });
    handleBoxesFocusedFirst(boxes, input, pointer);
}

void AbilityEffectInput::reset()
{
    for (Kelvane::InputBox* box : {static_cast<Kelvane::InputBox*>(&valueBox), static_cast<Kelvane::InputBox*>(&maximumBox),
                                   static_cast<Kelvane::InputBox*>(&floatValueBox)}) {
        box->text.clear();
        box->textChanged = true;
    }
    for (Kelvane::SelectBox* box : {&effectTypeBox, &weatherBox, &damageTypeBox, &tagBox, &areaShapeBox,
                                    &effectReferenceBox, &tickingReferenceBox, &entityBox, &auraBox, &stackerBox})
        box->selectById(-1);
}

void AbilityEffectInput::setFromJson(const std::string& key, const json& value)
{
    const EffectKindInfo* info = findEffectKey(key);
    if (!info)
        return; // no reader knows it: the row shows no type and writes nothing
    AbilityEffect effect;
    std::string name;
    if (info->named) {
        const NamedAbilityEffect named = readNamedEffectValue(key, value);
        effect.kind = named.kind;
        name = named.name;
    } else {
        effect = readAbilityEffect(key, value);
    }
    const int type = static_cast<int>(effect.kind);
    if (!effectTypeBox.options.contains(type))
        return;
    effectTypeBox.selectById(type);
    switch (abilityEffectForm(type)) {
    case AbilityEffectForm::Float:
        floatValueBox.setValue(effect.value.asFloat());
        break;
    case AbilityEffectForm::Range:
        showWhole(valueBox, effect.value.first);
        showWhole(maximumBox, effect.value.second);
        break;
    case AbilityEffectForm::Integer:
        showWhole(valueBox, effect.value.asInt());
        break;
    case AbilityEffectForm::DamageType:
    case AbilityEffectForm::AreaShape:
    case AbilityEffectForm::EffectReference:
        chooseId(*chooser(), effect.value.asInt());
        break;
    case AbilityEffectForm::None:
        break;
    default: {
        chooseKey(*chooser(), keyedOptions(), name);
        break;
    }
    }
}

void AbilityEffectInput::saveJson(json& ability)
{
    const int type = effectType();
    const EffectKindInfo* info = findEffectKind(static_cast<EffectKind>(type));
    if (!info || !missingChoice().empty())
        return;
    const EffectKind kind = info->kind;
    switch (abilityEffectForm(type)) {
    case AbilityEffectForm::Float: {
        const float value = boundedValue(floatValueBox);
        writeAbilityEffect(kind, EffectValue::ofFloat(value), "", ability);
        // As the box shows it: 0.1, not the float's 0.10000000149011612.
        ability["effects"][std::string(info->name)] = shownDecimal(value);
        break;
    }
    case AbilityEffectForm::Range:
        writeAbilityEffect(kind, EffectValue::ofPair(valueBox.getValue(), maximumBox.getValue()), "", ability);
        break;
    case AbilityEffectForm::Integer:
        writeAbilityEffect(kind, EffectValue::ofInt(valueBox.getValue()), "", ability);
        break;
    case AbilityEffectForm::DamageType:
    case AbilityEffectForm::AreaShape:
    case AbilityEffectForm::EffectReference:
        writeAbilityEffect(kind, EffectValue::ofInt(chooser()->selectedId), "", ability);
        break;
    case AbilityEffectForm::None:
        break;
    default:
        writeAbilityEffect(kind, {}, chooser()->selectedKey(), ability);
        break;
    }
}

std::string AbilityEffectInput::missingChoice() const
{
    const AbilityEffectForm form = abilityEffectForm(effectType());
    const Kelvane::SelectBox* box = const_cast<AbilityEffectInput*>(this)->chooser();
    if (!box)
        return {};
    const bool numbered = form == AbilityEffectForm::DamageType || form == AbilityEffectForm::AreaShape ||
                          form == AbilityEffectForm::EffectReference;
    if (numbered ? box->selectedId >= 0 : !box->selectedKey().empty())
        return {};
    return std::string(findEffectKind(static_cast<EffectKind>(effectType()))->name);
}

bool AbilityEffectInput::holdsKeyboard() const
{
    auto* self = const_cast<AbilityEffectInput*>(this);
    if (effectTypeBox.focused)
        return true;
    const std::vector<Kelvane::InputBox*> shown = self->valueWidgets();
    return std::any_of(shown.begin(), shown.end(), [](const Kelvane::InputBox* box) { return box->focused; });
}

bool AbilityEffectInput::focusNext(bool& pass)
{
    if (passTabFocus(effectTypeBox, pass))
        return true;
    for (Kelvane::InputBox* box : valueWidgets())
        if (passTabFocus(*box, pass))
            return true;
    return false;
}

void AbilityEffectInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    const float s = editorScale();
    const float gap = std::floor(3.0f * s);
    const float wide = std::floor(100.0f * s);
    // An open list lies over the rows below it.
    const auto over = [&](const Kelvane::InputBox& box) { return depth + (box.focused ? 5.0f : 0.0f); };
    const float valueX = std::floor(position.x + valueColumnUnits * s);
    // Where a label needs more than its column, the box beside it narrows rather than run into the next.
    const auto fitBeside = [&](Kelvane::InputBox& box, const char* label, float from, float to) {
        const float column = std::floor(labelColumnUnits(renderer, {label}, rowLabelUnits) * s);
        fitWidth(box, std::max(gap, std::min(wide, to - from - column)));
    };
    fitBeside(effectTypeBox, "Effect", position.x, valueX - gap);
    glm::vec2 at = position;
    layoutSelectBoxRow(effectTypeBox, "Effect", at, renderer, rowLabelUnits, over(effectTypeBox), clip);
    float bottom = at.y;
    const AbilityEffectForm form = abilityEffectForm(effectType());
    glm::vec2 beside{valueX, std::floor(position.y)};
    switch (form) {
    case AbilityEffectForm::None:
        break;
    case AbilityEffectForm::Float:
        layoutInputRow(floatValueBox, "Value", beside, renderer, rowLabelUnits, depth, clip);
        break;
    case AbilityEffectForm::Integer:
        layoutInputRow(valueBox, "Value", beside, renderer, rowLabelUnits, depth, clip);
        break;
    case AbilityEffectForm::Range:
        // The pair stands 10 units under the row's top; boxes taller than that for the font go lower.
        beside.y -= std::max(0.0f, valueBox.bounds.height - std::floor(10.0f * s));
        layoutInputRowWithWidget(valueBox, maximumBox, "Range", beside, renderer, rowLabelUnits, depth, clip);
        break;
    default: {
        const char* label = form == AbilityEffectForm::Entity    ? "Entity"
                            : form == AbilityEffectForm::Weather ? "Weather"
                            : form == AbilityEffectForm::Aura    ? "Aura"
                            : form == AbilityEffectForm::Stacker ? "Stacker"
                                                                 : "Value";
        Kelvane::SelectBox& box = *chooser();
        if (rightEdge > 0.0f)
            fitBeside(box, label, valueX, rightEdge);
        layoutSelectBoxRow(box, label, beside, renderer, rowLabelUnits, over(box), clip);
        break;
    }
    }
    if (form != AbilityEffectForm::None)
        bottom = std::min(bottom, beside.y);
    position.y = bottom;
}
