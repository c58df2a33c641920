/*
 * Edits the "craftable" and "tool" parts of a definition, which consist of plain boxes and lists
 * of rows pairing a choice with an amount. One row class serves string and integer ids alike,
 * picked by its keyed flag, and its subclasses override which option list is offered. Rows are
 * built without options, so the panels hand theirs along whenever they load rows or pass input to
 * them. Saving gathers the rows into arrays, and missingChoices reports on the same rows.
 */
#include "editors/inputs/CraftingInputs.h"

#include <cmath>

#include "data/json/JsonRead.h"
#include "editors/inputs/RowLayout.h"

// The choice box starts empty: no options are known yet, and a virtual call from here would not
// reach a subclass's keyedOptions or plainOptions. useOptions fills it later.
ChoiceAmountRow::ChoiceAmountRow(const char* choiceName, const char* amountName, const char* amountKey, bool keyed)
    : choiceName(choiceName), amountName(amountName), amountKey(amountKey), keyed(keyed)
{
    choiceBox = makeSelectBox({}, wideBoxRect, listScroll);
    amountBox = makeIntegerBox(narrowBoxRect);
    amountBox.text = "0";
}

// The list a keyed row offers unless a subclass overrides this. The result refers into the options
// and lives as long as they do.
const std::map<std::string, std::string>& ChoiceAmountRow::keyedOptions(const EditorOptions& options) const
{
    return options.entities;
}

const std::map<int, std::string>& ChoiceAmountRow::plainOptions(const EditorOptions& options) const
{
    return options.toolTypes;
}

void ChoiceAmountRow::useOptions(const EditorOptions& editorOptions)
{
    // Repeated calls with the same options must not go on, or the selectById(-1) below would wipe
    // the user's choice. The test compares addresses, so options changed in place are not picked
    // up here but at the next reset.
    if (options == &editorOptions)
        return;
    options = &editorOptions;
    if (keyed)
        choiceBox.setKeyedOptions(keyedOptions(editorOptions));
    else
        choiceBox.setOptions(plainOptions(editorOptions));
    // An id chosen from the former options may mean something else in the new ones, so the choice
    // is cleared.
    choiceBox.selectById(-1);
}

void ChoiceAmountRow::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    handleBoxesFocusedFirst({&choiceBox, &amountBox}, input, pointer);
}

void ChoiceAmountRow::loadJson(const nlohmann::json& entry)
{
    // The id is required, unlike the optional parts of the panels, which are looked up with
    // findMember.
    const nlohmann::json& id = requireMember(entry, "id");
    if (keyed) {
        const std::string key = jsonId(id, "id");
        // The offered list is built afresh from the options plus this key, so an unknown key from
        // an earlier load does not linger. Without options the key is the sole choice, and the row
        // still loads.
        choiceBox.setKeyedOptions(withUnknownKeys(options ? keyedOptions(*options) : std::map<std::string, std::string>{},
                                                  {key}));
        choiceBox.selectByKey(key);
    } else {
        const int number = jsonInt(id, "id");
        Kelvane::OptionMap offered = options ? plainOptions(*options) : Kelvane::OptionMap{};
        // -1 is what a row without a choice wrote: it stays without one.
        if (number >= 0)
            offered = withUnknownId(std::move(offered), number);
        choiceBox.setOptions(offered);
        choiceBox.selectById(number);
    }
    amountBox.setValue(readInt(entry, amountKey));
}

void ChoiceAmountRow::reset()
{
    // Setting the options again drops any unknown id that loadJson added. A row that has no
    // options yet keeps its list and just loses its choice.
    if (options) {
        if (keyed)
            choiceBox.setKeyedOptions(keyedOptions(*options));
        else
            choiceBox.setOptions(plainOptions(*options));
    }
    choiceBox.selectById(-1);
    amountBox.text = "0";
}

void ChoiceAmountRow::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    glm::vec2 left = position;
    layoutSelectBoxRow(choiceBox, choiceName, left, renderer, labelWidth, depth, {});
    glm::vec2 right{position.x + columnOffset, position.y};
    const Kelvane::Rect amount = layoutInputRow(amountBox, amountName, right, renderer, labelWidth, depth, {});
    // Both boxes share one line, so the amount box's lower edge is the row's bottom.
    position.y = amount.y();
}

bool ChoiceAmountRow::focusNext(bool& pass)
{
    return passTabFocus(choiceBox, pass) || passTabFocus(amountBox, pass);
}

