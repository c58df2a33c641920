/*
 * Edits one ability of an ability file as a scrolled form with a list of effect rows below it. The
 * constructor makes the widgets and ends in a reset; loading also starts with a reset, then fills
 * the widgets from JSON, and saving writes them back, leaving optional keys out at their default.
 * Drawing places every box anew and stores the scrolled area, and input handling tests boxes
 * against that stored area, so clicks follow the last drawn layout. The option lists come from the
 * editor's options, which are held by pointer and must outlive the form.
 */
#include "editors/animator/AbilityInput.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "core/drawing/HudTileDrawing.h"
#include "data/abilities/AbilityTarget.h"
#include "data/assets/AssetRegistry.h"
#include "data/json/JsonRead.h"
#include "data/texts/MessageDatabase.h"
#include "editors/animator/AnimatorFiles.h"
#include "editors/animator/AnimatorWidgets.h"
#include "editors/inputs/EditorOptions.h"
#include "editors/inputs/RowLayout.h"

using nlohmann::json;

namespace {

// Passed for the name and skill rows, which stand above the scrolled area and so are not cut to
// it.
const Kelvane::Rect abilityAnyArea{};
// Inclusive: the loop in targetNames runs up to and including this number.
constexpr int highestTargetNumber = 18;
constexpr int abilityPictureSheet = 5;
// The item type "none" is no cost.
constexpr int abilityNoItemType = 0;

// Key and shown text are the same name, because the file stores a target by name and not by
// number. Numbers without a name are skipped, and the map sorts the list by name, not by target
// number.
std::map<std::string, std::string> targetNames()
{
    std::map<std::string, std::string> names;
    for (int target = 0; target <= highestTargetNumber; ++target)
        if (std::string name = abilityTargetName(target); !name.empty())
            names[name] = name;
    return names;
}

// Takes the map by value, so the editor's own list stays without the extra entry. The empty key
// sorts before every other key, which puts "(none)" first, and saveJson treats an empty key as
// nothing to write.
std::map<std::string, std::string> withNoChoice(std::map<std::string, std::string> options)
{
    options[""] = "(none)";
    return options;
}

} // namespace

