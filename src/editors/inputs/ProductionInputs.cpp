/*
 * Edits what an entity produces, contains and offers on use. The producer panel holds a list of
 * product rows: loading flattens the lists stored per action into one row for each entry, and
 * saving groups the rows by action again. Rows are built without choices and get them from the
 * producer, whose EditorOptions must outlive both. The container and usable panels each fill one
 * object of the definition and leave their boxes alone on loading when that object is absent.
 */
#include "editors/inputs/ProductionInputs.h"

#include "data/abilities/AbilityDatabase.h"
#include "data/json/JsonRead.h"
#include "data/manager/Manager.h"
#include "editors/inputs/RowLayout.h"
#include "ui/tooltips/AbilityTooltip.h"

namespace {

// The ids are what "container"."type" stores, so renumbering an entry would change the meaning of
// saved definitions.
const Kelvane::OptionMap containerTypes{{0, "None"}, {1, "Liquid"}, {2, "Backpack"}, {3, "Stash"}};

} // namespace

// Builds the boxes only. The choices arrive through useOptions, and the starting amounts of 1 to 1
// and chance of 100 are set by reset.
ProductRowInput::ProductRowInput()
{
    entityBox = makeSelectBox({}, wideBoxRect, listScroll);
    actionBox = makeSelectBox({}, wideBoxRect, listScroll);
    amountMinimumBox = makeIntegerBox(narrowBoxRect);
    amountMaximumBox = makeIntegerBox(narrowBoxRect);
    chanceBox = makeIntegerBox(narrowBoxRect);
}

void ProductRowInput::useOptions(const EditorOptions& editorOptions)
{
    // Setting the options clears both selections, so a repeated call with the same options must
    // stop here, or it would wipe what the user has chosen.
    if (options == &editorOptions)
        return;
    options = &editorOptions;
    entityBox.setKeyedOptions(editorOptions.entities);
    // An id of -1 means that nothing is chosen; hasChoices and missingChoices test for ids below
    // 0.
    entityBox.selectById(-1);
    actionBox.setKeyedOptions(editorOptions.productionActions);
    actionBox.selectById(-1);
}

void ProductRowInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    handleBoxesFocusedFirst({&entityBox, &actionBox, &amountMinimumBox, &amountMaximumBox, &chanceBox}, input,
                            pointer);
}

void ProductRowInput::loadEntry(const std::string& action, const nlohmann::json& entry)
{
    // Without options the row falls back to an empty map. The conditional yields a temporary map
    // either way, which lives only until this statement ends.
    chooseKey(actionBox, options ? options->productionActions : std::map<std::string, std::string>{}, action);
    chooseKey(entityBox, options ? options->entities : std::map<std::string, std::string>{},
              jsonId(requireMember(entry, "id"), "id"));
    const nlohmann::json& amount = requireMember(entry, "amount");
    // The list must have at least two elements before they are indexed; further ones are ignored,
    // so [2, 5, 9] loads as 2 to 5. When this throws, the action and entity of the row have
    // already been chosen.
    if (!amount.is_array() || amount.size() < 2)
        throw DataReadError("amount: expected a list of two whole numbers, found " + jsonValueText(amount));
    amountMinimumBox.setValue(jsonInt(amount[0], "amount"));
    amountMaximumBox.setValue(jsonInt(amount[1], "amount"));
    chanceBox.setValue(readInt(entry, "percent_chance"));
}

void ProductRowInput::reset()
{
    // A row can be reset before it has been handed its options; then only the selections and
    // numbers are set.
    if (options) {
        entityBox.setKeyedOptions(options->entities);
        actionBox.setKeyedOptions(options->productionActions);
    }
    entityBox.selectById(-1);
    actionBox.selectById(-1);
    amountMinimumBox.text = "1";
    amountMaximumBox.text = "1";
    chanceBox.text = "100";
}

void ProductRowInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    // The four parts form a grid: action and chance on the first line, entity and amount one
    // rowStep lower. pen is set anew from position for each part, because the layout calls move
    // it.
    glm::vec2 pen = position;
    layoutSelectBoxRow(actionBox, "Action", pen, renderer, labelWidth, depth, {});
    pen = {position.x + columnOffset, position.y};
    layoutInputRow(chanceBox, "Percent chance", pen, renderer, labelWidth, depth, {});
    pen = {position.x, position.y - rowStep};
    layoutSelectBoxRow(entityBox, "Entity", pen, renderer, labelWidth, depth, {});
    pen = {position.x + columnOffset, position.y - rowStep};
    const Kelvane::Rect amount = layoutInputRowWithWidget(amountMinimumBox, amountMaximumBox, "Amount", pen, renderer,
                                                          labelWidth, depth, {});
    position.y = amount.y();
}

bool ProductRowInput::focusNext(bool& pass)
{
    // Tab follows the grid line by line: action, chance, entity, then the two amounts.
    return passTabFocus(actionBox, pass) || passTabFocus(chanceBox, pass) || passTabFocus(entityBox, pass) ||
           passTabFocus(amountMinimumBox, pass) || passTabFocus(amountMaximumBox, pass);
}

void ProductRowInput::saveJson(nlohmann::json& definition)
{
    nlohmann::json& products = definition["producer"]["products"];
    // ProducerInput::saveJson leaves "products" null; the first row written turns it into an
    // object, and later rows find that object and add to it.
    if (!products.is_object())
        products = nlohmann::json::object();
    // Indexing by action creates a null member for an action not seen yet, which becomes an empty
    // list below. Two rows with the same action thus end up as two entries of one list, in row
    // order.
    nlohmann::json& entries = products[actionBox.selectedKey()];
    // One entry written by hand as an object joins the others of its action as the first of a list.
    if (!entries.is_array())
        entries = entries.is_null() ? nlohmann::json::array() : nlohmann::json::array({entries});
    // The inner pair of numbers becomes a JSON list, so 2 and 5 are written as [2, 5], the form
    // loadEntry reads.
    entries.push_back({{"id", entityBox.selectedKey()},
                       {"amount", {amountMinimumBox.getValue(), amountMaximumBox.getValue()}},
                       {"percent_chance", chanceBox.getValue()}});
}

ProducerInput::ProducerInput(const EditorOptions& options) : options(&options)
{
    timeBox = makeIntegerBox(narrowBoxRect);
    delayBox = makeIntegerBox(narrowBoxRect);
    ProducerInput::reset();
}

void ProducerInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    // The options go along with the rows here because a row does not hold any when it is
    // constructed.
    handleRowsWithOptions(products, input, pointer, *options);
    handleBoxesFocusedFirst({&timeBox, &delayBox}, input, pointer);
}

void ProducerInput::loadJson(const nlohmann::json& definition)
{
    // Returning early keeps the present rows and numbers when there is no producer. It also
    // guarantees the member that the const lookup of "producer" further down relies on, since
    // indexing a const object does not create a missing member.
    if (!findPath(definition, "producer"))
        return;
    // Rows are appended below, so the old ones have to go first or a second load would double the
    // list.
    products.reset();
    // A null "products" is what saveJson writes when no row is complete, so it counts as an empty
    // list and not as an error.
    if (const nlohmann::json* byAction = findPath(definition, "producer.products"); byAction && !byAction->is_null()) {
        if (!byAction->is_object())
            throw DataReadError("producer.products: expected an object of actions, found " +
                                jsonValueText(*byAction));
        for (const auto& [action, entries] : byAction->items()) {
            // An action's products are a list, or one entry on its own.
            const nlohmann::json list = entries.is_array() ? entries : nlohmann::json::array({entries});
            for (const nlohmann::json& entry : list) {
                products.addRow();
                // The options must come before the entry: loadEntry picks its keys from them, and
                // a first useOptions call made afterwards would clear the selections again.
                products.rows.back().useOptions(*options);
                products.rows.back().loadEntry(action, entry);
            }
        }
    }
    if (const nlohmann::json* time = findPath(definition, "producer.time"))
        timeBox.setValue(jsonInt(*time, "producer.time"));
    if (const nlohmann::json* delay = findMember(definition["producer"], "delay_on_use"))
        delayBox.setValue(jsonInt(*delay, "producer.delay_on_use"));
}

