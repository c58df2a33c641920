/*
 * Turns the "equipment" lists of a definition into editable rows and back, and does the same for
 * the few values of "food". Loading makes one EquipmentItemRow for each entry under each slot key;
 * saving asks each row for its entry and key and gathers the entries by key again. A row's item
 * list depends on its slot, so the row remembers the slot its list was built for and rebuilds it
 * when the choice differs. Button rectangles are set while drawing and tested in a later
 * handleInput. Widgets outside the rows keep their state when their key is absent, so a blank
 * panel needs reset before loadJson.
 */
#include "editors/inputs/EquipmentInputs.h"

#include <algorithm>
#include <cmath>

#include "Kelvane/render/Renderer.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/text/TextLabel.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EquipmentKeys.h"
#include "data/json/JsonRead.h"
#include "editors/inputs/InputList.h"
#include "editors/inputs/RowLayout.h"

namespace {

// The item types each equipment slot holds; the backpack (-1) holds every item.
const std::map<int, std::vector<int>>& slotItemTypes()
{
    // Keyed by slot number, with the item types that slot accepts. Slot 4 takes types 15 and 21,
    // and a type may serve several slots: 12 fits slots 10 and 11, 13 fits slots 7 and 8. Apart
    // from -1, a slot absent here matches no item in itemOptions, so its list stays empty.
    static const std::map<int, std::vector<int>> types{
        {0, {1}},  {1, {2}},      {2, {3}},  {3, {10}}, {4, {15, 21}}, {5, {4}},  {6, {5}},  {7, {13, 14}},
        {8, {13}}, {9, {11}},     {10, {12}}, {11, {12}}, {12, {6}},   {13, {7}}, {14, {8}}, {15, {9}},
    };
    return types;
}

// These two keys sit beside the slot keys in "equipment" but hold lists of slots, not item
// entries, so loadJson must skip them when it makes rows.
constexpr const char* disabledSlotsKey = "disabled_slots";
constexpr const char* customSlotsKey = "custom_slots";

} // namespace

// Only a pointer to the options is kept, so they must outlive the row. The item list starts with
// every item, which agrees with listSlot's initial -1.
EquipmentItemRow::EquipmentItemRow(const EditorOptions& options) : options(&options)
{
    slotBox = makeSelectBox(options.equipmentSlotNames, wideBoxRect, listScroll);
    itemBox = makeSelectBox({}, wideBoxRect, listScroll);
    itemBox.setKeyedOptions(itemOptions(-1));
    stackBox = makeIntegerBox(narrowBoxRect);
    // The game gives a stack of what the entry says; none or fewer is no item.
    stackBox.minimum = 1;
    chanceBox = makeFloatBox(mediumBoxRect);
    chanceBox.minimum = 0.01f;
    chanceBox.maximum = 1.0f;
}

// Keeps the items whose type is listed for the slot: slot 4 gives those of type 15 or 21. The end
// test comes before types->second is read, since a slot without a table entry has no list to
// search.
std::map<std::string, std::string> EquipmentItemRow::itemOptions(int slot) const
{
    std::map<std::string, std::string> items;
    const auto types = slotItemTypes().find(slot);
    for (const auto& [id, item] : options->items) {
        if (slot == -1 || (types != slotItemTypes().end() &&
                           std::find(types->second.begin(), types->second.end(), item.type) != types->second.end()))
            items.emplace(id, item.name);
    }
    return items;
}

void EquipmentItemRow::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    for (Kelvane::SelectBox* box : {&slotBox, &itemBox}) {
        box->setInputManager(&input);
        box->handleInputNoCallback(pointer);
    }
    handleBoxesFocusedFirst({&stackBox, &chanceBox}, input, pointer);
    if (slotBox.selectedId != listSlot) {
        // Another slot takes other items: none is chosen until the user picks one.
        itemBox.setKeyedOptions(itemOptions(slotBox.selectedId));
        itemBox.selectById(-1);
        // Recording the slot ends the rebuild; otherwise each input step would clear the item the
        // user had just picked.
        listSlot = slotBox.selectedId;
    }
}

