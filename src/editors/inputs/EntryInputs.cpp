/*
 * Edits the parts of a definition that deal with entering an entity, opening it and linking maps,
 * plus a reusable x, y, z position. Each panel carries its values from JSON into boxes with
 * loadJson and back with saveJson. Loading touches just the boxes whose members are present, so a
 * panel must be reset before it takes another definition, or old values stay. OnEnterInput holds a
 * TruePositionInput for its teleport target and OpenableInput holds a glyph panel, and both pass
 * drawing, saving and focus on to them. Each draw leaves position.y at the bottom of what it drew,
 * so panels can be stacked downwards.
 */
#include "editors/inputs/EntryInputs.h"

#include <cmath>

#include "Kelvane/render/Renderer.h"
#include "Kelvane/text/TextLabel.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/json/JsonRead.h"
#include "data/manager/Manager.h"
#include "editors/inputs/RowLayout.h"
#include "ui/tooltips/AbilityTooltip.h"

namespace {

// The order matches axisBoxes, and the same texts serve as JSON keys, as row labels and in the
// list of missing axes.
const char* const axisKeys[3] = {"x", "y", "z"};

// Shared by the warning text and the openable's description. The box is made like a one-line text
// box, with the description's length limit, and then switched to several lines.
Kelvane::InputBox makeSeveralLineBox()
{
    const float s = editorScale();
    const float corner = std::floor(2.0f * s);
    Kelvane::InputBox box = makeTextBox(
        Kelvane::Rect(corner, corner, std::floor(117.0f * s), std::floor(67.0f * s)), descriptionLengthLimit);
    box.singleLine = false;
    return box;
}

} // namespace

// The text sits 8 units below the given y, so that a caller can pass the same y as for the row of
// position boxes beside it.
void drawMovePlayerLabel(Kelvane::Renderer& renderer, glm::vec2 at, float depth)
{
    Kelvane::TextLabel text("Move player to", editorTextColor, 0);
    renderer.drawText(text, {at.x, at.y + std::floor(-8.0f * editorScale())}, depth, 0.0f, -100.0f,
                      {-1.0f, -1.0f});
}

void drawHighlightedAbility(Kelvane::Renderer& renderer, const Kelvane::SelectBox& box,
                            const std::map<std::string, std::string>& abilities)
{
    const std::string highlighted = box.highlightedKey();
    // A loaded definition can add keys to the box that the registries do not know. They are
    // missing from this map, so the database is not asked for them.
    if (highlighted.empty() || abilities.count(highlighted) == 0)
        return;
    // The tooltip takes a pointer to this local value, which lasts until the draw call has
    // returned.
    const Ability ability = AbilityDatabase::instance().getAbility(highlighted);
    drawAbilityTooltip(Manager::instance(), 0, renderer, &ability, box.bounds);
}

TruePositionInput::TruePositionInput(std::string label) : label(std::move(label))
{
    for (Kelvane::IntegerInputBox& box : axisBoxes)
        box = makeIntegerBox(narrowBoxRect);
}

// A lone minus sign is a number still being typed: "-5" counts as filled, while "-" and an empty
// text do not. Saving and missingChoices both rest on this test.
bool TruePositionInput::filled(std::size_t axis) const
{
    const std::string& text = axisBoxes[axis].text;
    return !text.empty() && text != "-";
}

void TruePositionInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    handleBoxesFocusedFirst({&axisBoxes[0], &axisBoxes[1], &axisBoxes[2]}, input, pointer);
}

void TruePositionInput::loadJson(const nlohmann::json& object)
{
    // An axis missing from the object leaves its box as it was: {"x": 3} loaded after a reset
    // fills x and leaves y and z empty.
    for (std::size_t axis = 0; axis < axisBoxes.size(); ++axis)
        if (const nlohmann::json* value = findMember(object, axisKeys[axis]))
            axisBoxes[axis].setValue(jsonInt(*value, axisKeys[axis]));
}

// The boxes are emptied rather than set to 0, because 0 is a real coordinate and empty means that
// no position is given.
void TruePositionInput::reset()
{
    for (Kelvane::IntegerInputBox& box : axisBoxes)
        box.text.clear();
}

void TruePositionInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    const float s = editorScale();
    const float offsets[3] = {0.0f, std::floor(33.0f * s), std::floor(67.0f * s)};
    float bottom = position.y;
    for (std::size_t axis = 0; axis < axisBoxes.size(); ++axis) {
        // Every box starts from the same y, so the three stand side by side; at scale 2 they are
        // 0, 66 and 134 to the right of position.x.
        glm::vec2 pen{position.x + offsets[axis], position.y};
        bottom = layoutInputRow(axisBoxes[axis], axisKeys[axis], pen, renderer, 7.0f, depth, {}).y();
    }
    position.y = bottom;
}

// The flag passes by reference from box to box in x, y, z order, and the first box to return true
// ends the search.
bool TruePositionInput::focusNext(bool& pass)
{
    return passTabFocus(axisBoxes[0], pass) || passTabFocus(axisBoxes[1], pass) ||
           passTabFocus(axisBoxes[2], pass);
}

// A position is saved whole or not at all. With an axis unfilled, the three keys are removed and
// other members stay; a null value stays null, which OnEnterInput::saveJson uses to tell that
// there is nothing to store.
void TruePositionInput::saveJson(nlohmann::json& object)
{
    const bool whole = filled(0) && filled(1) && filled(2);
    if (!whole) {
        if (object.is_object())
            for (const char* key : axisKeys)
                object.erase(key);
        return;
    }
    if (!object.is_object())
        object = nlohmann::json::object();
    for (std::size_t axis = 0; axis < axisBoxes.size(); ++axis)
        object[axisKeys[axis]] = axisBoxes[axis].getValue();
}

// No position at all is a valid choice and reports nothing. With the label "Target", x at 4 and
// the other two empty, the result is "Target: y" and "Target: z".
std::vector<std::string> TruePositionInput::missingChoices() const
{
    if (!filled(0) && !filled(1) && !filled(2))
        return {};
    std::vector<std::string> missing;
    for (std::size_t axis = 0; axis < axisBoxes.size(); ++axis)
        if (!filled(axis))
            missing.push_back(label + ": " + axisKeys[axis]);
    return missing;
}

// Keeps a pointer to the options, which must outlive the panel, since reset, loadJson and draw
// read them again.
OnEnterInput::OnEnterInput(const EditorOptions& options) : options(&options)
{
    abilitiesBox = makeMultiSelectBox(options.abilities, wideBoxRect, listScroll);
    chanceBox = makeFloatBox(narrowBoxRect);
    // Three decimals are what the smallest chance, 0.001, needs to be shown and typed.
    chanceBox.precision = 3;
    chanceBox.minimum = 0.001f;
    chanceBox.maximum = 1.0f;
    onlyPlayerBox = makeCheckbox(checkboxRect);
    raceBox = makeSelectBox(options.numberedRaces, wideBoxRect, listScroll);
    confirmBox = makeCheckbox(checkboxRect);
    headerBox = makeTextBox(wideBoxRect, lineLengthLimit);
    descriptionBox = makeSeveralLineBox();
    // Built as after a reset, so a definition loaded straight away keeps a chance of 1 it leaves out.
    OnEnterInput::reset();
}

void OnEnterInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    handleCheckboxes({&onlyPlayerBox, &confirmBox}, input, pointer);
    // The position's boxes are put into this list instead of calling teleport.handleInput, so that
    // the rule of the focused box going first holds across the whole panel.
    std::vector<Kelvane::InputBox*> boxes{&abilitiesBox, &chanceBox, &teleport.axisBoxes[0],
                                          &teleport.axisBoxes[1], &teleport.axisBoxes[2]};
    if (confirmBox.checked) {
        boxes.push_back(&headerBox);
        boxes.push_back(&descriptionBox);
    } else {
        // Hidden boxes must not keep the keyboard.
        releaseFocus(headerBox);
        releaseFocus(descriptionBox);
    }
    boxes.push_back(&raceBox);
    handleBoxesFocusedFirst(boxes, input, pointer);
}