// Select boxes are made with empty lists here and get their options in the closing reset. Inside
// the body, options is the reference parameter, not the pointer member of the same name.
AbilityInput::AbilityInput(const EditorOptions& options)
    : imagePicker(AssetRegistry::instance().getTileSheet(abilityPictureSheet), "image"), options(&options)
{
    const float s = editorScale();
    const float corner = std::floor(2.0f * s);
    const float line = std::floor(10.0f * s);
    const Kelvane::Rect wide(corner, corner, std::floor(100.0f * s), line);
    const Kelvane::Rect small(corner, corner, std::floor(27.0f * s), line);
    nameBox = makeTextBox(Kelvane::Rect(corner, corner, std::floor(116.0f * s), line), animatorNameLength);
    descriptionBox = makeTextBox(Kelvane::Rect(corner, corner, std::floor(116.0f * s), std::floor(67.0f * s)),
                                 descriptionLengthLimit);
    // Enter starts a new line of the description.
    descriptionBox.singleLine = false;
    skillBox = makeSelectBox({}, wide, listScroll);
    targetBox = makeSelectBox({}, wide, listScroll);
    animationBox = makeSelectBox({}, wide, listScroll);
    itemCostBox = makeSelectBox({}, wide, listScroll);
    // "No item type" is shown by having no selection (id -1), so the entry for it is taken out of
    // the list. loadJson and saveJson rely on this.
    itemTypeOptions = options.itemTypes;
    itemTypeOptions.erase(abilityNoItemType);
    itemTypeCostBox = makeSelectBox(itemTypeOptions, wide, listScroll);
    requirementOptions = MessageDatabase::instance().abilityRequirements;
    for (Kelvane::MultiSelectBox* box : {&requireOneOfBox, &requireAllBox})
        *box = makeMultiSelectBox({}, wide, listScroll);
    for (Kelvane::IntegerInputBox* box :
         {&rangeBox, &minRangeBox, &staminaBox, &healthBox, &offensiveBox, &defensiveBox, &utilityBox, &ammoBox})
        *box = makeIntegerBox(small);
    for (Kelvane::FloatInputBox* box : {&castTimeBox, &durationBox, &cooldownBox})
        *box = makeFloatBox(small);
    // Minimums are set after the loops above because assigning a newly made box replaces the whole
    // widget, its minimum included.
    rangeBox.minimum = -1;
    for (Kelvane::IntegerInputBox* box :
         {&minRangeBox, &staminaBox, &healthBox, &offensiveBox, &defensiveBox, &utilityBox, &ammoBox})
        box->minimum = 0;
    // This covers castTimeBox too, so its own lower minimum has to be set after this loop.
    for (Kelvane::FloatInputBox* box : {&castTimeBox, &durationBox, &cooldownBox})
        box->minimum = 0.0f;
    // A cast time of -1 is the wielded weapon's attack speed.
    castTimeBox.minimum = -1.0f;
    effects.listWidth = std::floor(307.0f * s);
    AssetRegistry& assets = AssetRegistry::instance();
    panelScroll = Kelvane::Scroll(Kelvane::Rect(0.0f, 0.0f, std::floor(6.0f * s), std::floor(183.0f * s)), true);
    panelScroll.setStyle(assets.getUiImage(110), assets.getUiImage(82), assets.getUiImage(83), s, 0.0f, 0.0f);
    // The picker already exists from the initializer list; this call also gives it its visible
    // width.
    refreshImagePicker();
    // Has to come last, since it fills the boxes made above and uses itemTypeOptions and
    // requirementOptions. The class name makes plain that no override in a derived class runs from
    // the constructor.
    AbilityInput::reset();
}

// Builds the picker again from the sheet the registry has now and carries the selection over.
// Anything else set on the picker is lost with the old one, which is why the width is set again.
void AbilityInput::refreshImagePicker()
{
    // A copy, taken before the assignment below replaces the picker and its selection.
    const std::set<int> chosen = imagePicker.selection;
    imagePicker = ImageInput(AssetRegistry::instance().getTileSheet(abilityPictureSheet), "image");
    imagePicker.selection = chosen;
    imagePicker.visibleWidth = std::floor(307.0f * editorScale());
}

// The order here is the order in which focusNext walks the boxes. handleInput and holdsKeyboard
// use the same list, so a new widget must be added here or it gets no input, no Tab focus and does
// not count as holding the keyboard.
std::vector<Kelvane::InputBox*> AbilityInput::boxes()
{
    std::vector<Kelvane::InputBox*> all{
        &nameBox,      &descriptionBox, &animationBox,  &castTimeBox, &durationBox,     &offensiveBox,
        &defensiveBox, &utilityBox,     &skillBox,      &staminaBox,  &healthBox,       &rangeBox,
        &minRangeBox,  &itemCostBox,    &itemTypeCostBox, &ammoBox,   &targetBox,       &cooldownBox,
        &requireOneOfBox, &requireAllBox};
    return all;
}

bool AbilityInput::holdsKeyboard() const
{
    // boxes() is not const because it hands out changeable pointers; here only the focused flags
    // are read.
    auto* self = const_cast<AbilityInput*>(this);
    const std::vector<Kelvane::InputBox*> all = self->boxes();
    return std::any_of(all.begin(), all.end(), [](const Kelvane::InputBox* box) { return box->focused; }) ||
           std::any_of(effects.rows.begin(), effects.rows.end(),
                       [](const AbilityEffectInput& row) { return row.holdsKeyboard(); });
}

void AbilityInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    lastInput = &input;
    lastPointer = pointer;
    // A box scrolled out of the area takes no click: it may lie under the Save button.
    std::vector<Kelvane::InputBox*> reachable;
    // The name and skill boxes lie outside the scrolled area, so they are let through without the
    // overlap test. A focused box stays reachable even when scrolled out of sight, so that it goes
    // on receiving input.
    for (Kelvane::InputBox* box : boxes())
        if (box == &nameBox || box == &skillBox || box->focused || Kelvane::Rect::overlaps(box->bounds, scrolledArea))
            reachable.push_back(box);
    handleBoxesFocusedFirst(reachable, input, pointer);
    handleRowsWithOptions(effects, input, pointer, *options);
    imagePicker.handleInput(input, pointer);
    // Set on every call because draw works out the area anew, and its top moves with the height of
    // the name row.
    panelScroll.wheelArea = scrolledArea;
    // The callback has nothing to do: draw reads the scroll offset itself each time.
    panelScroll.handleInput(input, pointer, [] {});
}

// The row gets its option lists before its value, the same order loadJson keeps through its
// prepare step. The returned reference points into effects.rows, so do not hold it across a change
// of the list.
AbilityEffectInput& AbilityInput::addEffectRow(const std::string& key, const json& value)
{
    effects.addRow();
    AbilityEffectInput& row = effects.rows.back();
    row.useOptions(*options);
    row.setFromJson(key, value);
    return row;
}

// Gives every widget its default and sets the option lists again. That also drops an unknown item
// type which loadJson had added to its box for an earlier ability.
void AbilityInput::reset()
{
    for (Kelvane::InputBox* box : {&nameBox, &descriptionBox}) {
        box->text.clear();
        // loadJson assigns both texts after calling reset and does not set this flag itself, so it
        // relies on it being set here.
        box->textChanged = true;
    }
    chooseKey(skillBox, withNoChoice(options->skills), "");
    chooseKey(targetBox, targetNames(), "self");
    chooseKey(animationBox, withNoChoice(options->animations), "");
    chooseKey(itemCostBox, withNoChoice(options->entities), "");
    itemTypeCostBox.setOptions(itemTypeOptions);
    itemTypeCostBox.selectById(-1);
    for (Kelvane::MultiSelectBox* box : {&requireOneOfBox, &requireAllBox}) {
        box->setOptions(requirementOptions);
        box->setSelectedIds({});
    }
    for (Kelvane::IntegerInputBox* box :
         {&rangeBox, &minRangeBox, &staminaBox, &healthBox, &offensiveBox, &defensiveBox, &utilityBox, &ammoBox})
        showWhole(*box, 0.0);
    for (Kelvane::FloatInputBox* box : {&castTimeBox, &durationBox, &cooldownBox})
        box->setValue(0.0f);
    imagePicker.reset();
    effects.reset();
    // Back to the top of the scrolled area.
    panelScroll.offset = panelScroll.range;
    if (panelScroll.range > 0.0f)
        panelScroll.updateHandle();
}

