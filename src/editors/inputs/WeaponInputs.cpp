/*
 * Moves a weapon's, an armour's and a durability's values between JSON and editable boxes. Each
 * panel builds its boxes in the constructor and gives them defaults; loadJson then overlays what
 * the definition holds, and saveJson writes the boxes back. The weapon, armour and durability
 * panels leave a box alone when its key is absent, so reset has to run before a second definition
 * is loaded into the same panel. The weapon panel also owns the damage rows and passes them the
 * shared option lists. Types and animations that the lists lack are added as extra options, so
 * that saving can return them.
 */
#include "editors/inputs/WeaponInputs.h"

#include <cmath>

#include "data/abilities/DamageTypeNames.h"
#include "data/json/JsonRead.h"
#include "editors/inputs/RowLayout.h"

namespace {

// Captions and keys are paired by index: entry 8 is shown as "Nature" but stored as "poison". An
// armour value added or moved here has to change in both tables and in boxCount.
const char* const armorLabels[ArmorInput::boxCount] = {"Acid",  "Death",  "Electricity", "Fire",   "Frost",
                                                       "Holy",  "Parry",  "Physical",    "Nature", "Thorns"};
// "thorns" has to stay last, because loadJson and saveJson find the one optional key at boxCount -
// 1.
const char* const armorKeys[ArmorInput::boxCount] = {"acid", "death",  "electricity", "fire",   "frost",
                                                     "holy", "parry", "physical",    "poison", "thorns"};

void runCheckbox(Kelvane::Checkbox& box, Kelvane::InputManager& input, glm::vec2 pointer)
{
    // The box keeps the manager's address, so it is set again before each use rather than relied
    // on from an earlier call.
    box.inputManager = &input;
    box.handleInput(pointer);
}

void runSelectBox(Kelvane::SelectBox& box, Kelvane::InputManager& input, glm::vec2 pointer)
{
    box.setInputManager(&input);
    box.handleInputNoCallback(pointer);
}

void showInt(Kelvane::IntegerInputBox& box, const nlohmann::json& object, std::string_view key)
{
    box.setValue(readInt(object, key));
}

// Used for the attack speed and the critical hit, both fractions with 1.0 as the upper bound.
Kelvane::FloatInputBox makeChanceBox(const Kelvane::Rect& rect)
{
    Kelvane::FloatInputBox box = makeFloatBox(rect);
    box.minimum = 0.01f;
    box.maximum = 1.0f;
    return box;
}

} // namespace

DamageInput::DamageInput()
{
    // The type box starts with no options because the constructor receives none; useOptions or
    // loadJson fills it.
    minimumBox = makeIntegerBox(narrowBoxRect);
    maximumBox = makeIntegerBox(narrowBoxRect);
    typeBox = makeSelectBox({}, wideBoxRect, listScroll);
}

void DamageInput::useOptions(const EditorOptions& editorOptions)
{
    // Options are compared by address, which makes repeated calls with the same object cost
    // nothing. It also means that a list changed inside that object is not picked up here. The row
    // keeps the pointer, so the options must outlive it.
    if (options == &editorOptions)
        return;
    options = &editorOptions;
    // The chosen id is read before the list is replaced and selected again afterwards, so
    // receiving the options does not lose the choice.
    const int chosen = typeBox.selectedId;
    typeBox.setOptions(editorOptions.damageTypes);
    typeBox.selectById(chosen);
}

void DamageInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    // The number boxes go through the shared focus-first helper, while the select box is handled
    // on its own after them.
    handleBoxesFocusedFirst({&minimumBox, &maximumBox}, input, pointer);
    runSelectBox(typeBox, input, pointer);
}