// Without "on_enter" the panel is left untouched. Members that are absent keep the box's present
// value, such as the chance of 1 set by reset.
void OnEnterInput::loadJson(const nlohmann::json& definition)
{
    const nlohmann::json* onEnter = findPath(definition, "on_enter");
    if (!onEnter)
        return;
    if (const nlohmann::json* abilities = findPath(definition, "on_enter.ability")) {
        const std::vector<std::string> keys = elementKeys(*abilities, "on_enter.ability");
        // Keys unknown to the registries are added as options before the selection is made;
        // without them a missing mod's ability could not be selected and would be lost on the next
        // save.
        abilitiesBox.setKeyedOptions(withUnknownKeys(options->abilities, keys));
        abilitiesBox.setSelectedKeys(keys);
    }
    if (const nlohmann::json* place = findMember(*onEnter, "teleport"))
        teleport.loadJson(*place);
    // The two texts are read whenever the warning member is present, even when it is false. They
    // then wait in hidden boxes, appear if the user ticks the box, and are not saved before that.
    if (const nlohmann::json* warning = findMember(*onEnter, "teleport_warning")) {
        confirmBox.checked = jsonBool(*warning, "on_enter.teleport_warning");
        if (const nlohmann::json* header = findPath(definition, "on_enter.warning_header"))
            headerBox.text = jsonText(*header, "on_enter.warning_header");
        if (const nlohmann::json* text = findPath(definition, "on_enter.warning_description"))
            descriptionBox.text = jsonText(*text, "on_enter.warning_description");
    }
    if (const nlohmann::json* race = findMember(*onEnter, "change_to_race")) {
        // The number is the race's own id; below 0 is none, as the game reads it.
        const int id = jsonInt(*race, "on_enter.change_to_race");
        // An id without an entry is added so that it can be selected and saved again. For a
        // negative id the plain list is set and nothing is selected.
        raceBox.setOptions(id >= 0 ? withUnknownId(options->numberedRaces, id) : options->numberedRaces);
        raceBox.selectById(id);
    }
    if (const nlohmann::json* chance = findMember(*onEnter, "trigger_chance"))
        chanceBox.setValue(jsonFloat(*chance, "on_enter.trigger_chance"));
    if (const nlohmann::json* onlyPlayer = findMember(*onEnter, "only_player_triggers"))
        onlyPlayerBox.checked = jsonBool(*onlyPlayer, "on_enter.only_player_triggers");
}

// The plain option lists are set again to drop unknown entries that an earlier loadJson added for
// its own definition.
void OnEnterInput::reset()
{
    abilitiesBox.setKeyedOptions(options->abilities);
    abilitiesBox.setSelectedIds({});
    chanceBox.setValue(1.0f);
    onlyPlayerBox.checked = false;
    teleport.reset();
    raceBox.setOptions(options->numberedRaces);
    raceBox.selectById(-1);
    confirmBox.checked = false;
    headerBox.text.clear();
    descriptionBox.text.clear();
}

void OnEnterInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    const float s = editorScale();
    drawHighlightedAbility(renderer, abilitiesBox, options->abilities);
    glm::vec2 pen = position;
    const Kelvane::Rect abilities =
        layoutMultiSelectRow(abilitiesBox, "Abilities", pen, renderer, labelWidth, depth, {});
    // The chosen abilities are listed under the box, so the next row starts below them and the
    // rest of the panel moves down as the list grows.
    pen.y = belowEntries(abilitiesBox, abilities);
    layoutInputRow(chanceBox, "Ability trigger chance", pen, renderer, labelWidth, depth, {});
    layoutCheckboxRow(onlyPlayerBox, "Only player triggers", pen, renderer, labelWidth, depth, {});
    drawMovePlayerLabel(renderer, {pen.x + std::floor(2.0f * s), pen.y}, depth);
    // The position is drawn with a pen of its own, 40 units to the right to leave room for the
    // label. Just its y is taken back, so the following rows keep their column.
    glm::vec2 place{pen.x + std::floor(40.0f * s), pen.y};
    teleport.draw(renderer, place, depth);
    pen.y = place.y;
    layoutSelectBoxRow(raceBox, "Change to race", pen, renderer, labelWidth, depth, {});
    layoutCheckboxRow(confirmBox, "Confirm on enter", pen, renderer, labelWidth, depth, {});
    if (confirmBox.checked) {
        layoutInputRow(headerBox, "Header", pen, renderer, labelWidth, depth, {});
        pen.y -= std::floor(10.0f * s);
        layoutInputRow(descriptionBox, "Description", pen, renderer, labelWidth, depth, {});
    }
    position.y = pen.y;
}