// Resets first, so nothing of the previous ability survives where the file lacks a key. The
// readers below accept missing or wrongly typed values: text becomes "", a number 0 and an object
// {}.
void AbilityInput::loadJson(const json& definition)
{
    reset();
    const auto text = [&](const json& object, const char* key) {
        const json* value = findMember(object, key);
        return value && value->is_string() ? value->get<std::string>() : std::string();
    };
    const auto number = [&](const json& object, const char* key) {
        const json* value = findMember(object, key);
        return value && value->is_number() ? value->get<double>() : 0.0;
    };
    // Returns a reference, so the fallback must be static; a local object would be gone when the
    // lambda returns. The spelled-out return type keeps the lambda from copying the object.
    const auto objectAt = [&](const char* key) -> const json& {
        static const json none = json::object();
        const json* value = findMember(definition, key);
        return value && value->is_object() ? *value : none;
    };
    // Cut to the same length limit the name box was made with.
    nameBox.text = text(definition, "name").substr(0, animatorNameLength);
    descriptionBox.text = text(definition, "description");
    chooseKey(skillBox, withNoChoice(options->skills), text(definition, "skill"));
    chooseKey(targetBox, targetNames(), text(definition, "target"));
    chooseKey(animationBox, withNoChoice(options->animations), text(definition, "animation"));
    const json& costs = objectAt("cost");
    const json& slots = objectAt("slots");
    const std::pair<Kelvane::IntegerInputBox*, double> whole[] = {
        {&rangeBox, number(definition, "range")}, {&minRangeBox, number(definition, "min_range")},
        {&staminaBox, number(costs, "stamina")},  {&healthBox, number(costs, "health")},
        {&ammoBox, number(costs, "ammo")},        {&offensiveBox, number(slots, "offensive")},
        {&defensiveBox, number(slots, "defensive")}, {&utilityBox, number(slots, "utility")}};
    for (auto [box, value] : whole)
        showWhole(*box, value);
    chooseKey(itemCostBox, withNoChoice(options->entities), text(costs, "item"));
    // Without a whole-number "item_type" the box keeps the -1 of reset. A stored 0 also selects
    // -1, and saving then leaves the key out; a stored 7 selects 7, with the list passed through
    // withUnknownId so that an id the editor does not know can still be shown and saved.
    if (const json* type = findMember(costs, "item_type"); type && type->is_number_integer()) {
        const int id = type->get<int>();
        itemTypeCostBox.setOptions(id == abilityNoItemType ? itemTypeOptions : withUnknownId(itemTypeOptions, id));
        itemTypeCostBox.selectById(id == abilityNoItemType ? -1 : id);
    }
    const json& requirements = objectAt("requirements");
    // The "Require All" box is stored under the key "always". A missing key leaves the empty
    // selection from reset.
    for (const auto& [box, key] : {std::pair{&requireOneOfBox, "one_of"}, std::pair{&requireAllBox, "always"}})
        if (requirements.contains(key))
            chooseIds(*box, requirementOptions, requirements, key);
    castTimeBox.setValue(static_cast<float>(number(definition, "cast_time")));
    durationBox.setValue(static_cast<float>(number(definition, "duration")));
    cooldownBox.setValue(static_cast<float>(number(definition, "cooldown")));
    // Read as long long so that a number too large for int is not narrowed before the sign test.
    // For a missing, negative or fractional image the picker stays as reset left it.
    if (const json* image = findMember(definition, "image"); image && image->is_number_integer() && image->get<long long>() >= 0)
        imagePicker.loadJson(definition);
    // The rows of "effects" first, then those of "effects_keys".
    const auto prepare = [this](AbilityEffectInput& row) { row.useOptions(*options); };
    // Only the first pass empties the list; the second must add to it, or the rows just read from
    // "effects" would be lost. A missing key is passed on as null.
    for (const auto& [key, emptyFirst] : {std::pair{"effects", true}, std::pair{"effects_keys", false}}) {
        const json* entries = findMember(definition, key);
        effects.loadEntries(entries ? *entries : json(), emptyFirst, prepare);
    }
}