void ProducerInput::reset()
{
    products.reset();
    timeBox.text = "0";
    delayBox.text = "0";
}

void ProducerInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    // The list moves position below its rows, and the time and delay then share the line that
    // starts there.
    products.draw(renderer, position, depth);
    glm::vec2 pen = position;
    layoutInputRow(timeBox, "Time", pen, renderer, labelWidth, depth, {});
    pen = {position.x + columnOffset, position.y};
    const Kelvane::Rect delay = layoutInputRow(delayBox, "Delay On Use", pen, renderer, labelWidth, depth, {});
    position.y = delay.y();
}

bool ProducerInput::focusNext(bool& pass)
{
    return products.focusNext(pass) || passTabFocus(timeBox, pass) || passTabFocus(delayBox, pass);
}

void ProducerInput::saveJson(nlohmann::json& definition)
{
    // Replacing the whole object drops the products of the previous save. Since each row appends
    // its entry, writing the rows without this step would repeat them, so the loop has to follow
    // it.
    definition["producer"] = {{"products", nullptr}, {"time", timeBox.getValue()}};
    // A delay of 0 or less is left out.
    if (delayBox.getValue() > 0)
        definition["producer"]["delay_on_use"] = delayBox.getValue();
    for (ProductRowInput& row : products.rows)
        if (row.hasChoices())
            row.saveJson(definition);
}

std::vector<std::string> ProducerInput::missingChoices() const
{
    // Stops at the first gap and names only that one, looking at the action before the entity. A
    // row with neither reports the action; a list without rows or gaps gives an empty result.
    for (const ProductRowInput& row : products.rows) {
        if (row.actionBox.selectedId < 0)
            return {"Produces: Action"};
        if (row.entityBox.selectedId < 0)
            return {"Produces: Entity"};
    }
    return {};
}

ContainerInput::ContainerInput()
{
    typeBox = makeSelectBox(containerTypes, wideBoxRect, listScroll);
    capacityBox = makeIntegerBox(narrowBoxRect);
    ContainerInput::reset();
}

void ContainerInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    handleBoxesFocusedFirst({&typeBox, &capacityBox}, input, pointer);
}

void ContainerInput::loadJson(const nlohmann::json& definition)
{
    if (!findPath(definition, "container"))
        return;
    if (const nlohmann::json* type = findPath(definition, "container.type")) {
        const int id = jsonInt(*type, "container.type");
        // The options are extended before the selection, so that an id such as 7, which is not in
        // the table, has an entry to select and is saved as 7 again.
        typeBox.setOptions(withUnknownId(containerTypes, id));
        typeBox.selectById(id);
    }
    if (const nlohmann::json* capacity = findPath(definition, "container.capacity"))
        capacityBox.setValue(jsonInt(*capacity, "container.capacity"));
}

void ContainerInput::reset()
{
    // Going back to the fixed table drops an unknown type that an earlier load added.
    typeBox.setOptions(containerTypes);
    typeBox.selectById(0);
    capacityBox.text = "0";
}

void ContainerInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    glm::vec2 pen = position;
    layoutSelectBoxRow(typeBox, "Type", pen, renderer, labelWidth, depth, {});
    pen = {position.x + columnOffset, position.y};
    const Kelvane::Rect capacity = layoutInputRow(capacityBox, "Capacity", pen, renderer, labelWidth, depth, {});
    position.y = capacity.y();
}

