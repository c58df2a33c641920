/*
 * Turns four sections of an entity definition's JSON into editable rows and back: loadJson copies
 * the members it finds into the boxes, draw lays the rows out from the position given, and
 * saveJson writes the section from the boxes alone. An absent member leaves its box as it was, so
 * a reset has to come before a load if the previous definition's values are not to stay.
 * BaseEntityInput::loadDefinition calls saveJson right after loading and keeps the result;
 * saveOnto later compares it with a fresh one to tell edits from values left alone. So saveJson
 * must give the same result while no box changes.
 */
#include "editors/inputs/AreaInputs.h"

#include <algorithm>
#include <cmath>

#include "data/assets/AssetRegistry.h"
#include "data/json/JsonRead.h"
#include "editors/inputs/RowLayout.h"

namespace {

constexpr int litImageSheet = 6;

// The ids are what "type" holds in saved definitions, so renumbering them would change what
// existing definitions mean.
const Kelvane::OptionMap liquidTypes{{0, "None"},         {1, "Water"}, {2, "Elven Wine"},
                                     {3, "Dwarven Beer"}, {4, "Blood"}, {5, "Acid"},
                                     {6, "Poison"},       {7, "Milk"},  {8, "Nectar"}};

// The option with the key chosen, an empty text choosing none; a key no option has is kept.
void chooseOptionalKey(Kelvane::SelectBox& box, const std::map<std::string, std::string>& options,
                       const std::string& key)
{
    if (key.empty()) {
        box.setKeyedOptions(options);
        box.selectById(-1);
        return;
    }
    chooseKey(box, options, key);
}

// The lower of two rows laid out side by side.
float lowerOf(const Kelvane::Rect& a, const Kelvane::Rect& b)
{
    // Heights grow upwards, so the smaller y is the lower row: 117 beside 120 gives 117.
    return std::min(a.y(), b.y());
}

} // namespace

LightSourceInput::LightSourceInput()
    : picker(AssetRegistry::instance().getTileSheet(litImageSheet), "lit_image")
{
    rangeBox = makeIntegerBox(narrowBoxRect);
    durationBox = makeIntegerBox(narrowBoxRect);
    // Rounded down to whole pixels: a scale of 1.5 gives 415.5, so 415.
    picker.visibleWidth = std::floor(277.0f * editorScale());
    // Comes last, as it writes into the boxes made above. A virtual call in a constructor reaches
    // no further than this class, which the qualified name makes plain.
    LightSourceInput::reset();
}

void LightSourceInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    handleBoxesFocusedFirst({&rangeBox, &durationBox}, input, pointer);
    picker.handleInput(input, pointer);
}

void LightSourceInput::loadJson(const nlohmann::json& definition)
{
    // Without the section the boxes keep their values, and findPath has put the path on the
    // missing list.
    const nlohmann::json* light = findPath(definition, "light_source");
    if (!light)
        return;
    // The path starts at the definition's root, though the section is at hand, so that an absent
    // member is noted under its full name.
    if (const nlohmann::json* range = findPath(definition, "light_source.range"))
        rangeBox.setValue(jsonInt(*range, "light_source.range"));
    if (const nlohmann::json* finish = findPath(definition, "light_source.finish"))
        durationBox.setValue(jsonInt(*finish, "light_source.finish"));
    // The picker gets the section, not the whole definition, matching saveJson, which has it write
    // into that same object.
    picker.loadJson(*light);
}

void LightSourceInput::reset()
{
    rangeBox.text = "0";
    durationBox.text = "-1";
    picker.reset();
}

void LightSourceInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    // pen is set from position again for each row, so what one layout call does to it cannot shift
    // the next. position changes only at the end, to tell the caller how far down the panel
    // reached.
    glm::vec2 pen = position;
    layoutInputRow(rangeBox, "Light range", pen, renderer, labelWidth, depth, {});
    pen = {position.x + columnOffset, position.y};
    layoutInputRow(durationBox, "Light duration", pen, renderer, labelWidth, depth, {});
    pen = {position.x, position.y - rowStep};
    picker.draw(renderer, pen, depth);
    position.y = pen.y;
}

bool LightSourceInput::focusNext(bool& pass)
{
    // The order of the calls is the Tab order, and the chain stops at the first box that reports
    // true. The picker has no place in it.
    return passTabFocus(rangeBox, pass) || passTabFocus(durationBox, pass);
}

void LightSourceInput::saveJson(nlohmann::json& definition)
{
    // An absent section is added here as null and becomes an object with the first member written.
    nlohmann::json& light = definition["light_source"];
    light["range"] = rangeBox.getValue();
    // Written even when the loaded section had no "finish": mergeEdits then adds it with the value
    // the box shows, -1 after a plain reset.
    light["finish"] = durationBox.getValue();
    picker.saveJson(light);
}

