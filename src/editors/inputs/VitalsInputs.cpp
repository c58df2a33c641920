/*
 * Edits health and corpses, stamina, statistics and sight, each panel reading its own top-level
 * members of a definition and writing them back whole. Loading mostly overwrites only the boxes
 * whose members are present, so reset must run first or values of an earlier definition remain.
 * Rows are placed by hand on a grid of two columns, and the caller's position is moved down to
 * where the last row ended. Corpse boxes are the one set that changes while running: loading may
 * add some, and reset removes those again.
 */
#include "editors/inputs/VitalsInputs.h"

#include <cmath>

#include <fmt/format.h>

#include "Kelvane/render/Renderer.h"
#include "Kelvane/text/TextLabel.h"
#include "data/json/JsonRead.h"
#include "editors/inputs/RowLayout.h"

namespace {

// Indexed by box number, so a pair has its name twice and the code reads the even entry. The order
// must match statisticKeys: box 6 is the minimum and box 7 the maximum of "Intelligence", and box
// 10 is "Sneaking".
const char* const statisticLabels[StatisticsInput::boxCount] = {
    "Strength", "Strength", "Endurance", "Endurance", "Dexterity", "Dexterity", "Intelligence", "Intelligence",
    "Willpower", "Willpower", "Sneaking", "Hearing", "Magic Power", "Bleed", "Poison", "Burn"};
const char* const statisticKeys[StatisticsInput::boxCount] = {
    "strength", "strength", "endurance", "endurance", "dexterity", "dexterity", "intelligence", "intelligence",
    "willpower", "willpower", "sneaking", "hearing", "magic_power", "bleed", "poison", "burn"};

// The frame of a pair's boxes while its minimum is above its maximum.
const Kelvane::Color refusedPairFrame{230, 70, 70, 255};
// Put back on each draw, so a pair loses the refused colour as soon as it is corrected.
const Kelvane::Color plainBoxFrame{220, 220, 220, 255};

void showInteger(Kelvane::IntegerInputBox& box, const nlohmann::json& value, std::string_view what)
{
    box.setValue(jsonInt(value, what));
}

} // namespace

// The options are kept by pointer and must outlive the panel. The boxes start with empty lists,
// and the reset at the end fills them with the entities.
HealthInput::HealthInput(const EditorOptions& options) : options(&options)
{
    healthBox = makeIntegerBox(narrowBoxRect);
    std::map<int, std::string> names = options.damageTypes;
    // The names are a copy so that this entry can be added without changing the shared options; a
    // loaded name for type 8 is replaced by "Any".
    names[anyDamage] = "Any";
    for (const auto& [damageType, name] : names)
        buildCorpseBox(damageType, name);
    HealthInput::reset();
}

// Labels and boxes share their keys, so both are made here and both are erased in reset. The label
// is written anew each time, but an existing box is kept along with its selection. A type 12 that
// no mod names gets the label "Corpse (12 Damage)".
void HealthInput::buildCorpseBox(int damageType, const std::string& name)
{
    corpseLabels[damageType] = fmt::format("Corpse ({} Damage)", name);
    if (corpseBoxes.find(damageType) == corpseBoxes.end())
        corpseBoxes.emplace(damageType, makeSelectBox({}, wideBoxRect, listScroll));
}

void HealthInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    handleBoxesFocusedFirst({&healthBox}, input, pointer);
    for (auto& [damageType, box] : corpseBoxes) {
        box.setInputManager(&input);
        box.handleInputNoCallback(pointer);
    }
}

void HealthInput::loadJson(const nlohmann::json& definition)
{
    if (const nlohmann::json* health = findPath(definition, "health"))
        showInteger(healthBox, *health, "health");
    const nlohmann::json* corpse = findPath(definition, "corpse");
    if (!corpse)
        return;
    // Gathering the entries in a map first means that when a damage type is listed twice, the
    // later entry wins.
    std::map<int, std::string> chosen;
    if (corpse->is_array()) {
        for (const nlohmann::json& entry : *corpse)
            chosen[readInt(entry, "damage_type")] = readId(entry, "id");
    } else {
        // A single id is filed under type 8, so both forms of "corpse" go through the same loop
        // below.
        chosen[anyDamage] = jsonId(*corpse, "corpse");
    }
    for (const auto& [damageType, id] : chosen) {
        // An empty id selects nothing, and no box is built for it.
        if (id.empty())
            continue;
        // A damage type no loaded mod names keeps its corpse in a box of its own.
        if (corpseBoxes.find(damageType) == corpseBoxes.end())
            buildCorpseBox(damageType, std::to_string(damageType));
        Kelvane::SelectBox& box = corpseBoxes.at(damageType);
        // The list is set before the selection so that an id absent from the loaded entities is
        // still there to be selected, and is not lost on the next save.
        box.setKeyedOptions(withUnknownKeys(options->entities, {id}));
        box.selectByKey(id);
    }
}

