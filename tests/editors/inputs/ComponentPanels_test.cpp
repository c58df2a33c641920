/*
 * Exercises the smaller component panels as a user would, with clicks, typing, pasting and Tab,
 * and then compares the definition they save with the expected JSON. A shared rule runs through
 * the tests: what the panel does not know, such as an unknown key or an extra member, stays in the
 * definition. Some panels also keep the stored shape of a value until it is edited. Positions come
 * from the last drawing, so a panel is drawn before a click on one of its parts and again when its
 * rows have changed.
 */
#include "editors/EditorTestSupport.h"

#include <algorithm>

#include "Kelvane/text/Markup.h"
#include "data/json/JsonRead.h"
#include "editors/inputs/KeyListInputs.h"
#include "editors/inputs/NumberInputs.h"
#include "editors/inputs/RowLayout.h"
#include "editors/inputs/TextInputs.h"

namespace {

class ComponentPanels : public EditorTest
{
};

TEST_F(ComponentPanels, TextsLoadAndSaveWithTheirMissingKeysReported)
{
    NameInput name;
    const nlohmann::json stored = nlohmann::json::parse(R"({"name": "Wolf"})");
    name.loadDefinition(stored);
    EXPECT_EQ(name.nameBox.text, "Wolf");
    // The missing description is reported on loading, and saving then writes it as an empty text.
    EXPECT_EQ(name.missingKeys(), std::vector<std::string>{"description"});
    nlohmann::json saved = stored;
    name.saveOnto(saved);
    EXPECT_TRUE(sameJson(saved, R"({"name": "Wolf", "description": ""})"));

    PersonaInput persona;
    // The persona object is absent altogether, so saving has to create it around the empty
    // occupation and leave the name alone.
    nlohmann::json noPersona = nlohmann::json::parse(R"({"name": "Ann"})");
    persona.loadDefinition(noPersona);
    persona.saveOnto(noPersona);
    EXPECT_TRUE(sameJson(noPersona, R"({"name": "Ann", "persona": {"occupation": ""}})"));
}

TEST_F(ComponentPanels, TextBoxesKeepTheirLimitsAndTakeTextAsTyped)
{
    struct Case
    {
        const char* name;
        std::string pasted;
        std::size_t longest;
        std::string kept;
    };
    const std::string markup = "[link=webLink@http://x]a[/link]";
    // Control characters are dropped from a paste: the six characters of the second row, among
    // them a zero byte, an escape and a line break, come out as abc. Mark-up and paths are plain
    // text to the box and stay whole.
    const Case table[] = {
        {"a long paste", std::string(100000, 'n'), nameLengthLimit, std::string(nameLengthLimit, 'n')},
        {"control characters", std::string("a\0b\x1b\nc", 6), nameLengthLimit, "abc"},
        {"mark-up", markup, nameLengthLimit, markup},
        {"a path", "../../etc", nameLengthLimit, "../../etc"},
    };
    for (const Case& row : table) {
        SCOPED_TRACE(row.name);
        NameInput name;
        runFrame(name);
        clickOn(name, name.nameBox);
        pasteText(row.pasted);
        runFrame(name);
        releaseAll();
        // Enter ends the editing, so the kept text is checked after the box has given up the focus
        // as well as in the saved name.
        press(SDLK_RETURN);
        runFrame(name);
        EXPECT_EQ(name.nameBox.text, row.kept);
        nlohmann::json saved = nlohmann::json::object();
        name.saveOnto(saved);
        EXPECT_EQ(readText(saved, "name"), row.kept);
    }
    // The description has a limit of its own, so it is pasted into separately.
    NameInput name;
    clickOn(name, name.descriptionBox);
    pasteText(std::string(100000, 'd'));
    runFrame(name);
    releaseAll();
    EXPECT_EQ(name.descriptionBox.text.size(), static_cast<std::size_t>(descriptionLengthLimit));
}

TEST_F(ComponentPanels, EnterEndsTheNameButStartsALineInTheDescription)
{
    NameInput name;
    clickOn(name, name.descriptionBox);
    typeText("one");
    runFrame(name);
    // In the description Enter is part of the text and the box stays focused, so the typing that
    // follows lands on the second line.
    press(SDLK_RETURN);
    runFrame(name);
    typeText("two");
    runFrame(name);
    EXPECT_EQ(name.descriptionBox.text, "one\ntwo");
    EXPECT_TRUE(name.descriptionBox.focused);

    clickOn(name, name.nameBox);
    typeText("Wolf");
    runFrame(name);
    press(SDLK_RETURN);
    runFrame(name);
    EXPECT_EQ(name.nameBox.text, "Wolf");
    EXPECT_FALSE(name.nameBox.focused);
}

TEST_F(ComponentPanels, KeyListsKeepKeysNoModDefines)
{
    DialogueInput dialogues(options);
    const nlohmann::json stored = nlohmann::json::parse(R"({"dialogues": ["d2", "gone"]})");
    dialogues.loadDefinition(stored);
    // The key gone matches no option, yet it stays selected. The box gets an extra option for it,
    // marked as unknown, so that the user can see it and take it out.
    EXPECT_EQ(dialogues.box.selectedKeys(), (std::vector<std::string>{"d2", "gone"}));
    const Kelvane::OptionMap& shown = dialogues.box.options;
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const auto& option) {
        return option.second == "gone (unknown)";
    }));
    // Taking out d2 leaves only the unknown key, which must still be saved under its own name and
    // without the added mark.
    dialogues.box.setSelectedKeys({"gone"});
    nlohmann::json saved = stored;
    dialogues.saveOnto(saved);
    EXPECT_TRUE(sameJson(saved, R"({"dialogues": ["gone"]})"));

    dialogues.resetPanel();
    // Only the two options that the panel started with are left. If the extra one stayed, it would
    // be offered for the next definition too.
    EXPECT_EQ(dialogues.box.options.size(), 2u) << "a reset forgets the unknown option";
    nlohmann::json fresh = nlohmann::json::object();
    dialogues.saveOnto(fresh);
    EXPECT_TRUE(sameJson(fresh, R"({"dialogues": []})"));
}

