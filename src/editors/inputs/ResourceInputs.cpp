/*
 * Edits the resource data of an entity and the rules by which a spawner places entities. Both
 * panels take their choices from an EditorOptions they only point to, which must outlive them.
 * Loading returns without changes when the panel's object is absent and otherwise overwrites the
 * boxes whose members are found. Saving builds the whole object afresh from the boxes, so members
 * these panels do not know are not carried over.
 */
#include "editors/inputs/ResourceInputs.h"

#include <algorithm>
#include <cmath>

#include "data/json/JsonRead.h"
#include "editors/inputs/RowLayout.h"

namespace {

// A decimal box without decimal places and with a lower limit of 0. The limits belong to the box,
// and saveJson applies them by reading it through boundedValue.
Kelvane::FloatInputBox makeWholeAmountBox(const Kelvane::Rect& rect, float maximum)
{
    Kelvane::FloatInputBox box = makeFloatBox(rect);
    box.precision = 0;
    box.minimum = 0.0f;
    box.maximum = maximum;
    return box;
}

} // namespace

ResourceInput::ResourceInput(const EditorOptions& options) : options(&options)
{
    typeBox = makeSelectBox(options.resourceTypes, wideBoxRect, listScroll);
    affixBox = makeTextBox(wideBoxRect, lineLengthLimit);
    magicIngredientBox = makeIntegerBox(narrowBoxRect);
    qualityBox = makeIntegerBox(narrowBoxRect);
    // reset reads the options member, which is set in the initialiser list, and comes last because
    // it fills the boxes made above.
    ResourceInput::reset();
}

void ResourceInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    handleBoxesFocusedFirst({&typeBox, &magicIngredientBox, &qualityBox, &affixBox}, input, pointer);
}

void ResourceInput::loadJson(const nlohmann::json& definition)
{
    const nlohmann::json* resource = findPath(definition, "resource");
    if (!resource)
        return;
    if (const nlohmann::json* type = findPath(definition, "resource.type")) {
        const int id = jsonInt(*type, "resource.type");
        // The options are widened before selecting, so a type missing from the table can still be
        // selected; reset goes back to the plain table.
        typeBox.setOptions(withUnknownId(options->resourceTypes, id));
        typeBox.selectById(id);
    }
    if (const nlohmann::json* magic = findPath(definition, "resource.magic_ingredient"))
        magicIngredientBox.setValue(jsonInt(*magic, "resource.magic_ingredient"));
    if (const nlohmann::json* quality = findMember(*resource, "quality"))
        qualityBox.setValue(jsonInt(*quality, "resource.quality"));
    if (const nlohmann::json* affix = findMember(*resource, "affix"))
        affixBox.text = jsonText(*affix, "resource.affix");
}

void ResourceInput::reset()
{
    typeBox.setOptions(options->resourceTypes);
    // A new resource never goes without a type: type 0, or the first there is.
    const auto& types = options->resourceTypes;
    // With types 3 and 5 this picks 3; with 0 and 5 it picks 0. The empty case must be caught
    // before begin() is read, and then gives 0.
    typeBox.selectById(types.count(0) != 0 || types.empty() ? 0 : types.begin()->first);
    affixBox.text.clear();
    magicIngredientBox.text = "0";
    qualityBox.text = "0";
}

void ResourceInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    const float s = editorScale();
    const float across = std::floor(87.0f * s);
    // floor rounds a negative step away from zero: at a scale of 1 it is -12, at 1.3 it turns
    // -15.6 into -16. Whole steps keep the rows at equal distances.
    const float down = std::floor(-12.0f * s);
    glm::vec2 pen = position;
    layoutSelectBoxRow(typeBox, "Type", pen, renderer, labelWidth, depth, {});
    pen = {position.x, position.y + down};
    layoutInputRow(affixBox, "Affix", pen, renderer, labelWidth, depth, {});
    pen = {position.x, position.y + 2.0f * down};
    layoutInputRow(magicIngredientBox, "Magic Ingredient", pen, renderer, labelWidth, depth, {});
    // Quality shares the third line with the magic ingredient, so both use the same y and only x
    // differs.
    pen = {position.x + across, position.y + 2.0f * down};
    const Kelvane::Rect quality = layoutInputRow(qualityBox, "Quality", pen, renderer, labelWidth, depth, {});
    position.y = quality.y();
}

void ResourceInput::saveJson(nlohmann::json& definition)
{
    // The four members are written every time, also when the numbers are 0 or the affix is blank.
    definition["resource"] = {{"type", typeBox.selectedId},
                              {"magic_ingredient", magicIngredientBox.getValue()},
                              {"quality", qualityBox.getValue()},
                              {"affix", affixBox.text}};
}