// Decides whether the type name is known by a round trip: the name becomes an id, the id becomes a
// name again, and a difference means that no damage type has that name. The row stays usable
// without options, in which case the list holds just the loaded type.
void DamageInput::loadJson(const nlohmann::json& entry)
{
    showInt(minimumBox, entry, "dmg_min");
    showInt(maximumBox, entry, "dmg_max");
    const std::string name = readText(entry, "dmg_type");
    const int type = damageTypeFromName(name);
    Kelvane::OptionMap types = options ? options->damageTypes : Kelvane::OptionMap{};
    // Cleared before the check, so a row loaded twice cannot save the unknown name of its first
    // entry.
    unknownName.clear();
    // "none" is what a row without a type writes; the game reads it as physical.
    if (damageTypeName(type) != name && name != damageTypeName(-1)) {
        // A name from a newer game or a typo: kept as written rather than read as physical.
        unknownName = name;
        // A "dmg_type" of "void", if no type has that name, becomes option -100 with the text
        // "void (unknown)". The suffix is for display; unknownName holds the bare "void" that
        // saveJson writes.
        types[unknownType] = name + " (unknown)";
        typeBox.setOptions(types);
        typeBox.selectById(unknownType);
        return;
    }
    // The list is replaced even for a known type, which also drops an unknown option left by an
    // earlier load.
    typeBox.setOptions(withUnknownId(types, type));
    typeBox.selectById(type);
}

void DamageInput::reset()
{
    minimumBox.text = "0";
    maximumBox.text = "0";
    unknownName.clear();
    if (options)
        typeBox.setOptions(options->damageTypes);
    // Restoring the plain list first removes an added unknown option; id 0 is then the default
    // choice.
    typeBox.selectById(0);
}

void DamageInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    // Both halves of the row start from the same y, each with its own pen, since the layout
    // helpers take the pen by reference. The caller's position takes the y left by the right half.
    glm::vec2 left = position;
    layoutInputRowWithWidget(minimumBox, maximumBox, "Damage", left, renderer, labelWidth, depth, {});
    glm::vec2 right{position.x + columnOffset, position.y};
    layoutSelectBoxRow(typeBox, "Type", right, renderer, 0.0f, depth, {});
    position.y = right.y;
}

bool DamageInput::focusNext(bool& pass)
{
    // The || chain stops at the first box that reports true, so its order is the tab order:
    // minimum, maximum, type.
    return passTabFocus(minimumBox, pass) || passTabFocus(maximumBox, pass) || passTabFocus(typeBox, pass);
}

void DamageInput::saveJson(nlohmann::json& entry)
{
    entry["dmg_min"] = minimumBox.getValue();
    entry["dmg_max"] = maximumBox.getValue();
    // The placeholder id -100 is never turned into a name; the text from the file goes back
    // unchanged. Choosing a real type replaces it.
    entry["dmg_type"] = typeBox.selectedId == unknownType ? unknownName : damageTypeName(typeBox.selectedId);
}

// Keeps a pointer to the options, which must therefore outlive the panel. All boxes are built
// before reset runs, because building assigns a whole new box and would discard the defaults.
WeaponInput::WeaponInput(const EditorOptions& options) : options(&options)
{
    typeBox = makeSelectBox(options.weaponTypes, wideBoxRect, listScroll);
    twoHandedBox = makeCheckbox(checkboxRect);
    rangeBox = makeIntegerBox(narrowBoxRect);
    speedBox = makeChanceBox(narrowBoxRect);
    hitBonusBox = makeIntegerBox(narrowBoxRect);
    parryBonusBox = makeIntegerBox(narrowBoxRect);
    animationBox = makeSelectBox({}, wideBoxRect, listScroll);
    animationBox.setKeyedOptions(options.animations);
    fragileBox = makeCheckbox(checkboxRect);
    criticalHitBox = makeChanceBox(narrowBoxRect);
    // The class name is spelled out because virtual dispatch does not reach a derived class from
    // within a constructor.
    WeaponInput::reset();
}

void WeaponInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    // The rows receive the options along with the input, since a new row's type box starts empty.
    handleRowsWithOptions(damage, input, pointer, *options);
    handleBoxesFocusedFirst({&rangeBox, &speedBox, &criticalHitBox, &hitBonusBox, &parryBonusBox}, input, pointer);
    runCheckbox(twoHandedBox, input, pointer);
    runSelectBox(typeBox, input, pointer);
    runSelectBox(animationBox, input, pointer);
    runCheckbox(fragileBox, input, pointer);
}

