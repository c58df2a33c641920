/*
 * Edits the texts of an entity, and its item type and picture, each panel copying between its
 * widgets and its own members of one shared definition. A panel's saveJson touches only the
 * members it owns, so several panels can write to the same definition in turn. Loading differs
 * when data is absent: the name panel empties its boxes, while the others keep what they hold if
 * their section is missing. Call reset before loadJson when a panel is used again for another
 * definition.
 */
#include "editors/inputs/TextInputs.h"

#include <cmath>

#include "data/assets/AssetRegistry.h"
#include "data/json/JsonRead.h"
#include "editors/inputs/RowLayout.h"

namespace {

constexpr int itemSheet = 6;
const Kelvane::Rect anyTextArea{};

// The text at the path, or the empty text (noted as missing) when it is absent.
std::string textAtPath(const nlohmann::json* member, std::string_view path)
{
    return member ? jsonText(*member, path) : std::string();
}

} // namespace

// Sizes are multiplied by the editor scale and rounded down to whole units, so that both boxes and
// the scroll bar keep their proportions at other scales.
NameInput::NameInput()
{
    const float s = editorScale();
    AssetRegistry& assets = AssetRegistry::instance();
    const float corner = std::floor(2.0f * s);
    nameBox = makeTextBox(Kelvane::Rect(corner, corner, std::floor(120.0f * s), std::floor(10.0f * s)), nameLengthLimit);
    const float descriptionHeight = std::floor(67.0f * s);
    descriptionBox = makeTextBox(Kelvane::Rect(corner, corner, std::floor(120.0f * s), descriptionHeight),
                                 descriptionLengthLimit);
    descriptionBox.singleLine = false;
    // The bar is four scaled units shorter than its box: at scale 1 the box is 67 high and the bar
    // 63, at scale 1.5 they are 100 and 94.
    Kelvane::Scroll scroll(Kelvane::Rect(0.0f, 0.0f, std::floor(9.0f * s), std::floor(descriptionHeight - 4.0f * s)),
                           true);
    scroll.setStyle(assets.getUiImage(81), assets.getUiImage(82), assets.getUiImage(83), s, 0.0f, 0.0f);
    descriptionBox.setScroll(scroll);
    NameInput::reset();
}

void NameInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    handleBoxesFocusedFirst({&nameBox, &descriptionBox}, input, pointer);
}

void NameInput::loadJson(const nlohmann::json& definition)
{
    nameBox.text = textAtPath(findPath(definition, "name"), "name");
    descriptionBox.text = textAtPath(findPath(definition, "description"), "description");
    // The text is assigned directly and not typed, so the change flags are raised by hand, here
    // and in reset.
    nameBox.textChanged = descriptionBox.textChanged = true;
}

void NameInput::reset()
{
    nameBox.text.clear();
    descriptionBox.text.clear();
    nameBox.textChanged = descriptionBox.textChanged = true;
}

void NameInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    const float s = editorScale();
    // The first row gets a copy of the position, because the second row is placed from the
    // untouched start and the height returned for the first.
    glm::vec2 row = position;
    const Kelvane::Rect name = layoutInputRow(nameBox, "Name", row, renderer, labelWidth, depth, anyTextArea);
    glm::vec2 below{position.x, position.y - name.height - 3.0f * s};
    layoutInputRow(descriptionBox, "Description", below, renderer, labelWidth, depth, anyTextArea);
    position.y = below.y;
}

bool NameInput::focusNext(bool& pass)
{
    // The description box is asked only if the name box returns false, and both share the same
    // pass flag, so the order here is the Tab order.
    return passTabFocus(nameBox, pass) || passTabFocus(descriptionBox, pass);
}

void NameInput::saveJson(nlohmann::json& definition)
{
    definition["name"] = nameBox.text;
    definition["description"] = descriptionBox.text;
}

PersonaInput::PersonaInput()
{
    occupationBox = makeTextBox(wideBoxRect, lineLengthLimit);
    PersonaInput::reset();
}

void PersonaInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    occupationBox.setInputManager(&input);
    occupationBox.handleInputNoCallback(pointer);
}

void PersonaInput::loadJson(const nlohmann::json& definition)
{
    // Without "persona" the box keeps its text; with "persona" but no "occupation" the box is
    // emptied.
    if (findMember(definition, "persona"))
        occupationBox.text = textAtPath(findPath(definition, "persona.occupation"), "persona.occupation");
}