LiquidSourceInput::LiquidSourceInput()
{
    typeBox = makeSelectBox(liquidTypes, wideBoxRect, listScroll);
    limitBox = makeIntegerBox(narrowBoxRect);
    coverBox = makeCheckbox(checkboxRect);
    LiquidSourceInput::reset();
}

void LiquidSourceInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    handleBoxesFocusedFirst({&typeBox, &limitBox}, input, pointer);
    handleCheckboxes({&coverBox}, input, pointer);
}

void LiquidSourceInput::loadJson(const nlohmann::json& definition)
{
    const nlohmann::json* liquid = findPath(definition, "liquid_source");
    if (!liquid)
        return;
    if (const nlohmann::json* limit = findPath(definition, "liquid_source.limit"))
        limitBox.setValue(jsonInt(*limit, "liquid_source.limit"));
    if (const nlohmann::json* type = findPath(definition, "liquid_source.type")) {
        const int id = jsonInt(*type, "liquid_source.type");
        // The list gets the id before it is selected. A stored type of 12 is not in the table, so
        // withUnknownId supplies an option for it and a save can write 12 back.
        typeBox.setOptions(withUnknownId(liquidTypes, id));
        typeBox.selectById(id);
    }
    // Absence is the usual form of "off", since saveJson leaves the member out; findPath would
    // note it as missing.
    if (const nlohmann::json* cover = findMember(*liquid, "base_liquid_cover"))
        coverBox.checked = jsonBool(*cover, "liquid_source.base_liquid_cover");
}

void LiquidSourceInput::reset()
{
    // Back to the plain table, without an option an earlier load may have added for an unknown
    // type.
    typeBox.setOptions(liquidTypes);
    typeBox.selectById(0);
    limitBox.text = "0";
    coverBox.checked = false;
}

void LiquidSourceInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    glm::vec2 pen = position;
    layoutSelectBoxRow(typeBox, "Type", pen, renderer, labelWidth, depth, {});
    pen = {position.x + columnOffset, position.y};
    layoutInputRow(limitBox, "Limit", pen, renderer, labelWidth, depth, {});
    pen = {position.x, position.y - rowStep};
    layoutCheckboxRow(coverBox, "Spawn entity on hit", pen, renderer, labelWidth, depth, {});
    position.y = pen.y;
}

bool LiquidSourceInput::focusNext(bool& pass)
{
    return passTabFocus(typeBox, pass) || passTabFocus(limitBox, pass);
}

void LiquidSourceInput::saveJson(nlohmann::json& definition)
{
    nlohmann::json liquid = {{"type", typeBox.selectedId}, {"limit", limitBox.getValue()}};
    // When a definition loaded with true has the box cleared, the key is in the loaded form but
    // not in the new one, so mergeEdits erases it from the stored section. A stored false that
    // nobody touched is in neither form and stays.
    if (coverBox.checked)
        liquid["base_liquid_cover"] = true;
    definition["liquid_source"] = std::move(liquid);
}

// The pointer is set before the body runs because reset, called at its end, already reads the
// entity list through it.
TransformLiquidInput::TransformLiquidInput(const EditorOptions& options) : options(&options)
{
    swapBox = makeSelectBox({}, wideBoxRect, listScroll);
    limitBox = makeIntegerBox(narrowBoxRect);
    TransformLiquidInput::reset();
}

void TransformLiquidInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    handleBoxesFocusedFirst({&swapBox, &limitBox}, input, pointer);
}

void TransformLiquidInput::loadJson(const nlohmann::json& definition)
{
    if (!findPath(definition, "transform_liquid"))
        return;
    if (const nlohmann::json* swap = findPath(definition, "transform_liquid.swap_to_index"))
        chooseOptionalKey(swapBox, options->entities, jsonId(*swap, "transform_liquid.swap_to_index"));
    if (const nlohmann::json* limit = findPath(definition, "transform_liquid.liquid_limit"))
        limitBox.setValue(jsonInt(*limit, "transform_liquid.liquid_limit"));
}

void TransformLiquidInput::reset()
{
    swapBox.selectById(-1);
    swapBox.setKeyedOptions(options->entities);
    limitBox.text = "0";
}

void TransformLiquidInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    glm::vec2 pen = position;
    const Kelvane::Rect swap = layoutSelectBoxRow(swapBox, "Swap to", pen, renderer, labelWidth, depth, {});
    pen = {position.x + columnOffset, position.y};
    const Kelvane::Rect limit = layoutInputRow(limitBox, "After limit", pen, renderer, labelWidth, depth, {});
    // Both boxes share one row, so the panel ends at whichever reaches further down.
    position.y = lowerOf(swap, limit);
}