// Writes into the object it is given and erases nothing: an optional key that is skipped here
// keeps any value it already had, so the caller should pass an object without old ability keys.
// Effect rows add themselves last, in list order.
void AbilityInput::saveJson(json& definition)
{
    definition["name"] = nameBox.text;
    definition["description"] = descriptionBox.text;
    definition["target"] = targetBox.selectedKey();
    definition["range"] = rangeBox.getValue();
    // A float put straight into JSON is widened to double, and 0.1f would be written as
    // 0.10000000149011612; decimals therefore go through shownDecimal.
    definition["cast_time"] = shownDecimal(boundedValue(castTimeBox));
    definition["duration"] = shownDecimal(boundedValue(durationBox));
    json& cost = definition["cost"];
    cost["stamina"] = staminaBox.getValue();
    cost["health"] = healthBox.getValue();
    // Optional keys at their default are left out, so a file without them stays without them.
    if (const std::string item = itemCostBox.selectedKey(); !item.empty())
        cost["item"] = item;
    // No selection is -1. Id 0 is not in the list, so it is not written as a cost.
    if (itemTypeCostBox.selectedId >= 0)
        cost["item_type"] = itemTypeCostBox.selectedId;
    if (const int ammo = ammoBox.getValue(); ammo > 0)
        cost["ammo"] = ammo;
    if (const std::string skill = skillBox.selectedKey(); !skill.empty())
        definition["skill"] = skill;
    if (const std::string animation = animationBox.selectedKey(); !animation.empty())
        definition["animation"] = animation;
    if (const int minRange = minRangeBox.getValue(); minRange > 0)
        definition["min_range"] = minRange;
    if (const float cooldown = boundedValue(cooldownBox); cooldown != 0.0f)
        definition["cooldown"] = shownDecimal(cooldown);
    // Indexing creates "requirements" with the first list that has entries, so with both lists
    // empty the file gets no such key.
    for (const auto& [box, key] : {std::pair{&requireOneOfBox, "one_of"}, std::pair{&requireAllBox, "always"}})
        if (!box->selection.empty())
            definition["requirements"][key] = box->selection;
    // Works the same way: offensive 2 with the others at 0 gives "slots" holding just "offensive":
    // 2, and three zeros give no "slots" at all.
    for (const auto& [box, key] :
         {std::pair{&offensiveBox, "offensive"}, std::pair{&defensiveBox, "defensive"}, std::pair{&utilityBox, "utility"}})
        if (const int count = box->getValue(); count > 0)
            definition["slots"][key] = count;
    imagePicker.saveJson(definition);
    for (AbilityEffectInput& row : effects.rows)
        row.saveJson(definition);
}

// Gives one name per row that lacks its choice, so an effect used in two such rows appears twice.
// An empty result means every row can be written. saveJson does not ask this itself, so check
// before saving.
std::vector<std::string> AbilityInput::missingChoices() const
{
    std::vector<std::string> faulty;
    for (const AbilityEffectInput& row : effects.rows)
        if (std::string missing = row.missingChoice(); !missing.empty())
            faulty.push_back(std::move(missing));
    return faulty;
}

// The same pass flag goes by reference through the boxes and then the effect rows, so the walk
// continues from the form into the list. It stops at the first one that reports true.
bool AbilityInput::focusNext(bool& pass)
{
    for (Kelvane::InputBox* box : boxes())
        if (passTabFocus(*box, pass))
            return true;
    return effects.focusNext(pass);
}