// Looks the slot key up among the slots' own keys, then among the aliases, and failing both keeps
// its text in unknownSlotKey under option -100. A key found by alias is saved later under the
// slot's own key, because saveEntry goes by the slot number alone.
void EquipmentItemRow::loadEntry(const std::string& slotKey, const nlohmann::json& entry)
{
    int slot = unknownSlot;
    for (const auto& [number, key] : options->equipmentSlotKeys)
        if (key == slotKey) {
            slot = number;
            break;
        }
    if (const auto alias = options->equipmentSlotAliases.find(slotKey);
        slot == unknownSlot && alias != options->equipmentSlotAliases.end())
        slot = alias->second;
    // A copy, because the unknown option belongs to this row and the shared options must not gain
    // it.
    Kelvane::OptionMap slots = options->equipmentSlotNames;
    unknownSlotKey.clear();
    if (slot == unknownSlot) {
        // A slot of a newer game or of another mod keeps its key rather than moving to another slot.
        unknownSlotKey = slotKey;
        slots[unknownSlot] = Kelvane::escapeMarkup(slotKey) + " (unknown)";
    }
    slotBox.setOptions(slots);
    slotBox.selectById(slot);
    // Marks the list as built for this slot, so that the next handleInput does not take the load
    // for a change of slot. With slot 3 loaded and listSlot still -1, it would replace the options
    // and clear the item just loaded.
    listSlot = slot;
    const std::string id = readId(entry, "id");
    std::map<std::string, std::string> items = itemOptions(slot == unknownSlot ? -1 : slot);
    // An item of another type than the slot holds keeps its own name; one no loaded mod has is marked.
    if (const auto known = options->items.find(id); known != options->items.end())
        items.emplace(id, known->second.name);
    itemBox.setKeyedOptions(withUnknownKeys(std::move(items), {id}));
    itemBox.selectByKey(id);
    // A missing stack counts as 1 and anything lower is raised to it: an entry with -3 shows 1 and
    // is then saved without the key.
    const int stack = readInt(entry, "stack", 1);
    stackBox.setValue(std::max(stack, 1));
    chanceBox.setValue(readFloat(entry, "chance"));
}

void EquipmentItemRow::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    const float s = editorScale();
    glm::vec2 pen = position;
    layoutSelectBoxRow(slotBox, "Slot", pen, renderer, 20.0f, depth, {});
    pen = {position.x + std::floor(133.0f * s), position.y};
    layoutInputRow(chanceBox, "Chance", pen, renderer, 33.0f, depth, {});
    pen = {position.x, position.y - std::floor(13.0f * s)};
    layoutSelectBoxRow(itemBox, "Item", pen, renderer, 20.0f, depth, {});
    pen = {position.x + std::floor(133.0f * s), position.y - std::floor(13.0f * s)};
    layoutInputRow(stackBox, "Stack", pen, renderer, 33.0f, depth, {});
    position.y = pen.y;
}

bool EquipmentItemRow::focusNext(bool& pass)
{
    return passTabFocus(slotBox, pass) || passTabFocus(chanceBox, pass) || passTabFocus(itemBox, pass) ||
           passTabFocus(stackBox, pass);
}

bool EquipmentItemRow::inSlotNeverGiven() const
{
    const int slot = slotBox.selectedId;
    return slot != unknownSlot && equipmentDefinitionKey(slot).empty();
}

// An empty answer makes the caller drop the entry; that happens when the options have no key for
// the slot number. An unknown slot answers the text it was loaded with, so its entry goes back
// under the same key.
std::string EquipmentItemRow::saveEntry(nlohmann::json& entry) const
{
    entry["id"] = itemBox.selectedKey();
    entry["chance"] = shownDecimal(chanceBox.getValue());
    // One is what the game gives without the key.
    if (stackBox.getValue() > 1)
        entry["stack"] = stackBox.getValue();
    if (slotBox.selectedId == unknownSlot)
        return unknownSlotKey;
    const auto key = options->equipmentSlotKeys.find(slotBox.selectedId);
    return key == options->equipmentSlotKeys.end() ? std::string() : key->second;
}