void HealthInput::reset()
{
    healthBox.text = "0";
    // The loop has no step of its own because erasing already yields the next entry; only a kept
    // box advances the iterator.
    for (auto it = corpseBoxes.begin(); it != corpseBoxes.end();) {
        // Boxes that loadJson added for unnamed damage types go away here. The box for any damage
        // stays even if the loaded types do not list 8.
        if (it->first != anyDamage && options->damageTypes.find(it->first) == options->damageTypes.end()) {
            // The label goes first, because its key is read from the entry that the next statement
            // destroys.
            corpseLabels.erase(it->first);
            it = corpseBoxes.erase(it);
            continue;
        }
        // This also drops unknown ids that loadJson put into the list; the -1 leaves the box
        // without a choice, and saveJson skips it.
        it->second.setKeyedOptions(options->entities);
        it->second.selectById(-1);
        ++it;
    }
}

void HealthInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    const float s = editorScale();
    const float labels = 35.0f * s;
    glm::vec2 pen = position;
    layoutInputRow(healthBox, "Health", pen, renderer, labels, depth, {});
    for (auto& [damageType, box] : corpseBoxes) {
        // Rounding down a negative gap widens it: at scale 1.5 the -4.5 becomes -5.
        pen.y += std::floor(-3.0f * s);
        layoutSelectBoxRow(box, corpseLabels[damageType], pen, renderer, labels, depth, {});
    }
    position.y = pen.y;
}

bool HealthInput::focusNext(bool& pass)
{
    // Tab goes from the health box through the corpse boxes in rising order of damage type, and
    // the first one to return true ends the search.
    if (passTabFocus(healthBox, pass))
        return true;
    for (auto& [damageType, box] : corpseBoxes)
        if (passTabFocus(box, pass))
            return true;
    return false;
}

void HealthInput::saveJson(nlohmann::json& definition)
{
    definition["health"] = healthBox.getValue();
    // Boxes without a choice are left out. With none chosen the result is an empty list, which
    // loads back as no corpse at all.
    nlohmann::json corpses = nlohmann::json::array();
    for (const auto& [damageType, box] : corpseBoxes)
        if (box.selectedId >= 0)
            corpses.push_back({{"damage_type", damageType}, {"id", box.selectedKey()}});
    // Both conditions are needed: one corpse for type 3 must stay a list, or its damage type would
    // be lost and it would load as the corpse of any damage.
    if (corpses.size() == 1 && corpses[0]["damage_type"] == anyDamage)
        definition["corpse"] = corpses[0]["id"];
    else
        definition["corpse"] = std::move(corpses);
}

StaminaInput::StaminaInput()
{
    staminaBox = makeIntegerBox(narrowBoxRect);
    fatigueBox = makeIntegerBox(narrowBoxRect);
    staminaRegenBox = makeFloatBox(narrowBoxRect);
    staminaRegenBox.precision = 1;
    StaminaInput::reset();
}

void StaminaInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    handleBoxesFocusedFirst({&staminaBox, &fatigueBox, &staminaRegenBox}, input, pointer);
}

void StaminaInput::loadJson(const nlohmann::json& definition)
{
    const nlohmann::json* stamina = findMember(definition, "stamina");
    // A missing section, or a missing member in it, leaves the boxes alone, so after a reset
    // stamina and fatigue stay at 100 and regeneration at 0.
    if (!stamina)
        return;
    if (const nlohmann::json* value = findMember(*stamina, "stamina"))
        showInteger(staminaBox, *value, "stamina.stamina");
    if (const nlohmann::json* value = findMember(*stamina, "fatigue"))
        showInteger(fatigueBox, *value, "stamina.fatigue");
    if (const nlohmann::json* value = findMember(*stamina, "stamina_regen"))
        staminaRegenBox.setValue(jsonFloat(*value, "stamina.stamina_regen"));
}

