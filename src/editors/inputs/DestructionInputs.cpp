/*
 * Edits the "on_destruction" object of an entity definition as a panel of boxes, checkboxes and
 * repeatable rows. loadJson reads the object into the widgets, handleInput, draw and focusNext
 * work on them, and saveJson builds the object anew from what they hold. The three row types start
 * with empty boxes and get their choices through useOptions, which has to happen before a row is
 * loaded; the panel passes its own options along for that. Panel and rows point at an
 * EditorOptions they don't own, so it must outlive them.
 */
#include "editors/inputs/DestructionInputs.h"

#include <cmath>

#include "data/json/JsonRead.h"
#include "editors/inputs/RowLayout.h"

namespace {

// Describes one checkbox of the panel. `required` picks the lookup in
// OnDestructionInput::loadJson: findPath with the full path, or findMember for an optional key. It
// plays no part in saving, where each flag is written, false too.
struct DestructionFlag
{
    const char* key;
    const char* label;
    bool required;
};

// The index is the link to flagBoxes, so entry i must describe box i. A new flag needs an entry
// here and a higher flagCount; with fewer entries than flagCount the remaining keys would be null
// pointers.
const DestructionFlag destructionFlags[OnDestructionInput::flagCount] = {
    {"trigger_weather_now", "Trigger weather now", false},
    {"disable_day", "Disable day", true},
    {"disable_night", "Disable night", true},
    {"disable_fatigue", "Disable fatigue", true},
    {"disable_hearing", "Disable hearing", true},
    {"drinkable_blood", "Drinkable blood", true},
    {"infinite_crafting_durability", "Infinite craft durability", false},
    {"enable_teleport", "Enable teleport", false},
};

// Splits the flags in draw: 0 to 5 come above the player's position, 6 and 7 below the durability
// row. Inserting a flag before the split means raising this number too, or the last early flag
// slips into the lower group.
constexpr std::size_t firstLateFlag = 6;
constexpr float destructionLabelWidth = 67.0f;

// The keys listed at `value` chosen in the box; those no loaded mod has stay, marked unknown.
void chooseListed(Kelvane::MultiSelectBox& box, const std::map<std::string, std::string>& options,
                  const nlohmann::json& value, std::string_view what)
{
    // The options go in before the selection, so that a key which withUnknownKeys has just added
    // is there to be selected.
    const std::vector<std::string> keys = elementKeys(value, what);
    box.setKeyedOptions(withUnknownKeys(options, keys));
    box.setSelectedKeys(keys);
}

// Used by a row that loads before useOptions. It has the same const type as the real maps, so the
// conditional expressions bind a reference and copy nothing.
const std::map<std::string, std::string> noDestructionOptions;

} // namespace

ChangeEntitiesInput::ChangeEntitiesInput()
{
    fromBox = makeSelectBox({}, wideBoxRect, listScroll);
    toBox = makeMultiSelectBox({}, wideBoxRect, listScroll);
    toBox.entryHeight = std::floor(9.0f * editorScale());
}

void ChangeEntitiesInput::useOptions(const EditorOptions& editorOptions)
{
    // Refilling clears both choices, so a second call with the same object must do nothing. Just
    // the address is compared: a change made inside that object isn't picked up.
    if (options == &editorOptions)
        return;
    options = &editorOptions;
    fromBox.setKeyedOptions(editorOptions.entities);
    fromBox.selectById(-1);
    toBox.setKeyedOptions(editorOptions.entities);
    toBox.setSelectedIds({});
}

void ChangeEntitiesInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    handleBoxesFocusedFirst({&fromBox, &toBox}, input, pointer);
}

void ChangeEntitiesInput::loadJson(const nlohmann::json& entry)
{
    // Loaded keys last only if useOptions came first. Called afterwards for the first time, it
    // finds `options` null, refills the boxes and clears what was loaded here.
    const std::map<std::string, std::string>& entities = options ? options->entities : noDestructionOptions;
    if (const nlohmann::json* from = findPath(entry, "from"))
        chooseKey(fromBox, entities, jsonId(*from, "from"));
    if (const nlohmann::json* to = findPath(entry, "to"))
        chooseListed(toBox, entities, *to, "to");
}

void ChangeEntitiesInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    glm::vec2 pen = position;
    layoutSelectBoxRow(fromBox, "From", pen, renderer, 17.0f, depth, {});
    pen = {position.x + columnOffset, position.y};
    const Kelvane::Rect to = layoutMultiSelectRow(toBox, "To", pen, renderer, 17.0f, depth, {});
    // The row's height comes from the "To" box, the one of the two that can hold several entries.
    position.y = belowEntries(toBox, to);
}

bool ChangeEntitiesInput::focusNext(bool& pass)
{
    // The short circuit ends the walk at the first box that returns true. `pass` goes by reference
    // from one box to the next, so the order here is the tab order.
    return passTabFocus(fromBox, pass) || passTabFocus(toBox, pass);
}

void ChangeEntitiesInput::saveJson(nlohmann::json& entry)
{
    // Both keys are written whatever is chosen. hasChoice looks at "From" alone, so a row with an
    // empty "to" list still counts as chosen.
    entry["from"] = fromBox.selectedKey();
    entry["to"] = toBox.selectedKeys();
}

ChangeWeatherInput::ChangeWeatherInput()
{
    fromBox = makeSelectBox({}, wideBoxRect, listScroll);
    toBox = makeSelectBox({}, wideBoxRect, listScroll);
}

void ChangeWeatherInput::useOptions(const EditorOptions& editorOptions)
{
    if (options == &editorOptions)
        return;
    options = &editorOptions;
    for (Kelvane::SelectBox* box : {&fromBox, &toBox}) {
        box->setKeyedOptions(editorOptions.weathers);
        box->selectById(-1);
    }
}

void ChangeWeatherInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    handleBoxesFocusedFirst({&fromBox, &toBox}, input, pointer);
}

void ChangeWeatherInput::loadJson(const nlohmann::json& entry)
{
    const std::map<std::string, std::string>& weathers = options ? options->weathers : noDestructionOptions;
    if (const nlohmann::json* from = findPath(entry, "from"))
        chooseKey(fromBox, weathers, jsonId(*from, "from"));
    if (const nlohmann::json* to = findPath(entry, "to"))
        chooseKey(toBox, weathers, jsonId(*to, "to"));
}

void ChangeWeatherInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    glm::vec2 pen = position;
    layoutSelectBoxRow(fromBox, "From", pen, renderer, 17.0f, depth, {});
    pen = {position.x + columnOffset, position.y};
    layoutSelectBoxRow(toBox, "To", pen, renderer, 17.0f, depth, {});
    // The layout calls moved `pen`, a copy, so the caller's position is still at the top of the
    // row. y falls going down the panel: at scale 2 the next row starts 26 lower.
    position.y -= std::floor(13.0f * editorScale());
}

bool ChangeWeatherInput::focusNext(bool& pass)
{
    return passTabFocus(fromBox, pass) || passTabFocus(toBox, pass);
}

void ChangeWeatherInput::saveJson(nlohmann::json& entry)
{
    entry["from"] = fromBox.selectedKey();
    entry["to"] = toBox.selectedKey();
}

TriggerWeatherInput::TriggerWeatherInput()
{
    weatherBox = makeSelectBox({}, wideBoxRect, listScroll);
    radiusBox = makeIntegerBox(narrowBoxRect);
    randomMapBox = makeCheckbox(checkboxRect);
}

void TriggerWeatherInput::useOptions(const EditorOptions& editorOptions)
{
    if (options == &editorOptions)
        return;
    options = &editorOptions;
    weatherBox.setKeyedOptions(editorOptions.weathers);
    weatherBox.selectById(-1);
}

void TriggerWeatherInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    handleBoxesFocusedFirst({&weatherBox, &radiusBox}, input, pointer);
    handleCheckboxes({&randomMapBox}, input, pointer);
}

void TriggerWeatherInput::loadJson(const nlohmann::json& entry)
{
    if (const nlohmann::json* weather = findPath(entry, "weather_id"))
        chooseKey(weatherBox, options ? options->weathers : noDestructionOptions,
                  jsonId(*weather, "weather_id"));
    if (const nlohmann::json* radius = findPath(entry, "region_radius"))
        radiusBox.setValue(jsonInt(*radius, "region_radius"));
    // An absent key leaves the checkbox alone. A boolean is told apart first, as anything else
    // goes through jsonDouble: 0 gives off, 2 gives on.
    if (const nlohmann::json* randomMap = findMember(entry, "random_map"))
        randomMapBox.checked =
            randomMap->is_boolean() ? randomMap->get<bool>() : jsonDouble(*randomMap, "random_map") != 0.0;
}

void TriggerWeatherInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    const float s = editorScale();
    glm::vec2 pen = position;
    layoutSelectBoxRow(weatherBox, "Weather", pen, renderer, 33.0f, depth, {});
    pen = {position.x + std::floor(100.0f * s), position.y};
    layoutInputRow(radiusBox, "Radius", pen, renderer, 33.0f, depth, {});
    pen = {position.x + std::floor(150.0f * s), position.y};
    layoutCheckboxRow(randomMapBox, "Random map", pen, renderer, 33.0f, depth, {});
    position.y -= rowStep;
}

bool TriggerWeatherInput::focusNext(bool& pass)
{
    return passTabFocus(weatherBox, pass) || passTabFocus(radiusBox, pass);
}

void TriggerWeatherInput::saveJson(nlohmann::json& entry)
{
    entry["weather_id"] = weatherBox.selectedKey();
    entry["region_radius"] = radiusBox.getValue();
    // Saved as a boolean even when read as a number, so 2 comes back as true.
    entry["random_map"] = randomMapBox.checked;
}

OnDestructionInput::OnDestructionInput(const EditorOptions& options) : options(&options)
{
    destroyBox = makeMultiSelectBox({}, wideBoxRect, listScroll);
    for (Kelvane::Checkbox& box : flagBoxes)
        box = makeCheckbox(checkboxRect);
    reduceDurabilityBox = makeIntegerBox(narrowBoxRect);
    reduceDurabilityBox.minimum = 0;
    reduceDurabilityBox.maximum = 100;
    abilitiesBox = makeMultiSelectBox({}, wideBoxRect, listScroll);
    recipesBox = makeMultiSelectBox({}, wideBoxRect, listScroll);
    animationBox = makeSelectBox(options.numberedAnimations, wideBoxRect, listScroll);
    // Fills the multi-select boxes, which were made with no options. The class name spells out
    // that a virtual call in a constructor doesn't reach a derived override.
    OnDestructionInput::reset();
}

void OnDestructionInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    handleBoxesFocusedFirst({&destroyBox}, input, pointer);
    handleRowsWithOptions(changeEntities, input, pointer, *options);
    handleRowsWithOptions(changeWeather, input, pointer, *options);
    handleRowsWithOptions(triggerWeather, input, pointer, *options);
    for (Kelvane::Checkbox& box : flagBoxes)
        handleCheckboxes({&box}, input, pointer);
    handleBoxesFocusedFirst({&movePlayer.axisBoxes[0], &movePlayer.axisBoxes[1], &movePlayer.axisBoxes[2],
                             &reduceDurabilityBox, &abilitiesBox, &recipesBox, &animationBox},
                            input, pointer);
}