// Both boxes must be made before reset runs, since it fills their options and clears their
// selections.
EquipmentInput::EquipmentInput(const EditorOptions& options) : options(&options)
{
    customSlotsBox = makeMultiSelectBox(options.customSlots, wideBoxRect, listScroll);
    disabledSlotsBox = makeMultiSelectBox({}, wideBoxRect, listScroll);
    disabledSlotsBox.setOptions(options.equipmentSlotNames);
    EquipmentInput::reset();
}

// The three vectors are parallel: index i means the same row in each, so a row is added to or
// removed from all of them together. The new button gets its rectangle at the next draw.
void EquipmentInput::addRow()
{
    rows.emplace_back(*options);
    removeButtons.emplace_back();
    removeHovered.push_back(false);
}

void EquipmentInput::removeRow(std::size_t index)
{
    if (index >= rows.size())
        return;
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(index));
    removeButtons.erase(removeButtons.begin() + static_cast<std::ptrdiff_t>(index));
    removeHovered.erase(removeHovered.begin() + static_cast<std::ptrdiff_t>(index));
}

void EquipmentInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    for (EquipmentItemRow& row : rows)
        row.handleInput(input, pointer);
    // The rectangles are those of the last draw.
    addHovered = addButton.contains(pointer);
    if (addHovered && listButtonClicked(input))
        addRow();
    // The size is read anew on each pass because removeRow shortens the vectors. With three rows
    // and row 1 removed, the former row 2 moves to index 1 and the loop ends, as the next index
    // equals the new size.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        removeHovered[i] = removeButtons[i].contains(pointer);
        if (removeHovered[i] && listButtonClicked(input))
            removeRow(i);
    }
    for (Kelvane::MultiSelectBox* box : {&disabledSlotsBox, &customSlotsBox}) {
        box->setInputManager(&input);
        box->handleInputNoCallback(pointer);
    }
}

// Rows are rebuilt from nothing, even when "equipment" is absent. A slot key with two entries
// makes two rows. nlohmann::json keeps object keys sorted, so the slots come in key order and not
// in file order, while entries under one key keep their order.
void EquipmentInput::loadJson(const nlohmann::json& definition)
{
    rows.clear();
    removeButtons.clear();
    removeHovered.clear();
    const nlohmann::json* equipment = findMember(definition, "equipment");
    if (!equipment)
        return;
    requireObject(*equipment);
    for (const auto& [key, entries] : equipment->items()) {
        if (key == disabledSlotsKey || key == customSlotsKey)
            continue;
        if (!entries.is_array())
            throw DataReadError("equipment." + key + ": expected a list, found " + entries.dump());
        for (const nlohmann::json& entry : entries) {
            addRow();
            rows.back().loadEntry(key, entry);
        }
    }
    if (findMember(*equipment, disabledSlotsKey)) {
        const std::vector<int> slots = readIntList(*equipment, disabledSlotsKey);
        Kelvane::OptionMap known = options->equipmentSlotNames;
        // Numbers without a slot name become options before the selection is set, so that a slot
        // the editor does not know can still be shown and saved.
        for (int slot : slots)
            known = withUnknownId(known, slot);
        disabledSlotsBox.setOptions(known);
        disabledSlotsBox.setSelectedIds(slots);
    }
    if (findMember(*equipment, customSlotsKey)) {
        const std::vector<std::string> slots = readIdList(*equipment, customSlotsKey);
        customSlotsBox.setKeyedOptions(withUnknownKeys(options->customSlots, slots));
        customSlotsBox.setSelectedKeys(slots);
    }
}