void StaminaInput::reset()
{
    staminaBox.text = "100";
    fatigueBox.text = "100";
    staminaRegenBox.setValue(0.0f);
}

void StaminaInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    const float s = editorScale();
    glm::vec2 left = position;
    layoutInputRow(staminaBox, "Stamina", left, renderer, labelWidth, depth, {});
    // The second column starts at the same height as the first. The regeneration row is then
    // placed below the point where the fatigue row ended.
    glm::vec2 right{position.x + columnOffset, position.y};
    layoutInputRow(fatigueBox, "Fatigue", right, renderer, labelWidth, depth, {});
    glm::vec2 below{position.x, right.y - 3.0f * s};
    layoutInputRow(staminaRegenBox, "Stamina Regeneration", below, renderer, labelWidth, depth, {});
    position.y = below.y;
}

bool StaminaInput::focusNext(bool& pass)
{
    return passTabFocus(staminaBox, pass) || passTabFocus(fatigueBox, pass) || passTabFocus(staminaRegenBox, pass);
}

void StaminaInput::saveJson(nlohmann::json& definition)
{
    // A list of pairs that each begin with a text becomes a JSON object. It replaces the whole
    // "stamina" member, including anything in it that this panel does not show.
    definition["stamina"] = {{"stamina", staminaBox.getValue()},
                             {"fatigue", fatigueBox.getValue()},
                             {"stamina_regen", shownDecimal(staminaRegenBox.getValue())}};
}

StatisticsInput::StatisticsInput()
{
    for (Kelvane::IntegerInputBox& box : statBoxes)
        box = makeIntegerBox(narrowBoxRect);
    healthRegenBox = makeFloatBox(narrowBoxRect);
    // Regeneration is limited to 0 to 100 with one decimal, and its tick to 0 to 10 with two.
    healthRegenBox.minimum = 0.0f;
    healthRegenBox.maximum = 100.0f;
    healthRegenBox.precision = 1;
    healthRegenTickBox = makeFloatBox(narrowBoxRect);
    healthRegenTickBox.minimum = 0.0f;
    healthRegenTickBox.maximum = 10.0f;
    healthRegenTickBox.precision = 2;
    StatisticsInput::reset();
}

void StatisticsInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    // Whole and decimal boxes are gathered as their common base type, so that one call handles all
    // eighteen together. The pointers refer to members and are used only during this call.
    std::vector<Kelvane::InputBox*> boxes;
    for (Kelvane::IntegerInputBox& box : statBoxes)
        boxes.push_back(&box);
    boxes.push_back(&healthRegenBox);
    boxes.push_back(&healthRegenTickBox);
    handleBoxesFocusedFirst(boxes, input, pointer);
}

void StatisticsInput::loadJson(const nlohmann::json& definition)
{
    const nlohmann::json* statistics = findPath(definition, "statistics");
    if (!statistics)
        return;
    for (int pair = 0; pair < pairCount; ++pair) {
        // Pair 3 uses boxes 6 and 7 and the key "intelligence", giving the path
        // "statistics.intelligence".
        const std::string key = statisticKeys[2 * pair];
        const nlohmann::json* value = findPath(definition, "statistics." + key);
        if (!value)
            continue;
        // A lone number such as "strength": 5 stops the load with an error that names the key and
        // shows the value found. Elements after the second are ignored. Pairs before the bad one
        // are already in their boxes by then, so a caller that catches the error holds a
        // half-loaded panel.
        if (!value->is_array() || value->size() < 2)
            throw DataReadError(key + ": expected [minimum, maximum], found " + value->dump());
        showInteger(statBoxes[2 * pair], (*value)[0], key);
        showInteger(statBoxes[2 * pair + 1], (*value)[1], key);
    }
    // The single values are boxes 10 to 15, and an absent one leaves its box as it was.
    for (int i = 2 * pairCount; i < boxCount; ++i)
        if (const nlohmann::json* value = findMember(*statistics, statisticKeys[i]))
            showInteger(statBoxes[i], *value, statisticKeys[i]);
    if (const nlohmann::json* value = findMember(*statistics, "health_regen"))
        healthRegenBox.setValue(jsonFloat(*value, "health_regen"));
    if (const nlohmann::json* value = findMember(*statistics, "health_regen_tick"))
        healthRegenTickBox.setValue(jsonFloat(*value, "health_regen_tick"));
}