TEST_F(ComponentPanels, KeyListsTakeOneKeyAloneAndKeepItsShapeUntilEdited)
{
    TagsInput tags(options);
    // The tag is a single string and not a list. It loads as one selected key and is written back
    // as a string as long as nobody edits it, so opening and saving a record does not change its
    // shape.
    const nlohmann::json stored = nlohmann::json::parse(R"({"tags": "2"})");
    tags.loadDefinition(stored);
    EXPECT_EQ(tags.box.selectedKeys(), std::vector<std::string>{"2"});
    nlohmann::json untouched = stored;
    tags.saveOnto(untouched);
    EXPECT_EQ(untouched, stored);

    AbilityUserInput abilities(options);
    abilities.loadDefinition(nlohmann::json::parse(R"({"ability_user": []})"));
    // The keys are given against their sorted order, so a panel that saved them sorted would fail.
    abilities.box.setSelectedKeys({"a2", "a1"});
    nlohmann::json saved = nlohmann::json::object();
    abilities.saveOnto(saved);
    EXPECT_TRUE(sameJson(saved, R"({"ability_user": ["a2", "a1"]})")) << "keys in the order picked";
}

TEST_F(ComponentPanels, AbilitiesPickedInTheListSaveTheirKeysInTheOrderPicked)
{
    AbilityUserInput abilities(options);
    abilities.loadDefinition(nlohmann::json::parse(R"({"ability_user": []})"));
    // Options are listed by key: Zap (a1), Bolt (a2), Heal (a3); a picked one leaves the list.
    auto pickRow = [&](int row) {
        clickOn(abilities, abilities.box);
        // A failed assertion here leaves only the lambda, not the test, so the checks after the
        // picks would still run.
        ASSERT_TRUE(abilities.box.focused) << "the list opened";
        drawPanel(abilities);
        const Kelvane::Rect& box = abilities.box.bounds;
        // The list hangs below the box and y grows upwards, so row 0 ends one row pitch under the
        // box's lower edge. The 10 added puts the click inside the row, above that edge.
        clickAt(abilities, {box.center().x, box.y() - static_cast<float>(row + 1) * abilities.box.rowPitch + 10.0f});
        press(SDLK_ESCAPE);
        runFrame(abilities);
    };
    // Row 1 is Bolt (a2). Once picked it leaves the list, which is then Zap and Heal, so row 0 is
    // Zap (a1). The saved order is a2, a1.
    pickRow(1);
    pickRow(0);
    nlohmann::json saved = nlohmann::json::parse(R"({"ability_user": []})");
    abilities.saveOnto(saved);
    EXPECT_TRUE(sameJson(saved, R"({"ability_user": ["a2", "a1"]})"));
}