// Uses the same order as the box list in handleInput, with the race last. The warning's boxes are
// passed over while hidden, so the keyboard cannot land in a box that is not drawn.
bool OnEnterInput::focusNext(bool& pass)
{
    if (passTabFocus(abilitiesBox, pass) || passTabFocus(chanceBox, pass) || teleport.focusNext(pass))
        return true;
    if (confirmBox.checked && (passTabFocus(headerBox, pass) || passTabFocus(descriptionBox, pass)))
        return true;
    return passTabFocus(raceBox, pass);
}

// Builds the object from the boxes alone and replaces the old "on_enter" with it. A member that
// this panel does not write is therefore gone after a save, and so are the optional ones that no
// longer apply.
void OnEnterInput::saveJson(nlohmann::json& definition)
{
    nlohmann::json onEnter = {{"ability", abilitiesBox.selectedKeys()},
                              {"trigger_chance", shownDecimal(boundedValue(chanceBox))},
                              {"only_player_triggers", onlyPlayerBox.checked}};
    // Optional for the game: a position not given whole is left out.
    nlohmann::json place;
    // The value starts as null and becomes an object if all three axes are filled, so the null
    // test below stands for "no whole position".
    teleport.saveJson(place);
    if (!place.is_null())
        onEnter["teleport"] = std::move(place);
    if (confirmBox.checked) {
        onEnter["teleport_warning"] = true;
        onEnter["warning_header"] = headerBox.text;
        onEnter["warning_description"] = descriptionBox.text;
    }
    // Race numbers start at 0, so 0 is written like any other; a negative id means no choice and
    // leaves the key out.
    if (raceBox.selectedId >= 0)
        onEnter["change_to_race"] = raceBox.selectedId;
    definition["on_enter"] = std::move(onEnter);
}

OpenableInput::OpenableInput()
{
    blockLightBox = makeCheckbox(checkboxRect);
    collidableBox = makeCheckbox(checkboxRect);
    descriptionBox = makeSeveralLineBox();
    heightBox = makeIntegerBox(narrowBoxRect);
    // Naming the class shows which reset runs: in a constructor a virtual call does not reach a
    // derived class's version.
    OpenableInput::reset();
}

void OpenableInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    handleCheckboxes({&blockLightBox, &collidableBox}, input, pointer);
    handleBoxesFocusedFirst({&descriptionBox, &heightBox}, input, pointer);
    glyph.handleInput(input, pointer);
}

// Fills the boxes from "openable" and leaves the panel as it is when there is none. The
// block_light, collidable, description and height read here belong to the other state, not to the
// entity itself.
void OpenableInput::loadJson(const nlohmann::json& definition)
{
    const nlohmann::json* openable = findPath(definition, "openable");
    if (!openable)
        return;
    // The glyph panel reads the other state's glyph as an entity's own, over the entity's floor.
    nlohmann::json look = nlohmann::json::object();
    // The glyph comes from inside "openable" but the background from the definition's top level.
    // Both are placed side by side in a temporary object, because the glyph panel expects them as
    // members of one entity.
    if (const nlohmann::json* glyphValue = findPath(definition, "openable.glyph"))
        look["glyph"] = *glyphValue;
    if (const nlohmann::json* background = findMember(definition, "background"))
        look["background"] = *background;
    glyph.loadJson(look);
    if (const nlohmann::json* value = findMember(*openable, "block_light"))
        blockLightBox.checked = jsonBool(*value, "openable.block_light");
    if (const nlohmann::json* value = findMember(*openable, "collidable"))
        collidableBox.checked = jsonBool(*value, "openable.collidable");
    if (const nlohmann::json* value = findMember(*openable, "description"))
        descriptionBox.text = jsonText(*value, "openable.description");
    if (const nlohmann::json* value = findMember(*openable, "height"))
        heightBox.setValue(jsonInt(*value, "openable.height"));
}

void OpenableInput::reset()
{
    blockLightBox.checked = false;
    collidableBox.checked = false;
    descriptionBox.text.clear();
    glyph.reset();
    // The preview starts its first frame afresh.
    glyph.frameElapsed = 0.0f;
    heightBox.text = "0";
}

void OpenableInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    const float s = editorScale();
    glm::vec2 pen = position;
    layoutCheckboxRow(blockLightBox, "Block light", pen, renderer, labelWidth, depth, {});
    pen = {position.x + columnOffset, position.y};
    layoutCheckboxRow(collidableBox, "Collidable", pen, renderer, labelWidth, depth, {});
    pen = {position.x, position.y - rowStep};
    layoutInputRow(descriptionBox, "Description", pen, renderer, labelWidth, depth, {});
    // The glyph panel starts a fixed 87 units below the top, which leaves room for the checkbox
    // line and the description box of 67 units. The height row then follows wherever the glyph
    // panel ends.
    pen = {position.x, position.y - std::floor(87.0f * s)};
    glyph.draw(renderer, pen, depth);
    pen.y -= std::floor(2.0f * s);
    const Kelvane::Rect height = layoutInputRow(heightBox, "Height", pen, renderer, labelWidth, depth, {});
    position.y = height.y();
}

// The order follows the panel from top to bottom. The glyph panel searches its own boxes in
// between, and the checkboxes take no part.
bool OpenableInput::focusNext(bool& pass)
{
    return passTabFocus(descriptionBox, pass) || glyph.focusNext(pass) || passTabFocus(heightBox, pass);
}

void OpenableInput::saveJson(nlohmann::json& definition)
{
    // Indexing creates the member if it is absent. The values are then written into the existing
    // object, so members that neither this panel nor the glyph panel touches are kept, unlike in
    // OnEnterInput::saveJson.
    nlohmann::json& openable = definition["openable"];
    glyph.saveJson(openable);
    openable["block_light"] = blockLightBox.checked;
    openable["collidable"] = collidableBox.checked;
    openable["description"] = descriptionBox.text;
    openable["height"] = heightBox.getValue();
}

MapConnectorInput::MapConnectorInput(const EditorOptions& options) : options(&options)
{
    // The box is made without options; the reset below fills in the map connectors.
    oppositeBox = makeSelectBox({}, wideBoxRect, listScroll);
    zLevelBox = makeIntegerBox(narrowBoxRect);
    MapConnectorInput::reset();
}

void MapConnectorInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    handleBoxesFocusedFirst({&oppositeBox, &zLevelBox}, input, pointer);
}

void MapConnectorInput::loadJson(const nlohmann::json& definition)
{
    const nlohmann::json* connector = findPath(definition, "map_connector");
    if (!connector)
        return;
    // The short form gives just the z-level, as in "map_connector": 2. The opposite connector then
    // keeps what the box held, which is nothing after a reset.
    if (connector->is_number() || connector->is_boolean()) {
        zLevelBox.setValue(jsonInt(*connector, "map_connector"));
        return;
    }
    // Any other kind of value, such as a text or a list, stops the load with an error that quotes
    // what was found, before a box has been changed.
    if (!connector->is_object())
        throw DataReadError("map_connector: expected a z-level or an object, found " +
                            jsonValueText(*connector));
    if (const nlohmann::json* opposite = findPath(definition, "map_connector.opposite_connector"))
        chooseKey(oppositeBox, options->mapConnectors, jsonId(*opposite, "map_connector.opposite_connector"));
    if (const nlohmann::json* level = findPath(definition, "map_connector.z_level"))
        zLevelBox.setValue(jsonInt(*level, "map_connector.z_level"));
}

void MapConnectorInput::reset()
{
    // Sets the plain list again, so that a choice made for an earlier definition does not linger
    // among the options.
    oppositeBox.setKeyedOptions(options->mapConnectors);
    oppositeBox.selectById(-1);
    zLevelBox.text = "0";
}

void MapConnectorInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    glm::vec2 pen = position;
    layoutSelectBoxRow(oppositeBox, "Opposite", pen, renderer, labelWidth, depth, {});
    // Both boxes share one line: the z-level goes back to the starting y, one column to the right,
    // and its lower edge becomes the panel's bottom.
    pen = {position.x + columnOffset, position.y};
    const Kelvane::Rect level = layoutInputRow(zLevelBox, "Z-level", pen, renderer, labelWidth, depth, {});
    position.y = level.y();
}

bool MapConnectorInput::focusNext(bool& pass)
{
    return passTabFocus(oppositeBox, pass) || passTabFocus(zLevelBox, pass);
}

// The object form is written whichever form was loaded: a connector read as 2 is saved with
// "z_level" 2 and an empty "opposite_connector" if none was chosen. The old value is replaced as a
// whole.
void MapConnectorInput::saveJson(nlohmann::json& definition)
{
    definition["map_connector"] = {{"opposite_connector", oppositeBox.selectedKey()},
                                   {"z_level", zLevelBox.getValue()}};
}