// The option lists are restored along with the selections, which drops the unknown slots an
// earlier load added.
void EquipmentInput::reset()
{
    rows.clear();
    removeButtons.clear();
    removeHovered.clear();
    disabledSlotsBox.setOptions(options->equipmentSlotNames);
    disabledSlotsBox.setSelectedIds({});
    customSlotsBox.setKeyedOptions(options->customSlots);
    customSlotsBox.setSelectedIds({});
}

// Item rows stand at a fixed pitch of 27 units, whatever each row did to its own pen, so a taller
// row needs a larger rowHeight. At scale 2 the pitch is 54 pixels, and the row at index 2 starts
// 28 + 2 * 54 = 136 pixels below position.y.
void EquipmentInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    const float s = editorScale();
    Kelvane::TextLabel title("Items", Kelvane::Color(255, 255, 255, 255), 0);
    renderer.drawText(title, {position.x + std::floor(3.0f * s), position.y + std::floor(-12.0f * s)}, depth, 0.0f,
                      -100.0f, {-1.0f, -1.0f});
    addButton = Kelvane::Rect(position.x + std::floor(33.0f * s), position.y + std::floor(-11.0f * s),
                              std::floor(8.0f * s), std::floor(8.0f * s));
    drawListButton(renderer, addButton, addHovered ? 11 : 8, depth + 10.0f);
    const float rowHeight = std::floor(27.0f * s);
    const Kelvane::Texture& separator = AssetRegistry::instance().getUiImage(118);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const float step = static_cast<float>(i) * rowHeight;
        glm::vec2 pen{position.x + std::floor(2.0f * s), position.y + std::floor(-14.0f * s - step)};
        renderer.drawTexture(Kelvane::Rect(std::floor(position.x + 2.0f * s), std::floor(pen.y + s),
                                           std::floor(233.0f * s), std::floor(2.0f * s)),
                             separator, depth, Kelvane::Color(255, 255, 255, 255));
        rows[i].draw(renderer, pen, depth);
        removeButtons[i] = Kelvane::Rect(position.x + std::floor(213.0f * s),
                                         position.y + std::floor(-2.0f * s - step - rowHeight),
                                         std::floor(8.0f * s), std::floor(8.0f * s));
        drawListButton(renderer, removeButtons[i], removeHovered[i] ? 3 : 0, 10.0f);
    }
    // The height of one chosen entry listed under a multi-select box. At scale 2 it is 24 pixels,
    // so three disabled slots push "Custom Slots" 72 pixels further down.
    const float entry = std::floor(10.0f * s) + 4.0f;
    glm::vec2 pen{position.x + std::floor(2.0f * s),
                  position.y + std::floor(-14.0f * s - static_cast<float>(rows.size()) * rowHeight)};
    const Kelvane::Rect disabled =
        layoutMultiSelectRow(disabledSlotsBox, "Disable Slots", pen, renderer, labelWidth, depth, {});
    pen = {position.x, disabled.y() - static_cast<float>(disabledSlotsBox.selection.size()) * entry};
    const Kelvane::Rect custom =
        layoutMultiSelectRow(customSlotsBox, "Custom Slots", pen, renderer, labelWidth, depth, {});
    position.y = custom.y() - static_cast<float>(customSlotsBox.selection.size()) * entry;
}

// The rows share `pass`, so the focus that one row's last box gives up can be taken by the first
// box of the next row.
bool EquipmentInput::focusNext(bool& pass)
{
    for (EquipmentItemRow& row : rows)
        if (row.focusNext(pass))
            return true;
    return false;
}

// Builds a fresh object that replaces the old one whole, so the entries of removed rows vanish.
// Rows of one slot end up in one list in row order, even when rows of other slots stand between
// them.
void EquipmentInput::saveJson(nlohmann::json& definition)
{
    nlohmann::json equipment = nlohmann::json::object();
    for (const EquipmentItemRow& row : rows) {
        if (!row.hasItem())
            continue;
        nlohmann::json entry = nlohmann::json::object();
        const std::string key = row.saveEntry(entry);
        // Indexing an absent key makes a null value, which push_back turns into an array, so the
        // list needs no separate creation.
        if (!key.empty())
            equipment[key].push_back(std::move(entry));
    }
    if (!disabledSlotsBox.selection.empty())
        equipment[disabledSlotsKey] = disabledSlotsBox.selection;
    if (!customSlotsBox.selection.empty())
        equipment[customSlotsKey] = customSlotsBox.selectedKeys();
    if (equipment.empty())
        definition.erase("equipment");
    else
        definition["equipment"] = std::move(equipment);
}