TEST_F(ComponentPanels, OptionTextsFromModsDrawAsWrittenAndNamelessOnesAreLeftOut)
{
    const std::string hostile = "[link=webLink@http://x]a[/link]";
    Ability ability;
    ability.id = "evil";
    ability.name = hostile;
    // The new set replaces the old one as a whole, so it starts as a copy. Without that, a1 would
    // be gone and the check that the other abilities stay would fail.
    std::map<std::string, Ability> loaded = registries.abilities.abilities();
    loaded["evil"] = ability;
    Ability nameless;
    nameless.id = "nameless";
    loaded["nameless"] = nameless;
    registries.abilities.replaceAbilities(loaded);
    // The options are gathered again because the fixture's own do not hold the two abilities just
    // added.
    const EditorOptions fromMods = EditorOptions::fromRegistries();
    EXPECT_EQ(fromMods.abilities.count("nameless"), 0u) << "an entry without its text is left out";
    EXPECT_EQ(fromMods.abilities.count("a1"), 1u) << "and the others stay";
    TagsInput tags(fromMods);
    // This key is unknown, so its label is made from the key itself. It takes another path than
    // the ability's name and needs the same protection from mark-up.
    tags.loadDefinition(nlohmann::json::parse(R"({"tags": ["[color=1,2,3]x"]})"));
    for (const std::string& shown : {fromMods.abilities.at("evil"), tags.box.options.at(tags.box.selection.at(0))}) {
        std::string plain = shown;
        Kelvane::ColorRanges colours;
        std::vector<Kelvane::TextLink> links;
        // Parsing takes the mark-up out of the text and collects its links. A label that was
        // properly escaped comes out exactly as the mod wrote it, brackets included, and yields no
        // link.
        Kelvane::parseMarkup(plain, Kelvane::WHITE, colours, links);
        EXPECT_TRUE(links.empty()) << shown;
        EXPECT_TRUE(plain == hostile || plain == "[color=1,2,3]x (unknown)") << plain;
    }
}

TEST_F(ComponentPanels, ItemTypeIsNamedWhenMissingAndKeptWhenUnknown)
{
    ItemInput item(options);
    // With no type chosen the panel still saves, writing -1, and names the choice so that it can
    // be asked for.
    nlohmann::json fresh = nlohmann::json::object();
    item.saveOnto(fresh);
    EXPECT_TRUE(sameJson(fresh, R"({"item": {"type": -1}})"));
    EXPECT_EQ(item.missingChoices(), std::vector<std::string>{"Item type"});

    const nlohmann::json stored = nlohmann::json::parse(R"({"item": {"type": 42, "image": [8, 3], "rarity": 2}})");
    // Type 42 is not among the options but counts as chosen, so it is shown with a mark and not
    // reported as missing.
    item.loadDefinition(stored);
    EXPECT_TRUE(item.missingChoices().empty());
    EXPECT_EQ(item.typeBox.text, "42 (unknown)");
    // A new picture: the unknown type and the member no panel knows stay.
    drawPanel(item);
    const ImageInput& picker = item.picker;
    const float cell = 32.0f;
    // The click falls in the sixth column, five and a half cells from the left, and half a cell
    // above the lower edge of the sheet. The stored pair [8, 3] is replaced by the single number
    // 5.
    clickAt(item, {picker.gridRect.x() + 5.5f * cell, picker.gridTop - static_cast<float>(picker.sheet.texture.height) + 0.5f * cell});
    nlohmann::json saved = stored;
    item.saveOnto(saved);
    EXPECT_TRUE(sameJson(saved, R"({"item": {"type": 42, "image": 5, "rarity": 2}})"));
}