// Overlays the definition on the current values. Without a "weapon" member nothing is touched, and
// inside it a missing key leaves its box as it was.
void WeaponInput::loadJson(const nlohmann::json& definition)
{
    const nlohmann::json* weapon = findPath(definition, "weapon");
    if (!weapon)
        return;
    // A required key that is missing is noted and its box keeps its reset value.
    for (const auto& [box, path] : {std::pair{&rangeBox, "weapon.range"}, std::pair{&hitBonusBox, "weapon.hit_bonus"},
                                    std::pair{&parryBonusBox, "weapon.parry_bonus"}})
        if (const nlohmann::json* value = findPath(definition, path))
            box->setValue(jsonInt(*value, path));
    if (const nlohmann::json* speed = findPath(definition, "weapon.attack_speed"))
        speedBox.setValue(jsonFloat(*speed, "weapon.attack_speed"));
    // Any count above 1 ticks the box; saveJson writes 2 for a ticked box and 1 for a clear one.
    if (const nlohmann::json* hands = findPath(definition, "weapon.hands"))
        twoHandedBox.checked = jsonInt(*hands, "weapon.hands") > 1;
    if (const nlohmann::json* typeValue = findPath(definition, "weapon.type")) {
        const int type = jsonInt(*typeValue, "weapon.type");
        // A type no loaded mod names stays what it was, shown as unknown.
        typeBox.setOptions(withUnknownId(options->weaponTypes, type));
        typeBox.selectById(type);
    }
    if (const nlohmann::json* animation = findMember(*weapon, "attack_animation")) {
        const std::string key = jsonId(*animation, "weapon.attack_animation");
        // The list is extended with the loaded key before the selection, so an animation that the
        // options lack can still be selected and saved.
        animationBox.setKeyedOptions(withUnknownKeys(options->animations, {key}));
        animationBox.selectByKey(key);
    }
    loadRowsWithOptions(damage, findPath(definition, "weapon.damage"), *options, "weapon.damage");
    // The optional keys are looked up with findMember on the weapon object, unlike the required
    // ones above, which go through findPath from the definition's root.
    if (const nlohmann::json* fragile = findMember(*weapon, "fragile"))
        fragileBox.checked = jsonBool(*fragile, "weapon.fragile");
    if (const nlohmann::json* critical = findMember(*weapon, "critical_hit"))
        criticalHitBox.setValue(jsonFloat(*critical, "weapon.critical_hit"));
}

void WeaponInput::reset()
{
    // The full lists are set again to drop unknown entries that loadJson may have added for the
    // previous weapon.
    typeBox.setOptions(options->weaponTypes);
    // Type 9 is the default when the options have it. Otherwise the choice is -1, which
    // missingChoices reports as "Type".
    typeBox.selectById(options->weaponTypes.count(9) ? 9 : -1);
    twoHandedBox.checked = false;
    rangeBox.text = "1";
    speedBox.setValue(1.0f);
    hitBonusBox.text = "0";
    parryBonusBox.text = "0";
    animationBox.setKeyedOptions(options->animations);
    animationBox.selectById(-1);
    fragileBox.checked = false;
    criticalHitBox.setValue(0.0f);
    damage.reset();
}

void WeaponInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    const float x = position.x;
    const float y = position.y;
    // Gives the pen for a cell of the two-column grid. Rows go downwards by lowering y, so at(1,
    // 2) is one columnOffset to the right and two rowSteps down.
    auto at = [&](int column, int row) { return glm::vec2{x + column * columnOffset, y - row * rowStep}; };
    glm::vec2 pen = at(0, 0);
    layoutSelectBoxRow(typeBox, "Type", pen, renderer, labelWidth, depth, {});
    pen = at(1, 0);
    layoutCheckboxRow(twoHandedBox, "Two-Handed", pen, renderer, labelWidth, depth, {});
    pen = at(0, 1);
    layoutInputRow(rangeBox, "Range", pen, renderer, labelWidth, depth, {});
    pen = at(1, 1);
    layoutInputRow(speedBox, "Speed", pen, renderer, labelWidth, depth, {});
    pen = at(0, 2);
    layoutInputRow(hitBonusBox, "Hit Bonus", pen, renderer, labelWidth, depth, {});
    pen = at(1, 2);
    layoutInputRow(parryBonusBox, "Parry Bonus", pen, renderer, labelWidth, depth, {});
    pen = at(0, 3);
    layoutSelectBoxRow(animationBox, "Attack Anim.", pen, renderer, labelWidth, depth, {});
    pen = at(1, 3);
    layoutCheckboxRow(fragileBox, "Break On Hit", pen, renderer, labelWidth, depth, {});
    pen = at(0, 4);
    layoutInputRow(criticalHitBox, "Critical Hit", pen, renderer, labelWidth, depth, {});
    // The damage rows come last because their number varies; the y they leave is where the next
    // panel starts.
    pen = at(0, 5);
    damage.draw(renderer, pen, depth);
    position.y = pen.y;
}