void StatisticsInput::reset()
{
    for (Kelvane::IntegerInputBox& box : statBoxes)
        box.text = "0";
    healthRegenBox.text.clear();
    healthRegenTickBox.text.clear();
}

void StatisticsInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    const float x = position.x;
    const float y = position.y;
    for (int pair = 0; pair < pairCount; ++pair) {
        Kelvane::IntegerInputBox& low = statBoxes[2 * pair];
        Kelvane::IntegerInputBox& high = statBoxes[2 * pair + 1];
        // An equal minimum and maximum is accepted. The test is the same as in missingChoices, so
        // the red frames and the reported names agree.
        const bool refused = low.getValue() > high.getValue();
        low.frameColor = high.frameColor = refused ? refusedPairFrame : plainBoxFrame;
        // Whole-number division fills the grid row by row: pairs 0 and 1 share row 0, pairs 2 and
        // 3 row 1, and pair 4 stands alone on the left of row 2.
        glm::vec2 pen{x + (pair % 2) * columnOffset, y - (pair / 2) * rowStep};
        layoutInputRowWithWidget(low, high, statisticLabels[2 * pair], pen, renderer, labelWidth, depth, {});
    }
    // The line is built anew on each draw, so it follows the boxes while they are edited.
    Kelvane::TextLabel sum(sumLine(), editorTextColor, 0);
    renderer.drawText(sum, {x + columnOffset, y - 3.0f * rowStep}, depth, 0.0f, -100.0f, {-1.0f, -1.0f});
    glm::vec2 pen;
    for (int i = 2 * pairCount; i < boxCount; ++i) {
        const int k = i - 2 * pairCount;
        // Counting starts again at the first single value, on row 4 below the sum: box 10 is on
        // the left of row 4 and box 15 on the right of row 6.
        pen = {x + (k % 2) * columnOffset, y - (4 + k / 2) * rowStep};
        layoutInputRow(statBoxes[i], statisticLabels[i], pen, renderer, labelWidth, depth, {});
    }
    pen = {x, y - 8.0f * rowStep};
    layoutInputRow(healthRegenBox, "Health Regen", pen, renderer, labelWidth, depth, {});
    pen = {x + columnOffset, y - 8.0f * rowStep};
    layoutInputRow(healthRegenTickBox, "Health Regen Tick", pen, renderer, labelWidth, depth, {});
    position.y = pen.y;
}

bool StatisticsInput::focusNext(bool& pass)
{
    for (Kelvane::IntegerInputBox& box : statBoxes)
        if (passTabFocus(box, pass))
            return true;
    return false;
}

void StatisticsInput::saveJson(nlohmann::json& definition)
{
    // Starting from an empty object means that a value now at 0 disappears from the definition,
    // where changing the old object would leave its former number behind.
    nlohmann::json statistics = nlohmann::json::object();
    // Two plain numbers in braces become a JSON array, the [minimum, maximum] form that loadJson
    // demands.
    for (int pair = 0; pair < pairCount; ++pair)
        statistics[statisticKeys[2 * pair]] = {statBoxes[2 * pair].getValue(), statBoxes[2 * pair + 1].getValue()};
    // A left-out value comes back as 0, since reset puts 0 in the box and loadJson skips the
    // absent key.
    for (int i = 2 * pairCount; i < boxCount; ++i)
        if (statBoxes[i].getValue() != 0)
            statistics[statisticKeys[i]] = statBoxes[i].getValue();
    if (healthRegenBox.getValue() != 0.0f)
        statistics["health_regen"] = shownDecimal(healthRegenBox.getValue());
    if (healthRegenTickBox.getValue() != 0.0f)
        statistics["health_regen_tick"] = shownDecimal(healthRegenTickBox.getValue());
    definition["statistics"] = std::move(statistics);
}

// Gives the label of each refused pair once, read from its even entry. An empty result means that
// every minimum is at or below its maximum.
std::vector<std::string> StatisticsInput::missingChoices() const
{
    std::vector<std::string> refused;
    for (int pair = 0; pair < pairCount; ++pair)
        if (statBoxes[2 * pair].getValue() > statBoxes[2 * pair + 1].getValue())
            refused.emplace_back(statisticLabels[2 * pair]);
    return refused;
}