bool TransformLiquidInput::focusNext(bool& pass)
{
    return passTabFocus(swapBox, pass) || passTabFocus(limitBox, pass);
}

void TransformLiquidInput::saveJson(nlohmann::json& definition)
{
    definition["transform_liquid"] = {{"swap_to_index", swapBox.selectedKey()},
                                      {"liquid_limit", limitBox.getValue()}};
}

DamageApplierInput::DamageApplierInput(const EditorOptions& options) : options(&options)
{
    // Handed over before reset below, which resets the damage rows too.
    damage.useOptions(options);
    durationBox = makeFloatBox(narrowBoxRect);
    tickBox = makeFloatBox(narrowBoxRect);
    animationBox = makeSelectBox({}, wideBoxRect, listScroll);
    breakBox = makeCheckbox(checkboxRect);
    DamageApplierInput::reset();
}

void DamageApplierInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    damage.handleInput(input, pointer);
    handleBoxesFocusedFirst({&durationBox, &tickBox, &animationBox}, input, pointer);
    handleCheckboxes({&breakBox}, input, pointer);
}

void DamageApplierInput::loadJson(const nlohmann::json& definition)
{
    const nlohmann::json* applier = findPath(definition, "damage_applier");
    if (!applier)
        return;
    // The damage members lie directly in "damage_applier", beside "duration" and "tick", so the
    // damage rows read the section itself.
    damage.loadJson(*applier);
    if (const nlohmann::json* duration = findPath(definition, "damage_applier.duration"))
        durationBox.setValue(jsonFloat(*duration, "damage_applier.duration"));
    if (const nlohmann::json* tick = findPath(definition, "damage_applier.tick"))
        tickBox.setValue(jsonFloat(*tick, "damage_applier.tick"));
    if (const nlohmann::json* animation = findPath(definition, "damage_applier.dmg_animation"))
        chooseOptionalKey(animationBox, options->animations,
                          jsonId(*animation, "damage_applier.dmg_animation"));
    if (const nlohmann::json* breaks = findPath(definition, "damage_applier.break_on_entry"))
        breakBox.checked = jsonBool(*breaks, "damage_applier.break_on_entry");
}

void DamageApplierInput::reset()
{
    damage.reset();
    durationBox.setValue(0.0f);
    tickBox.setValue(0.0f);
    animationBox.selectById(-1);
    animationBox.setKeyedOptions(options->animations);
    breakBox.checked = false;
}

void DamageApplierInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    // Grid cell to position, rows counted downwards. At a scale of 2 columnOffset is 240 and
    // rowStep 26, so from (10, 300) cell (1, 2) is (250, 248). It reads position by reference,
    // which therefore must not change until the last cell is placed.
    const auto at = [&](int column, int row) {
        return glm::vec2{position.x + static_cast<float>(column) * columnOffset,
                         position.y - static_cast<float>(row) * rowStep};
    };
    glm::vec2 pen = at(0, 0);
    // The next row is placed from position, not from where this call leaves pen, so damage rows
    // taller than one rowStep would run into "Duration".
    damage.draw(renderer, pen, depth);
    pen = at(0, 1);
    layoutInputRow(durationBox, "Duration", pen, renderer, labelWidth, depth, {});
    pen = at(1, 1);
    layoutInputRow(tickBox, "Tick every", pen, renderer, labelWidth, depth, {});
    pen = at(0, 2);
    const Kelvane::Rect animation =
        layoutSelectBoxRow(animationBox, "Animation", pen, renderer, labelWidth, depth, {});
    pen = at(1, 2);
    const Kelvane::Rect breaks =
        layoutCheckboxRow(breakBox, "Destroy on trigger", pen, renderer, labelWidth, depth, {});
    position.y = lowerOf(animation, breaks);
}

bool DamageApplierInput::focusNext(bool& pass)
{
    // The damage rows' chain first; when its last box gives the focus up, "Duration" takes it.
    return damage.focusNext(pass) || passTabFocus(durationBox, pass) || passTabFocus(tickBox, pass) ||
           passTabFocus(animationBox, pass);
}

void DamageApplierInput::saveJson(nlohmann::json& definition)
{
    nlohmann::json& applier = definition["damage_applier"];
    // Shares the object with the four members below, which are written afterwards and would win
    // over a damage member of the same name.
    damage.saveJson(applier);
    applier["duration"] = shownDecimal(durationBox.getValue());
    applier["tick"] = shownDecimal(tickBox.getValue());
    applier["dmg_animation"] = animationBox.selectedKey();
    // Written when off as well, unlike "base_liquid_cover", so clearing the box stores false
    // instead of removing the key.
    applier["break_on_entry"] = breakBox.checked;
}