// Here y grows upwards, so rows go down by subtracting. Sizes are given in units and multiplied by
// the editor scale, then floored to whole pixels. On return position.y is the lower end of the
// content, scroll offset included.
void AbilityInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    const float s = editorScale();
    const float x = position.x;
    const float y = position.y;
    // An open list lies over the rows below it.
    const auto over = [&](const Kelvane::InputBox& box) { return depth + (box.focused ? 5.0f : 0.0f); };

    panelScroll.setPosition({std::floor(x + 3.0f * s), std::floor(y - 210.0f * s)});
    panelScroll.draw(renderer, depth, s, Kelvane::WHITE, Kelvane::Rect());
    // The panel is 340 units wide and this content starts 3 in; the close square stands in its corner.
    const float limit = std::floor(x - 3.0f * s + std::floor(340.0f * s) - 3.0f * s);
    const float closeSide = std::floor(std::ceil(s / 1.5f) * 16.0f);
    const float gap = std::floor(3.0f * s);
    const float wide = std::floor(100.0f * s);
    glm::vec2 at{std::floor(x + 7.0f * s), std::floor(y - 3.0f * s)};
    layoutInputRow(nameBox, "Name", at, renderer, 33.0f, depth, abilityAnyArea);
    // The pen is set afresh from x and y, as the name row may have moved it.
    at = {std::floor(x + 183.0f * s), std::floor(y - 3.0f * s)};
    const float skillColumn = labelColumnUnits(renderer, {"Skill"}, 36.0f);
    // Keeps the box clear of the close square. At scale 1 with x = 0, limit is 334, the square 16,
    // the gap 3 and the pen at 183; with a label column of 36 that leaves 96, less than the usual
    // 100.
    fitWidth(skillBox, std::min(wide, limit - closeSide - gap - at.x - std::floor(skillColumn * s)));
    layoutSelectBoxRow(skillBox, "Skill", at, renderer, skillColumn, over(skillBox), abilityAnyArea);

    // The scrolled area starts 20 units down, or under the name row when its text makes it taller.
    const float areaTop = std::min(std::floor(y - 20.0f * s), std::min(nameBox.bounds.y(), skillBox.bounds.y()) - gap);
    // Rectangles start at their lower edge: at scale 1 with y = 0 and areaTop at -20, the area
    // runs from -210 with a height of 190. The width of 2000 is there so that content is cut at
    // top and bottom rather than at the sides.
    scrolledArea = Kelvane::Rect(x, std::floor(y - 210.0f * s), 2000.0f, areaTop - std::floor(y - 210.0f * s));
    const Kelvane::Rect& area = scrolledArea;
    const float o = panelScroll.getOffset();
    const float leftX = std::floor(x + 12.0f * s);
    const float rightX = std::floor(x + 180.0f * s);
    // Each column's labels share one column wide enough for the widest of them; the rows stack from
    // the top of the area, each below the last one's box and label.
    const float leftColumn = labelColumnUnits(renderer,
                                              {"Animation", "Cast Time", "Duration", "Cooldown", "Amp. Offensive",
                                               "Amp. Defensive", "Amp. Utility", "Description"},
                                              50.0f);
    const float rightColumn = labelColumnUnits(renderer,
                                               {"Stamina Cost", "Health Cost", "Entity Cost", "Item Type Cost",
                                                "Ammo Cost", "Target", "Range", "Min. Range", "Require All",
                                                "Require One Of"},
                                               50.0f);
    // A wider label column leaves less room for the boxes. At scale 1 with x = 0 and a column of
    // 50 units, the left room is 180 - 3 - 62 = 115, so the description shrinks from 116 to 115
    // while the animation box keeps its 100.
    const float leftRoom = rightX - gap - (leftX + std::floor(leftColumn * s));
    const float rightRoom = limit - (rightX + std::floor(rightColumn * s));
    fitWidth(animationBox, std::min(wide, leftRoom));
    fitWidth(descriptionBox, std::min(std::floor(116.0f * s), leftRoom));
    for (Kelvane::SelectBox* box : {&itemCostBox, &itemTypeCostBox, &targetBox})
        fitWidth(*box, std::min(wide, rightRoom));
    for (Kelvane::MultiSelectBox* box : {&requireAllBox, &requireOneOfBox})
        fitWidth(*box, std::min(wide, rightRoom));
    // Each row has its place, k units below the content's top (as scrolled); a row the one above it
    // reaches into, where the font's boxes and labels are taller than the places allow, goes under it.
    const float contentTop = areaTop + std::floor(20.0f * s) + o;
    // Each cursor is the highest y the next row of its column may take; the two columns move down
    // independently.
    float leftY = contentTop;
    float rightY = contentTop;
    // Takes the lower of the row's own place and the cursor. With contentTop 0, scale 1, gap 3 and
    // no spill, a first row whose box ends at -37 sets the cursor to -40, so "Cast Time" goes to
    // -40 instead of its place at -36. The spill is counted below one box and again above the
    // next, since a tall label reaches out on both sides.
    const auto stack = [&](float column, float units, float& cursor, Kelvane::InputBox& box, const char* label, float k) {
        const float spill = labelSpill(renderer, box.bounds.height);
        glm::vec2 pen{column, std::min(std::floor(contentTop - k * s), cursor - spill)};
        const Kelvane::Rect placed = layoutInputRow(box, label, pen, renderer, units, over(box), area);
        cursor = placed.y() - spill - gap;
        return placed;
    };
    const auto left = [&](Kelvane::InputBox& box, const char* label, float k) {
        stack(leftX, leftColumn, leftY, box, label, k);
    };
    const auto right = [&](Kelvane::InputBox& box, const char* label, float k) {
        stack(rightX, rightColumn, rightY, box, label, k);
    };
    // Rows must be placed from top to bottom, because each call moves the column's cursor for the
    // next one.
    left(animationBox, "Animation", 23.0f);
    left(castTimeBox, "Cast Time", 36.0f);
    left(durationBox, "Duration", 50.0f);
    left(cooldownBox, "Cooldown", 63.0f);
    left(offensiveBox, "Amp. Offensive", 77.0f);
    left(defensiveBox, "Amp. Defensive", 90.0f);
    left(utilityBox, "Amp. Utility", 103.0f);
    left(descriptionBox, "Description", 116.0f);
    right(staminaBox, "Stamina Cost", 23.0f);
    right(healthBox, "Health Cost", 36.0f);
    right(itemCostBox, "Entity Cost", 50.0f);
    right(itemTypeCostBox, "Item Type Cost", 63.0f);
    right(ammoBox, "Ammo Cost", 77.0f);
    right(targetBox, "Target", 90.0f);
    right(rangeBox, "Range", 103.0f);
    right(minRangeBox, "Min. Range", 116.0f);
    // The chosen entries of a list stand under its box.
    const auto multi = [&](Kelvane::MultiSelectBox& box, const char* label, float k) {
        const float spill = labelSpill(renderer, box.bounds.height);
        // A k of 0 puts the row's own place at the content's top, above the cursor, so the cursor
        // decides.
        glm::vec2 pen{rightX, std::min(std::floor(contentTop - k * s), rightY - spill)};
        const Kelvane::Rect placed = layoutMultiSelectRow(box, label, pen, renderer, rightColumn, over(box), area);
        // Starts from the end of the chosen entries rather than the box, so each entry shown
        // pushes the following content down.
        rightY = belowEntries(box, placed) - spill - gap;
    };
    multi(requireAllBox, "Require All", 130.0f);
    // Right under the chosen entries of "Require All".
    multi(requireOneOfBox, "Require One Of", 0.0f);

    // Set before each draw of the picker, because the scrolled area can change between frames.
    imagePicker.clipBottom = area.y();
    imagePicker.clipTop = area.y() + area.height;
    // 40 units under the last list, clear of the description.
    glm::vec2 picture{std::floor(x + 13.0f * s), std::floor(std::min(leftY, rightY + gap - 40.0f * s))};
    // Moves picture down past what it draws; the effect list starts from there.
    imagePicker.draw(renderer, picture, depth);
    position.y = picture.y;

    // The effect list below the picture, cut to the scrolled area like the rest.
    effects.clip = area;
    glm::vec2 list{std::floor(x + 10.0f * s), position.y};
    // The list's remove buttons stand 10 units in from its right edge.
    for (AbilityEffectInput& row : effects.rows)
        row.rightEdge = list.x + effects.listWidth - std::floor(10.0f * s) - gap;
    effects.draw(renderer, list, depth);
    // The lower end of all content, from which the scroll range follows. With the area's top at
    // -20, a height of 190 and no offset, content ending at -300 gives -20 + 300 - 190 = 90.
    // Scrolled by 40 it ends at -260, and -20 + 40 + 260 - 190 is again 90, so scrolling does not
    // change the range.
    position.y = list.y;

    // The content reaches from the area's top, as scrolled, to the last row; each effect row adds one.
    settleScrollRange(panelScroll, std::floor(area.y() + area.height + o - position.y - area.height));
}