std::int64_t StatisticsInput::minimumSum() const
{
    // The sum is 64 bits wide because five values at the 32-bit limit of 2147483647 add up to
    // 10737418235.
    std::int64_t sum = 0;
    for (int pair = 0; pair < pairCount; ++pair)
        sum += statBoxes[2 * pair].getValue();
    return sum;
}

std::int64_t StatisticsInput::maximumSum() const
{
    std::int64_t sum = 0;
    for (int pair = 0; pair < pairCount; ++pair)
        sum += statBoxes[2 * pair + 1].getValue();
    return sum;
}

std::string StatisticsInput::sumLine() const
{
    // Minimums of 1, 2, 3, 4 and 5 with maximums of 10 each give "Sum: 15 - 50".
    return fmt::format("Sum: {} - {}", minimumSum(), maximumSum());
}

SightInput::SightInput()
{
    rangeBox = makeIntegerBox(narrowBoxRect);
    infravisionCheckbox = makeCheckbox(checkboxRect);
    threeSixtyCheckbox = makeCheckbox(checkboxRect);
    ignoreInfraPenaltyCheckbox = makeCheckbox(checkboxRect);
    SightInput::reset();
}

void SightInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    handleBoxesFocusedFirst({&rangeBox}, input, pointer);
    // The loop goes over pointers so that the members themselves receive the input and not copies
    // of them.
    for (Kelvane::Checkbox* box : {&infravisionCheckbox, &threeSixtyCheckbox, &ignoreInfraPenaltyCheckbox}) {
        box->inputManager = &input;
        box->handleInput(pointer);
    }
}

void SightInput::loadJson(const nlohmann::json& definition)
{
    if (const nlohmann::json* range = findPath(definition, "sight.range"))
        showInteger(rangeBox, *range, "sight.range");
    // A number counts as well as a flag.
    if (const nlohmann::json* infravision = findPath(definition, "sight.infravision"))
        infravisionCheckbox.checked = jsonInt(*infravision, "sight.infravision") != 0;
    // The section is looked up once for both flags, and a flag that is not found leaves its
    // checkbox as it was.
    const nlohmann::json& sight = memberOrNull(definition, "sight");
    if (const nlohmann::json* value = findMember(sight, "threesixty"))
        threeSixtyCheckbox.checked = jsonBool(*value, "sight.threesixty");
    if (const nlohmann::json* value = findMember(sight, "ignore_infra_penalty"))
        ignoreInfraPenaltyCheckbox.checked = jsonBool(*value, "sight.ignore_infra_penalty");
}

void SightInput::reset()
{
    rangeBox.text = "0";
    infravisionCheckbox.checked = false;
    threeSixtyCheckbox.checked = false;
    ignoreInfraPenaltyCheckbox.checked = false;
}

void SightInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    glm::vec2 pen = position;
    layoutInputRow(rangeBox, "Range", pen, renderer, labelWidth, depth, {});
    // Each row gets a fresh pen computed from the untouched start, which makes a grid of two by
    // two; position is moved only at the end.
    pen = {position.x + columnOffset, position.y};
    layoutCheckboxRow(infravisionCheckbox, "Infravision", pen, renderer, labelWidth, depth, {});
    pen = {position.x, position.y - rowStep};
    layoutCheckboxRow(threeSixtyCheckbox, "360 vision", pen, renderer, labelWidth, depth, {});
    pen = {position.x + columnOffset, position.y - rowStep};
    layoutCheckboxRow(ignoreInfraPenaltyCheckbox, "Ignore Infra Penalty", pen, renderer, labelWidth, depth, {});
    position.y = pen.y;
}

bool SightInput::focusNext(bool& pass)
{
    // Only the range box takes part in the Tab order; the checkboxes are not asked.
    return passTabFocus(rangeBox, pass);
}

void SightInput::saveJson(nlohmann::json& definition)
{
    // These two are written even at 0 and false. The new object replaces the old section whole, so
    // a flag that has been unchecked leaves no trace.
    nlohmann::json sight = {{"range", rangeBox.getValue()}, {"infravision", infravisionCheckbox.checked}};
    // The game reads the other two as off when absent, so a file need not name them.
    if (threeSixtyCheckbox.checked)
        sight["threesixty"] = true;
    if (ignoreInfraPenaltyCheckbox.checked)
        sight["ignore_infra_penalty"] = true;
    definition["sight"] = std::move(sight);
}