TEST_F(ComponentPanels, NumbersLoadSaveAndDropADefaultExtraWeight)
{
    struct Case
    {
        const char* stored;
        const char* typedWeight; // nullptr: untouched
        const char* typedExtra;
        const char* saved;
    };
    // In the second row the typed extra weight of -1 adds a key that was not stored. In the third
    // a typed 0 takes the key out, since 0 is the default, and the untouched weight stays the
    // whole number 2.
    const Case table[] = {
        {R"({"weight": 2.5})", nullptr, nullptr, R"({"weight": 2.5})"},
        {R"({"weight": 2.5})", "0.1", "-1", R"({"weight": 0.1, "extra_weight": -1.0})"},
        {R"({"weight": 2, "extra_weight": 3})", nullptr, "0", R"({"weight": 2})"},
    };
    for (const Case& row : table) {
        SCOPED_TRACE(row.stored);
        WeightInput weight;
        const nlohmann::json stored = nlohmann::json::parse(row.stored);
        weight.loadDefinition(stored);
        if (row.typedWeight)
            retype(weight, weight.weightBox, row.typedWeight);
        if (row.typedExtra)
            retype(weight, weight.extraWeightBox, row.typedExtra);
        nlohmann::json saved = stored;
        weight.saveOnto(saved);
        // The texts are compared because the JSON library treats 2 and 2.0 as equal, and a weight
        // that changed from one to the other would go unnoticed.
        EXPECT_EQ(saved.dump(), nlohmann::json::parse(row.saved).dump());
    }
    // A new panel shows an empty weight box but saves 0.0, so the key is present even if nothing
    // was typed.
    WeightInput weight;
    EXPECT_EQ(weight.weightBox.text, "");
    nlohmann::json fresh = nlohmann::json::object();
    weight.saveOnto(fresh);
    EXPECT_TRUE(sameJson(fresh, R"({"weight": 0.0})"));

    ExperienceGainerInput experience;
    // The level is a whole number in its box, so 3.7 is shown as 3.
    experience.loadDefinition(nlohmann::json::parse(R"({"experience_gainer": {"level": 3.7, "exp": 10}})"));
    EXPECT_EQ(experience.levelBox.text, "3");
    TemporaryInput temporary;
    EXPECT_EQ(temporary.timeBox.text, "0.00");
}

TEST_F(ComponentPanels, SwimmingTogglesByClickAndEndsTheTabChain)
{
    WaterInput water;
    water.loadDefinition(nlohmann::json::parse(R"({"water": {"swimming": false}})"));
    clickOn(water, water.swimmingBox);
    nlohmann::json saved = nlohmann::json::parse(R"({"water": {"swimming": false}})");
    water.saveOnto(saved);
    EXPECT_TRUE(sameJson(saved, R"({"water": {"swimming": true}})"));
    // Swimming must be a real true or false; the number 1 is refused, not converted.
    EXPECT_THROW(water.loadDefinition(nlohmann::json::parse(R"({"water": {"swimming": 1}})")), DataReadError);

    TemporaryInput before;
    MinimapPixelInput pixel;
    SingleIntegerValueInput after(71, "value");
    // Each panel runs one frame first, so that its boxes have been laid out before the clicks and
    // Tabs.
    for (BaseEntityInput* panel : std::vector<BaseEntityInput*>{&before, &water, &pixel, &after})
        runFrame(*panel);
    clickOn(before, before.timeBox);
    // The water panel stands between two panels with a box. Tab leaves the first one and must not
    // jump over the water panel to the third.
    tab({&before, &water, &after});
    EXPECT_FALSE(before.timeBox.focused);
    EXPECT_FALSE(after.box.focused) << "the chain stops at a panel without a Tab stop";
    clickOn(before, before.timeBox);
    tab({&before, &pixel, &after});
    EXPECT_FALSE(after.box.focused);
}