void OnDestructionInput::loadJson(const nlohmann::json& definition)
{
    const nlohmann::json* onDestruction = findPath(definition, "on_destruction");
    // Without the object the panel keeps its present state; nothing is reset here, so a caller
    // that wants defaults calls reset first.
    if (!onDestruction)
        return;
    if (const nlohmann::json* destroy = findPath(definition, "on_destruction.destroy_entities_globally"))
        chooseListed(destroyBox, options->entities, *destroy, "on_destruction.destroy_entities_globally");
    loadRowsWithOptions(changeEntities, findPath(definition, "on_destruction.change_entities_globally"),
                        *options, "on_destruction.change_entities_globally");
    loadRowsWithOptions(changeWeather, findPath(definition, "on_destruction.change_weather"), *options,
                        "on_destruction.change_weather");
    // Optional, as the game reads it.
    loadRowsWithOptions(triggerWeather, findMember(*onDestruction, "trigger_weather"), *options,
                        "on_destruction.trigger_weather");
    for (std::size_t i = 0; i < flagCount; ++i) {
        const std::string path = std::string("on_destruction.") + destructionFlags[i].key;
        const nlohmann::json* value = destructionFlags[i].required
                                          ? findPath(definition, path)
                                          : findMember(*onDestruction, destructionFlags[i].key);
        if (value)
            flagBoxes[i].checked = jsonBool(*value, path);
    }
    // Optional too.
    if (const nlohmann::json* place = findMember(*onDestruction, "move_player"))
        movePlayer.loadJson(*place);
    if (const nlohmann::json* reduce = findPath(definition, "on_destruction.reduce_durability_globally"))
        reduceDurabilityBox.text =
            std::to_string(jsonInt(*reduce, "on_destruction.reduce_durability_globally"));
    if (const nlohmann::json* abilities = findMember(*onDestruction, "abilities"))
        chooseListed(abilitiesBox, options->abilities, *abilities, "on_destruction.abilities");
    if (const nlohmann::json* recipes = findMember(*onDestruction, "recipes"))
        chooseListed(recipesBox, options->recipes, *recipes, "on_destruction.recipes");
    if (const nlohmann::json* animation = findMember(*onDestruction, "trigger_animation")) {
        // The number is the animation's own id.
        const int id = jsonInt(*animation, "on_destruction.trigger_animation");
        // An id with no option gets one of its own, so it survives a save: 12 without an entry is
        // added, selected and written back as 12. For -1 the plain list is used and nothing is
        // chosen, so saveJson leaves the key out.
        animationBox.setOptions(id >= 0 ? withUnknownId(options->numberedAnimations, id)
                                        : options->numberedAnimations);
        animationBox.selectById(id);
    }
}

void OnDestructionInput::reset()
{
    // The options are set again along with the selection, since loading may have added unknown
    // keys to the box. The same holds for abilities, recipes and animations below.
    destroyBox.setKeyedOptions(options->entities);
    destroyBox.setSelectedIds({});
    changeEntities.reset();
    changeWeather.reset();
    triggerWeather.reset();
    for (Kelvane::Checkbox& box : flagBoxes)
        box.checked = false;
    movePlayer.reset();
    reduceDurabilityBox.text = "0";
    abilitiesBox.setKeyedOptions(options->abilities);
    abilitiesBox.setSelectedIds({});
    recipesBox.setKeyedOptions(options->recipes);
    recipesBox.setSelectedIds({});
    animationBox.setOptions(options->numberedAnimations);
    animationBox.selectById(-1);
}

void OnDestructionInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    const float s = editorScale();
    const float width = destructionLabelWidth;
    glm::vec2 pen = position;
    const Kelvane::Rect destroy =
        layoutMultiSelectRow(destroyBox, "Destroy entities globally", pen, renderer, width, depth, {});
    pen.y = belowEntries(destroyBox, destroy);
    changeEntities.draw(renderer, pen, depth);
    changeWeather.draw(renderer, pen, depth);
    triggerWeather.draw(renderer, pen, depth);
    pen.x = position.x;
    for (std::size_t i = 0; i < firstLateFlag; ++i)
        layoutCheckboxRow(flagBoxes[i], destructionFlags[i].label, pen, renderer, width, depth, {});
    pen.y -= 5.0f;
    drawMovePlayerLabel(renderer, pen, depth);
    // A pen of its own keeps the indent of the position boxes, 80 at scale 2, out of the rows that
    // follow; its y alone is taken back.
    glm::vec2 place{pen.x + std::floor(40.0f * s), pen.y};
    movePlayer.draw(renderer, place, depth);
    pen.y = place.y;
    layoutInputRow(reduceDurabilityBox, "Reduce durability globally (%)", pen, renderer, width, depth, {});
    for (std::size_t i = firstLateFlag; i < flagCount; ++i)
        layoutCheckboxRow(flagBoxes[i], destructionFlags[i].label, pen, renderer, width, depth, {});
    const Kelvane::Rect abilities =
        layoutMultiSelectRow(abilitiesBox, "Learn abilities", pen, renderer, width, depth, {});
    pen.y = belowEntries(abilitiesBox, abilities);
    drawHighlightedAbility(renderer, abilitiesBox, options->abilities);
    const Kelvane::Rect recipes =
        layoutMultiSelectRow(recipesBox, "Learn recipes", pen, renderer, width, depth, {});
    pen.y = belowEntries(recipesBox, recipes);
    layoutSelectBoxRow(animationBox, "Trigger animation", pen, renderer, width, depth, {});
    position.y = pen.y;
}

bool OnDestructionInput::focusNext(bool& pass)
{
    // Follows the drawing order from top to bottom, leaving out the checkboxes. A box added to the
    // panel needs its place here as well as in draw and handleInput.
    return passTabFocus(destroyBox, pass) || changeEntities.focusNext(pass) ||
           changeWeather.focusNext(pass) || triggerWeather.focusNext(pass) || movePlayer.focusNext(pass) ||
           passTabFocus(reduceDurabilityBox, pass) || passTabFocus(abilitiesBox, pass) ||
           passTabFocus(recipesBox, pass) || passTabFocus(animationBox, pass);
}

void OnDestructionInput::saveJson(nlohmann::json& definition)
{
    // Taken out first because emptiness decides the form: no rows are written as null, unlike the
    // two change lists.
    nlohmann::json triggers = chosenRows(triggerWeather);
    nlohmann::json onDestruction = {
        {"destroy_entities_globally", destroyBox.selectedKeys()},
        {"change_entities_globally", chosenRows(changeEntities)},
        {"change_weather", chosenRows(changeWeather)},
        {"trigger_weather", triggers.empty() ? nlohmann::json() : std::move(triggers)},
        {"reduce_durability_globally", reduceDurabilityBox.getValue()},
        {"abilities", abilitiesBox.selectedKeys()},
        {"recipes", recipesBox.selectedKeys()},
    };
    for (std::size_t i = 0; i < flagCount; ++i)
        onDestruction[destructionFlags[i].key] = flagBoxes[i].checked;
    // Starts as null and stays so unless movePlayer writes a position, which is how an incomplete
    // one leaves the key out.
    nlohmann::json place;
    movePlayer.saveJson(place);
    if (!place.is_null())
        onDestruction["move_player"] = std::move(place);
    if (animationBox.selectedId >= 0)
        onDestruction["trigger_animation"] = animationBox.selectedId;
    // Replaces any earlier object whole, so keys left out above, such as move_player, don't linger
    // from a previous save.
    definition["on_destruction"] = std::move(onDestruction);
}

std::vector<std::string> OnDestructionInput::missingChoices() const
{
    std::vector<std::string> missing;
    // Each call adds to the same vector, in panel order. Boxes outside the rows and the position
    // add nothing: their lists may be empty, and the animation is optional.
    noteUnchosen(changeEntities, missing);
    noteUnchosen(changeWeather, missing);
    noteUnchosen(triggerWeather, missing);
    for (std::string& axis : movePlayer.missingChoices())
        missing.push_back(std::move(axis));
    return missing;
}