RandomResourceInput::RandomResourceInput(const EditorOptions& options) : options(&options)
{
    entitiesBox = makeMultiSelectBox({}, wideBoxRect, listScroll);
    spawnOnBox = makeMultiSelectBox({}, wideBoxRect, listScroll);
    // The loop goes over pointers so that the new boxes are assigned to the members and not to
    // copies.
    for (Kelvane::IntegerInputBox* box :
         {&minAmountBox, &maxAmountBox, &minDistanceBox, &maxDistanceBox, &spawnRollsBox})
        *box = makeIntegerBox(narrowBoxRect);
    // The chance is limited to 0 to 100 and the respawn rate to 0 to 10000000, both in whole
    // numbers.
    spawnChanceBox = makeWholeAmountBox(narrowBoxRect, 100.0f);
    respawnRateBox = makeWholeAmountBox(wideBoxRect, 10000000.0f);
    delaySpawnBox = makeCheckbox(checkboxRect);
    multiplyChanceBox = makeFloatBox(narrowBoxRect);
    // The multiplier keeps one decimal place and gets no limits here, so saveJson reads it without
    // boundedValue.
    multiplyChanceBox.precision = 1;
    multiplySameBox = makeCheckbox(checkboxRect);
    RandomResourceInput::reset();
}

void RandomResourceInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    handleBoxesFocusedFirst({&entitiesBox, &minAmountBox, &maxAmountBox, &minDistanceBox, &maxDistanceBox,
                             &respawnRateBox, &spawnChanceBox, &spawnRollsBox, &spawnOnBox,
                             &multiplyChanceBox},
                            input, pointer);
    // Checkboxes go through a helper of their own, apart from the boxes above.
    handleCheckboxes({&multiplySameBox, &delaySpawnBox}, input, pointer);
}

void RandomResourceInput::loadJson(const nlohmann::json& definition)
{
    const nlohmann::json* spawner = findPath(definition, "random_resource");
    if (!spawner)
        return;
    if (findPath(definition, "random_resource.entity"))
        chooseKeys(entitiesBox, options->entities, *spawner, "entity");
    // The pairs in one list must have the same type, so the whole-number boxes are handled here
    // and the decimal ones in a second loop.
    for (auto [box, key] :
         {std::pair{&minAmountBox, "min_amount"}, std::pair{&maxAmountBox, "max_amount"},
          std::pair{&minDistanceBox, "min_distance"}, std::pair{&maxDistanceBox, "max_distance"},
          std::pair{&spawnRollsBox, "spawn_rolls"}}) {
        // The full path, such as "random_resource.min_amount", serves both for the lookup and for
        // the reader's name of the value.
        const std::string path = std::string("random_resource.") + key;
        if (const nlohmann::json* value = findPath(definition, path))
            box->setValue(jsonInt(*value, path));
    }
    for (auto [box, key] :
         {std::pair{&respawnRateBox, "respawn_rate"}, std::pair{&spawnChanceBox, "spawn_chance"},
          std::pair{&multiplyChanceBox, "spawn_multiply"}}) {
        const std::string path = std::string("random_resource.") + key;
        if (const nlohmann::json* value = findPath(definition, path))
            box->setValue(jsonFloat(*value, path));
    }
    if (findPath(definition, "random_resource.spawn_at"))
        chooseKeys(spawnOnBox, options->entities, *spawner, "spawn_at");
    if (const nlohmann::json* same = findPath(definition, "random_resource.multiply_same"))
        multiplySameBox.checked = jsonBool(*same, "random_resource.multiply_same");
    if (const nlohmann::json* delay = findMember(*spawner, "delay_spawn"))
        delaySpawnBox.checked = jsonBool(*delay, "random_resource.delay_spawn");
}

void RandomResourceInput::reset()
{
    // Entities and spawn places draw on the same entity map, so both boxes are reset alike.
    for (Kelvane::MultiSelectBox* box : {&entitiesBox, &spawnOnBox}) {
        box->setSelectedIds({});
        box->setKeyedOptions(options->entities);
    }
    // The amount starts at 1 to 1, while the distances, rolls, chances and rate start at 0.
    minAmountBox.text = "1";
    maxAmountBox.text = "1";
    for (Kelvane::IntegerInputBox* box : {&minDistanceBox, &maxDistanceBox, &spawnRollsBox})
        box->text = "0";
    for (Kelvane::FloatInputBox* box : {&spawnChanceBox, &respawnRateBox, &multiplyChanceBox})
        box->setValue(0.0f);
    delaySpawnBox.checked = false;
    multiplySameBox.checked = false;
}

void RandomResourceInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    const float s = editorScale();
    const float left = std::floor(position.x);
    const float right = position.x + columnOffset;
    glm::vec2 pen = position;
    const Kelvane::Rect entities =
        layoutMultiSelectRow(entitiesBox, "Entities", pen, renderer, labelWidth, depth, {});
    // The picked entries are listed under the box, so the next row starts below them and moves
    // down as more are picked.
    pen = {left, std::floor(belowEntries(entitiesBox, entities) - 2.0f * s)};
    const Kelvane::Rect spawnOn =
        layoutMultiSelectRow(spawnOnBox, "Spawn on", pen, renderer, labelWidth, depth, {});
    pen = {left, std::floor(belowEntries(spawnOnBox, spawnOn) - 2.0f * s)};
    layoutInputRowWithWidget(minAmountBox, maxAmountBox, "Amount Between", pen, renderer, labelWidth, depth,
                             {});
    // Each line holds two rows; the right one goes back up to the line of the left one.
    const auto upRight = [&] { pen = {right, std::floor(pen.y + 10.0f * s)}; };
    // Both helpers capture pen by reference and start from where the last layout call left it. At
    // a scale of 1, a left row ending at 50 puts the right one at 60; if that also ends at 50, the
    // next line starts at 48. So left row, upRight, right row and nextLine must keep this order.
    const auto nextLine = [&] { pen = {left, std::floor(pen.y - 2.0f * s)}; };
    upRight();
    layoutInputRowWithWidget(minDistanceBox, maxDistanceBox, "Distance Between", pen, renderer, labelWidth,
                             depth, {});
    nextLine();
    layoutInputRow(spawnChanceBox, "Spawn Chance", pen, renderer, labelWidth, depth, {});
    upRight();
    layoutInputRow(spawnRollsBox, "Spawn Rolls", pen, renderer, labelWidth, depth, {});
    nextLine();
    layoutInputRow(respawnRateBox, "Respawn Rate", pen, renderer, labelWidth, depth, {});
    upRight();
    layoutCheckboxRow(delaySpawnBox, "Delay Spawn", pen, renderer, labelWidth, depth, {});
    nextLine();
    const Kelvane::Rect multiply =
        layoutInputRow(multiplyChanceBox, "Multiply Chance", pen, renderer, labelWidth, depth, {});
    upRight();
    layoutCheckboxRow(multiplySameBox, "Multiply Same", pen, renderer, labelWidth, depth, {});
    // Below both rows of the last line, so the next panel starts clear of it.
    position.y = std::min(pen.y, multiply.y());
}

bool RandomResourceInput::focusNext(bool& pass)
{
    // The list type is spelled out because the boxes are of different classes and a plain braced
    // list would have no common type. Its order is the Tab order, which puts "Spawn on" second, as
    // drawn; the two checkboxes are not Tab stops.
    for (Kelvane::InputBox* box : std::initializer_list<Kelvane::InputBox*>{
             &entitiesBox, &spawnOnBox, &minAmountBox, &maxAmountBox, &minDistanceBox, &maxDistanceBox,
             &spawnChanceBox, &spawnRollsBox, &respawnRateBox, &multiplyChanceBox})
        if (passTabFocus(*box, pass))
            return true;
    // No box took the focus; pass tells the caller whether it is still to be handed on.
    return false;
}

void RandomResourceInput::saveJson(nlohmann::json& definition)
{
    // The member names must match those read in loadJson. The respawn rate and spawn chance are
    // written within their limits, so a chance is saved as at most 100.
    definition["random_resource"] = {
        {"entity", entitiesBox.selectedKeys()},
        {"spawn_at", spawnOnBox.selectedKeys()},
        {"min_amount", minAmountBox.getValue()},
        {"max_amount", maxAmountBox.getValue()},
        {"min_distance", minDistanceBox.getValue()},
        {"max_distance", maxDistanceBox.getValue()},
        {"spawn_rolls", spawnRollsBox.getValue()},
        {"respawn_rate", shownDecimal(boundedValue(respawnRateBox))},
        {"spawn_chance", shownDecimal(boundedValue(spawnChanceBox))},
        {"spawn_multiply", shownDecimal(multiplyChanceBox.getValue())},
        {"multiply_same", multiplySameBox.checked},
        {"delay_spawn", delaySpawnBox.checked},
    };
}