TEST_F(ComponentPanels, TabFromTheItemTypeFocusesNothing)
{
    ItemInput item(options);
    PersonaInput next;
    runFrame(item);
    runFrame(next);
    clickOn(item, item.typeBox);
    ASSERT_TRUE(item.typeBox.focused);
    // The type box gives up the focus on Tab, but the persona panel behind it does not receive it.
    tab({&item, &next});
    EXPECT_FALSE(item.typeBox.focused);
    EXPECT_FALSE(next.occupationBox.focused);
}

TEST_F(ComponentPanels, AttackNamesLoadEditAndSave)
{
    FighterInput fighter;
    // The attack names are stored as one string, which loads as one row. The member x belongs to
    // no row and has to survive both saves.
    const nlohmann::json stored = nlohmann::json::parse(R"({"fighter": {"attackNames": "Slash", "x": 1}})");
    fighter.loadDefinition(stored);
    ASSERT_EQ(fighter.attackNames.rows.size(), 1u);
    nlohmann::json untouched = stored;
    fighter.saveOnto(untouched);
    EXPECT_EQ(untouched, stored) << "one string stays one string until edited";

    drawPanel(fighter);
    clickAt(fighter, fighter.attackNames.addButtonRect.center());
    // Drawn again so that the row just added has a place on the screen to click.
    drawPanel(fighter);
    clickOn(fighter, fighter.attackNames.rows[1].textBox);
    typeInto(fighter, "Kick");
    nlohmann::json saved = stored;
    fighter.saveOnto(saved);
    // With a second name the string can no longer hold the value, so it becomes a list with the
    // old name first.
    EXPECT_TRUE(sameJson(saved, R"({"fighter": {"attackNames": ["Slash", "Kick"], "x": 1}})"));

    // A panel without rows writes null for the names, not an empty list.
    fighter.resetPanel();
    nlohmann::json fresh = nlohmann::json::object();
    fighter.saveOnto(fresh);
    EXPECT_TRUE(sameJson(fresh, R"({"fighter": {"attackNames": null}})"));
}

TEST_F(ComponentPanels, TheMinimapPixelKeepsAStoredColourUntilEdited)
{
    MinimapPixelInput pixel;
    // The stored colour has a fourth number, which the text box does not show. It must come
    // through a save without an edit, and also through the edit below, where only the first three
    // parts change.
    const nlohmann::json stored = nlohmann::json::parse(R"({"minimap_pixel": [170, 150, 104, 9]})");
    pixel.loadDefinition(stored);
    EXPECT_EQ(pixel.color.textBox.text, "170,150,104");
    nlohmann::json untouched = stored;
    pixel.saveOnto(untouched);
    EXPECT_EQ(untouched, stored);

    clickOn(pixel, pixel.color.textBox);
    press(SDLK_DELETE);
    runFrame(pixel);
    typeText("1,2,3");
    runFrame(pixel);
    nlohmann::json saved = stored;
    pixel.saveOnto(saved);
    EXPECT_TRUE(sameJson(saved, R"({"minimap_pixel": [1, 2, 3, 9]})"));
    for (int component : saved["minimap_pixel"])
        EXPECT_NO_THROW(jsonInt(component, "colour"));
}

} // namespace