void ChoiceAmountRow::saveJson(nlohmann::json& entry)
{
    if (keyed)
        entry["id"] = choiceBox.selectedKey();
    else
        entry["id"] = choiceBox.selectedId;
    // The name of the amount member comes from the constructor, so loading and saving agree on it.
    entry[amountKey] = amountBox.getValue();
}

// Resources are named items, so this row is one of string ids and its choices come from the item
// names.
const std::map<std::string, std::string>& CraftableResourceInput::keyedOptions(const EditorOptions& options) const
{
    return options.itemNames;
}

// Overrides the integer list, which has an effect only in a row whose keyed flag is false.
const std::map<int, std::string>& CraftableResourceTypeInput::plainOptions(const EditorOptions& options) const
{
    return options.resourceTypes;
}

const std::map<int, std::string>& ToolInput::plainOptions(const EditorOptions& options) const
{
    return options.toolTypes;
}

CraftableInput::CraftableInput(const EditorOptions& options) : options(&options)
{
    const float s = editorScale();
    // The multi-select boxes are made empty because reset, called at the end, gives them their
    // options.
    toolsBox = makeMultiSelectBox({}, wideBoxRect, listScroll);
    timeBox = makeIntegerBox(narrowBoxRect);
    magicSlotsBox = makeIntegerBox(narrowBoxRect);
    biomesBox = makeMultiSelectBox({}, wideBoxRect, listScroll);
    biomesBox.entryHeight = std::floor(9.0f * s);
    backgroundsBox = makeMultiSelectBox({}, wideBoxRect, listScroll);
    backgroundsBox.entryHeight = std::floor(9.0f * s);
    cooldownBox = makeIntegerBox(wideBoxRect);
    CraftableInput::reset();
}

void CraftableInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    // The row lists get the input between the two groups of boxes, although they are drawn below
    // the biomes and backgrounds.
    handleBoxesFocusedFirst({&toolsBox, &timeBox, &magicSlotsBox}, input, pointer);
    handleRowsWithOptions(resources, input, pointer, *options);
    handleRowsWithOptions(resourceTypes, input, pointer, *options);
    handleBoxesFocusedFirst({&biomesBox, &backgroundsBox, &cooldownBox}, input, pointer);
}

void CraftableInput::loadJson(const nlohmann::json& definition)
{
    const nlohmann::json* craftable = findPath(definition, "craftable");
    if (!craftable)
        return;
    // Tools and time are noted when missing; the members read with findMember are optional.
    // Example: {"craftable": {"time": 30}} sets the time to 30, notes craftable.tools and leaves
    // the other boxes as they were.
    if (findPath(definition, "craftable.tools"))
        chooseIds(toolsBox, options->toolTypes, *craftable, "tools");
    if (const nlohmann::json* time = findPath(definition, "craftable.time"))
        timeBox.setValue(jsonInt(*time, "craftable.time"));
    if (const nlohmann::json* rows = findMember(*craftable, "resources"))
        loadRowsWithOptions(resources, rows, *options, "craftable.resources");
    if (const nlohmann::json* rows = findMember(*craftable, "resource_types"))
        loadRowsWithOptions(resourceTypes, rows, *options, "craftable.resource_types");
    if (const nlohmann::json* slots = findMember(*craftable, "magic_slots"))
        magicSlotsBox.setValue(jsonInt(*slots, "craftable.magic_slots"));
    if (findMember(*craftable, "biomes"))
        chooseIds(biomesBox, options->biomes, *craftable, "biomes");
    if (findMember(*craftable, "backgrounds"))
        chooseKeys(backgroundsBox, options->backgrounds, *craftable, "backgrounds");
    if (const nlohmann::json* cooldown = findMember(*craftable, "cooldown"))
        cooldownBox.setValue(jsonInt(*cooldown, "craftable.cooldown"));
}

void CraftableInput::reset()
{
    // Options are set again along with the selection, so ids that a load added to the lists go
    // away.
    toolsBox.setOptions(options->toolTypes);
    toolsBox.setSelectedIds({});
    timeBox.text = "0";
    magicSlotsBox.text = "0";
    biomesBox.setOptions(options->biomes);
    biomesBox.setSelectedIds({});
    backgroundsBox.setKeyedOptions(options->backgrounds);
    backgroundsBox.setSelectedIds({});
    resources.reset();
    resourceTypes.reset();
    cooldownBox.text = "0";
}

void CraftableInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    const float s = editorScale();
    glm::vec2 pen = position;
    const Kelvane::Rect tools = layoutMultiSelectRow(toolsBox, "Tools", pen, renderer, labelWidth, depth, {});
    pen = {position.x + columnOffset, position.y};
    layoutInputRow(timeBox, "Work Time", pen, renderer, labelWidth, depth, {});
    // The next line starts below the chosen tools, whose entries can take several lines; the work
    // time beside them takes one.
    pen = {std::floor(position.x), std::floor(belowEntries(toolsBox, tools) - 2.0f * s)};
    const Kelvane::Rect slots = layoutInputRow(magicSlotsBox, "Magic Slots", pen, renderer, labelWidth, depth, {});
    pen = {std::floor(position.x), std::floor(slots.y() - 2.0f * s)};
    const Kelvane::Rect biomes = layoutMultiSelectRow(biomesBox, "Biomes", pen, renderer, labelWidth, depth, {});
    pen = {std::floor(position.x), belowEntries(biomesBox, biomes) - std::floor(2.0f * s)};
    const Kelvane::Rect backgrounds =
        layoutMultiSelectRow(backgroundsBox, "Backgrounds", pen, renderer, labelWidth, depth, {});
    pen = {std::floor(position.x), belowEntries(backgroundsBox, backgrounds) - std::floor(2.0f * s)};
    // The row lists move pen down themselves, so the resource types follow the resources and the
    // cooldown follows both without a computed gap.
    resources.draw(renderer, pen, depth);
    resourceTypes.draw(renderer, pen, depth);
    const Kelvane::Rect cooldown = layoutInputRow(cooldownBox, "Cooldown", pen, renderer, labelWidth, depth, {});
    position.y = std::floor(cooldown.y() - 2.0f * s);
}

bool CraftableInput::focusNext(bool& pass)
{
    // The Tab order follows the layout from top to bottom, with the row lists between the
    // backgrounds and the cooldown.
    return passTabFocus(toolsBox, pass) || passTabFocus(timeBox, pass) || passTabFocus(magicSlotsBox, pass) ||
           passTabFocus(biomesBox, pass) || passTabFocus(backgroundsBox, pass) || resources.focusNext(pass) ||
           resourceTypes.focusNext(pass) || passTabFocus(cooldownBox, pass);
}

void CraftableInput::saveJson(nlohmann::json& definition)
{
    // Each inner pair starts with a string, which is what makes nlohmann::json build an object
    // here and not an array of arrays.
    nlohmann::json craftable = {{"tools", toolsBox.selection},
                                {"time", timeBox.getValue()},
                                {"magic_slots", magicSlotsBox.getValue()},
                                {"biomes", biomesBox.selection},
                                {"backgrounds", backgroundsBox.selectedKeys()},
                                {"resources", chosenRows(resources)},
                                {"resource_types", chosenRows(resourceTypes)}};
    // A cooldown of 0 or less is left out, while the other members are written even when zero or
    // empty.
    if (cooldownBox.getValue() > 0)
        craftable["cooldown"] = cooldownBox.getValue();
    // Replaces the whole "craftable" object, including members this panel has no box for.
    definition["craftable"] = std::move(craftable);
}

std::vector<std::string> CraftableInput::missingChoices() const
{
    // A local list, separate from the base's record of keys missing from the loaded definition. An
    // unchosen row in either list ends up here.
    std::vector<std::string> missing;
    noteUnchosen(resources, missing);
    noteUnchosen(resourceTypes, missing);
    return missing;
}

// The pointer must stay valid for the panel's life; it is handed to the rows on input and on
// loading.
ToolsInput::ToolsInput(const EditorOptions& options) : options(&options) {}

void ToolsInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    handleRowsWithOptions(tools, input, pointer, *options);
}

void ToolsInput::loadJson(const nlohmann::json& definition)
{
    // The rows are the value of "tool" itself, not a member of an object as in "craftable". When
    // the key is missing it is noted and the rows stay as they are.
    if (const nlohmann::json* rows = findPath(definition, "tool"))
        loadRowsWithOptions(tools, rows, *options, "tool");
}

void ToolsInput::reset()
{
    tools.reset();
}

void ToolsInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    tools.draw(renderer, position, depth);
}

bool ToolsInput::focusNext(bool& pass)
{
    return tools.focusNext(pass);
}

void ToolsInput::saveJson(nlohmann::json& definition)
{
    nlohmann::json rows = chosenRows(tools);
    // With no rows the key is written as null and not as an empty array. The condition is
    // evaluated before the move, so testing rows.empty() here is sound.
    definition["tool"] = rows.empty() ? nlohmann::json() : std::move(rows);
}

std::vector<std::string> ToolsInput::missingChoices() const
{
    std::vector<std::string> missing;
    noteUnchosen(tools, missing);
    return missing;
}