bool ContainerInput::focusNext(bool& pass)
{
    return passTabFocus(typeBox, pass) || passTabFocus(capacityBox, pass);
}

void ContainerInput::saveJson(nlohmann::json& definition)
{
    // Both members are written on every save, and anything else in an existing "container" object
    // is replaced.
    definition["container"] = {{"type", typeBox.selectedId}, {"capacity", capacityBox.getValue()}};
}

UsableInput::UsableInput(const EditorOptions& options) : options(&options)
{
    abilityBox = makeSelectBox({}, wideBoxRect, listScroll);
    recipeBox = makeSelectBox({}, wideBoxRect, listScroll);
    skillBox = makeSelectBox({}, wideBoxRect, listScroll);
    UsableInput::reset();
}

void UsableInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    handleBoxesFocusedFirst({&abilityBox, &recipeBox, &skillBox}, input, pointer);
}

void UsableInput::loadJson(const nlohmann::json& definition)
{
    // The three members are looked up one by one, so a definition that has only some of them
    // leaves the other boxes unchanged.
    const nlohmann::json* usable = findPath(definition, "usable");
    if (!usable)
        return;
    if (const nlohmann::json* ability = findMember(*usable, "ability"))
        chooseKey(abilityBox, options->abilities, jsonId(*ability, "usable.ability"));
    if (const nlohmann::json* recipe = findMember(*usable, "recipe"))
        chooseKey(recipeBox, options->recipes, jsonId(*recipe, "usable.recipe"));
    if (const nlohmann::json* skill = findMember(*usable, "skill_p"))
        chooseKey(skillBox, options->skills, jsonId(*skill, "usable.skill_p"));
}

void UsableInput::reset()
{
    // One pass covers the three boxes by pairing each with its own choices; the pairs hold
    // pointers, so the member boxes themselves are changed.
    for (auto [box, choices] : {std::pair{&abilityBox, &options->abilities}, std::pair{&recipeBox, &options->recipes},
                                std::pair{&skillBox, &options->skills}}) {
        box->text.clear();
        box->setKeyedOptions(*choices);
        box->selectById(-1);
    }
}

void UsableInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    const std::string highlighted = abilityBox.highlightedKey();
    // A highlighted key that is not among the known abilities is not looked up and shows no card.
    if (!highlighted.empty() && options->abilities.count(highlighted) != 0) {
        const Ability ability = AbilityDatabase::instance().getAbility(highlighted);
        drawAbilityTooltip(Manager::instance(), 0, renderer, &ability, abilityBox.bounds);
    }
    glm::vec2 pen = position;
    layoutSelectBoxRow(abilityBox, "Ability", pen, renderer, labelWidth, depth, {});
    pen = {position.x, position.y - rowStep};
    layoutSelectBoxRow(recipeBox, "Recipe", pen, renderer, labelWidth, depth, {});
    // The rows stand at 0, 1 and 2 steps below the start, and the position ends at the bottom of
    // the last one.
    pen = {position.x, position.y - 2.0f * rowStep};
    const Kelvane::Rect skill = layoutSelectBoxRow(skillBox, "Skill", pen, renderer, labelWidth, depth, {});
    position.y = skill.y();
}

bool UsableInput::focusNext(bool& pass)
{
    return passTabFocus(abilityBox, pass) || passTabFocus(recipeBox, pass) || passTabFocus(skillBox, pass);
}

void UsableInput::saveJson(nlohmann::json& definition)
{
    // Ability and recipe are written whether or not something is chosen; only the skill depends on
    // a choice.
    nlohmann::json usable = {{"ability", abilityBox.selectedKey()}, {"recipe", recipeBox.selectedKey()}};
    if (!skillBox.selectedKey().empty())
        usable["skill_p"] = skillBox.selectedKey();
    definition["usable"] = std::move(usable);
}