void PersonaInput::reset()
{
    occupationBox.text.clear();
}

void PersonaInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    layoutInputRow(occupationBox, "Occupation", position, renderer, labelWidth, depth, anyTextArea);
}

bool PersonaInput::focusNext(bool& pass)
{
    return passTabFocus(occupationBox, pass);
}

void PersonaInput::saveJson(nlohmann::json& definition)
{
    definition["persona"]["occupation"] = occupationBox.text;
}

// Only a pointer to the options is kept, and loadJson and reset read through it, so the options
// must outlive the panel. In the constructor body the name options means the parameter, not that
// pointer.
ItemInput::ItemInput(const EditorOptions& options)
    : picker(AssetRegistry::instance().getTileSheet(itemSheet), "image"), options(&options)
{
    typeBox = makeSelectBox(options.itemTypes, wideBoxRect, listScroll);
    picker.visibleWidth = std::floor(300.0f * editorScale());
    ItemInput::reset();
}

void ItemInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    typeBox.setInputManager(&input);
    typeBox.handleInputNoCallback(pointer);
    picker.handleInput(input, pointer);
}

void ItemInput::loadJson(const nlohmann::json& definition)
{
    if (const nlohmann::json* type = findPath(definition, "item.type")) {
        const int id = jsonInt(*type, "item.type");
        // A type no loaded mod names stays what it was, shown as unknown.
        typeBox.setOptions(withUnknownId(options->itemTypes, id));
        // The id can be selected only once the list holds it, so the options are replaced first.
        typeBox.selectById(id);
    }
    // The picker works inside the "item" object, not on the whole definition; saveJson hands it
    // the same object.
    if (const nlohmann::json* item = findMember(definition, "item"))
        picker.loadJson(*item);
}

void ItemInput::reset()
{
    // Restoring the loaded types drops an unknown id that loadJson may have added. The selection
    // of -1 then means no choice, which missingChoices reports.
    typeBox.setOptions(options->itemTypes);
    typeBox.selectById(-1);
    picker.reset();
}

void ItemInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    const float s = editorScale();
    glm::vec2 pen = position;
    layoutSelectBoxRow(typeBox, "Item type", pen, renderer, labelWidth, depth, anyTextArea);
    pen.y += std::floor(-3.0f * s);
    picker.draw(renderer, pen, depth);
    position.y = pen.y;
}

bool ItemInput::focusNext(bool& pass)
{
    // Focus is noted before passTabFocus can change it. If the box had it, the answer is true even
    // when passTabFocus returns false, so a caller that stops at true asks no later panel.
    const bool hadFocus = typeBox.focused;
    if (passTabFocus(typeBox, pass))
        return true;
    return hadFocus;
}

void ItemInput::saveJson(nlohmann::json& definition)
{
    // Indexing creates "item" when it is absent and keeps its other members when it is there.
    nlohmann::json& item = definition["item"];
    item["type"] = typeBox.selectedId;
    picker.saveJson(item);
}

std::vector<std::string> ItemInput::missingChoices() const
{
    if (typeBox.selectedId < 0)
        return {"Item type"};
    return {};
}

FighterInput::FighterInput()
{
    FighterInput::reset();
}

void FighterInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    attackNames.handleInput(input, pointer);
}

void FighterInput::loadJson(const nlohmann::json& definition)
{
    if (!findMember(definition, "fighter"))
        return;
    const nlohmann::json* names = findPath(definition, "fighter.attackNames");
    // A fighter without attack names passes a null value on, so the list still gets a load call
    // and not a skipped one.
    attackNames.loadJson(names ? *names : nlohmann::json());
}

void FighterInput::reset()
{
    attackNames.reset();
}

void FighterInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    attackNames.draw(renderer, position, depth);
}

bool FighterInput::focusNext(bool& pass)
{
    return attackNames.focusNext(pass);
}

void FighterInput::saveJson(nlohmann::json& definition)
{
    // Both levels are created when absent, and the list writes straight into the inner one. Its
    // rows have an empty key by default, so each row saves a plain text.
    attackNames.saveJson(definition["fighter"]["attackNames"]);
}