bool WeaponInput::focusNext(bool& pass)
{
    // The tab order is the order of this list, with the damage rows after it. Checkboxes are not
    // part of it.
    for (Kelvane::InputBox* box : std::initializer_list<Kelvane::InputBox*>{
             &typeBox, &rangeBox, &speedBox, &hitBonusBox, &parryBonusBox, &animationBox, &criticalHitBox})
        if (passTabFocus(*box, pass))
            return true;
    return damage.focusNext(pass);
}

void WeaponInput::saveJson(nlohmann::json& definition)
{
    // Writes into the existing object, or creates it when absent, so weapon keys that this panel
    // has no box for survive a save.
    nlohmann::json& weapon = definition["weapon"];
    weapon["type"] = typeBox.selectedId;
    weapon["attack_speed"] = shownDecimal(speedBox.getValue());
    // Optional for the game, which reads no critical hits then.
    if (criticalHitBox.getValue() != 0.0f)
        weapon["critical_hit"] = shownDecimal(criticalHitBox.getValue());
    weapon["range"] = rangeBox.getValue();
    weapon["hit_bonus"] = hitBonusBox.getValue();
    weapon["parry_bonus"] = parryBonusBox.getValue();
    weapon["hands"] = twoHandedBox.checked ? 2 : 1;
    // Fragile is stored as true or not at all. The erase is needed because the object may still
    // hold the key from the loaded definition; erasing an absent key does nothing.
    if (fragileBox.checked)
        weapon["fragile"] = true;
    else
        weapon.erase("fragile");
    // Id -1 means that no animation is chosen and has no key to write, so the member is removed
    // instead.
    if (animationBox.selectedId >= 0)
        weapon["attack_animation"] = animationBox.selectedKey();
    else
        weapon.erase("attack_animation");
    damage.saveJson(weapon["damage"]);
}

// Returns the captions of the fields that keep the weapon from being complete; an empty result
// means that nothing is missing.
std::vector<std::string> WeaponInput::missingChoices() const
{
    std::vector<std::string> missing;
    if (typeBox.selectedId < 0)
        missing.emplace_back("Type");
    for (const DamageInput& row : damage.rows)
        if (row.minimumBox.getValue() > row.maximumBox.getValue()) {
            // One bad row is enough, and "Damage" is listed once however many rows are wrong. A
            // range of 5 to 5 passes, 6 to 5 does not.
            missing.emplace_back("Damage");
            break;
        }
    return missing;
}

ArmorInput::ArmorInput()
{
    for (Kelvane::IntegerInputBox& box : boxes)
        box = makeIntegerBox(narrowBoxRect);
    ArmorInput::reset();
}

void ArmorInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    // The helper takes pointers to the common box type, so the array's boxes are gathered into a
    // list for each call.
    std::vector<Kelvane::InputBox*> all;
    for (Kelvane::IntegerInputBox& box : boxes)
        all.push_back(&box);
    handleBoxesFocusedFirst(all, input, pointer);
}

void ArmorInput::loadJson(const nlohmann::json& definition)
{
    const nlohmann::json* armor = findPath(definition, "armor");
    if (!armor)
        return;
    // The else belongs to the inner if: an absent key is noted as missing, for example
    // "armor.fire", and its box keeps its value.
    for (int i = 0; i < boxCount; ++i)
        if (const nlohmann::json* value = findMember(*armor, armorKeys[i]))
            boxes[i].setValue(jsonInt(*value, armorKeys[i]));
        else if (i != boxCount - 1) // "thorns" alone may be left out
            noteMissing(std::string("armor.") + armorKeys[i]);
}

void ArmorInput::reset()
{
    for (Kelvane::IntegerInputBox& box : boxes)
        box.text = "0";
}

void ArmorInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    const float s = editorScale();
    const float across = std::floor(87.0f * s);
    // The step is negative because rows go down, and floor keeps it on whole pixels: at scale 1.3,
    // -15.6 becomes -16.
    const float down = std::floor(-12.0f * s);
    glm::vec2 pen = position;
    for (int i = 0; i < boxCount; ++i) {
        // Fills the grid row by row in two columns. Index 7 lands in column 1, row 3, which at
        // scale 1 is 87 to the right and 36 down.
        pen = {position.x + (i % 2) * across, position.y + (i / 2) * down};
        layoutInputRow(boxes[i], armorLabels[i], pen, renderer, labelWidth, depth, {});
    }
    position.y = pen.y;
}

bool ArmorInput::focusNext(bool& pass)
{
    for (Kelvane::IntegerInputBox& box : boxes)
        if (passTabFocus(box, pass))
            return true;
    return false;
}

void ArmorInput::saveJson(nlohmann::json& definition)
{
    // Zero is written for every armour value except thorns, because loadJson notes the others as
    // missing when their keys are absent.
    nlohmann::json& armor = definition["armor"];
    for (int i = 0; i < boxCount; ++i)
        armor[armorKeys[i]] = boxes[i].getValue();
    // Few armours have thorns; the game reads none when the key is absent.
    if (boxes[boxCount - 1].getValue() == 0)
        armor.erase(armorKeys[boxCount - 1]);
}

DurabilityInput::DurabilityInput()
{
    durabilityBox = makeIntegerBox(narrowBoxRect);
    damagePerLossBox = makeIntegerBox(narrowBoxRect);
    // The loss is limited to 0 through 100; the durability box gets no such limits here.
    damagePerLossBox.minimum = 0;
    damagePerLossBox.maximum = 100;
    unchangeableBox = makeCheckbox(checkboxRect);
    DurabilityInput::reset();
}

void DurabilityInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    handleBoxesFocusedFirst({&durabilityBox, &damagePerLossBox}, input, pointer);
    runCheckbox(unchangeableBox, input, pointer);
}

void DurabilityInput::loadJson(const nlohmann::json& definition)
{
    const nlohmann::json* durability = findPath(definition, "durability");
    if (!durability)
        return;
    // The short form carries the durability alone, so the other two boxes keep their values and
    // the paths below are not looked up.
    if (durability->is_number_integer()) {
        durabilityBox.setValue(jsonInt(*durability, "durability"));
        return;
    }
    if (const nlohmann::json* value = findPath(definition, "durability.durability"))
        durabilityBox.setValue(jsonInt(*value, "durability.durability"));
    if (const nlohmann::json* value = findPath(definition, "durability.damage_per_lost_durability")) {
        damagePerLossBox.setValue(jsonInt(*value, "durability.damage_per_lost_durability"));
        damagePerLossBox.commit();
    }
    if (const nlohmann::json* fixed = findMember(*durability, "unchangeable_max_durability"))
        unchangeableBox.checked = jsonBool(*fixed, "durability.unchangeable_max_durability");
}

void DurabilityInput::reset()
{
    durabilityBox.text = "0";
    damagePerLossBox.text = "0";
    unchangeableBox.checked = false;
}

void DurabilityInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    glm::vec2 pen = position;
    layoutInputRow(durabilityBox, "Durability", pen, renderer, labelWidth, depth, {});
    // The second box shares the first one's line, and the checkbox goes one rowStep below both.
    pen = {position.x + columnOffset, position.y};
    layoutInputRow(damagePerLossBox, "+1 damage per % durability loss", pen, renderer, labelWidth, depth, {});
    pen = {position.x, position.y - rowStep};
    layoutCheckboxRow(unchangeableBox, "Unchangeable max durability", pen, renderer, labelWidth, depth, {});
    position.y = pen.y;
}

bool DurabilityInput::focusNext(bool& pass)
{
    return passTabFocus(durabilityBox, pass) || passTabFocus(damagePerLossBox, pass);
}

void DurabilityInput::saveJson(nlohmann::json& definition)
{
    // The whole value is replaced by an object of three members, so a definition loaded with a
    // bare number such as 50 is saved in the long form.
    definition["durability"] = {{"durability", durabilityBox.getValue()},
                                {"damage_per_lost_durability", damagePerLossBox.getValue()},
                                {"unchangeable_max_durability", unchangeableBox.checked}};
}