// One such row is enough to report. A row in a slot that is never given is left to unheededChoice,
// since picking an item there would not help.
std::vector<std::string> EquipmentInput::missingChoices() const
{
    for (const EquipmentItemRow& row : rows)
        if (!row.hasItem() && !row.inSlotNeverGiven())
            return {"Item"};
    return {};
}

std::optional<BaseEntityInput::UnheededChoice> EquipmentInput::unheededChoice() const
{
    for (const EquipmentItemRow& row : rows)
        if (row.inSlotNeverGiven()) {
            const auto name = options->equipmentSlotNames.find(row.slotBox.selectedId);
            return UnheededChoice{slotNeverGivenText, {name == options->equipmentSlotNames.end()
                                                           ? std::to_string(row.slotBox.selectedId)
                                                           : name->second}};
        }
    return std::nullopt;
}

FoodInput::FoodInput(const EditorOptions& options) : options(&options)
{
    nutritionBox = makeIntegerBox(narrowBoxRect);
    onEatBox = makeSelectBox({}, wideBoxRect, listScroll);
    rawCheckbox = makeCheckbox(checkboxRect);
    FoodInput::reset();
}

void FoodInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    handleBoxesFocusedFirst({&nutritionBox}, input, pointer);
    onEatBox.setInputManager(&input);
    onEatBox.handleInputNoCallback(pointer);
    rawCheckbox.inputManager = &input;
    rawCheckbox.handleInput(pointer);
}

void FoodInput::loadJson(const nlohmann::json& definition)
{
    const nlohmann::json* food = findPath(definition, "food");
    if (!food)
        return;
    if (const nlohmann::json* nutrition = findPath(definition, "food.nutrition"))
        nutritionBox.setValue(jsonInt(*nutrition, "food.nutrition"));
    if (const nlohmann::json* onEat = findMember(*food, "on_eat")) {
        const std::string id = jsonId(*onEat, "food.on_eat");
        // The ability joins the options before it is selected, so an id the options lack still has
        // an entry to select and save.
        onEatBox.setKeyedOptions(withUnknownKeys(options->abilities, {id}));
        onEatBox.selectByKey(id);
    }
    if (const nlohmann::json* raw = findMember(*food, "raw"))
        rawCheckbox.checked = jsonBool(*raw, "food.raw");
}

void FoodInput::reset()
{
    nutritionBox.text = "0";
    onEatBox.setKeyedOptions(options->abilities);
    onEatBox.selectById(-1);
    rawCheckbox.checked = false;
}

void FoodInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    glm::vec2 pen = position;
    layoutInputRow(nutritionBox, "Nutrition", pen, renderer, labelWidth, depth, {});
    pen = {position.x + columnOffset, position.y};
    layoutSelectBoxRow(onEatBox, "On Eat", pen, renderer, labelWidth, depth, {});
    pen = {position.x, position.y - rowStep};
    layoutCheckboxRow(rawCheckbox, "Raw", pen, renderer, labelWidth, depth, {});
    position.y = pen.y;
}

bool FoodInput::focusNext(bool& pass)
{
    return passTabFocus(nutritionBox, pass) || passTabFocus(onEatBox, pass);
}

// Replaces "food" whole and writes all three keys whatever is chosen, so other keys it held before
// are not kept.
void FoodInput::saveJson(nlohmann::json& definition)
{
    definition["food"] = {{"nutrition", nutritionBox.getValue()},
                          {"on_eat", onEatBox.selectedId >= 0 ? onEatBox.selectedKey() : std::string()},
                          {"raw", rawCheckbox.checked}};
}
