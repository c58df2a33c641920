/*
 * Loads recipe and tool list definitions into CraftableInput and ToolsInput and compares what the
 * panels write back. Two ways of saving are told apart: saveJson into an empty object gives a
 * panel's own form, while saveOnto lays edits over a stored definition and keeps the values nobody
 * touched. Other tests drive the same panels with simulated clicks, typing and Tab to check the
 * layout, the focus order and the naming of rows that lack a choice. Input of the wrong shape has
 * to end in a DataReadError that names the key.
 */
#include "editors/EditorTestSupport.h"

#include <cmath>

#include "data/json/JsonRead.h"
#include "editors/inputs/CraftingInputs.h"

namespace {

class CraftingPanels : public EditorTest
{
};

// What a reset panel saves. There is no "cooldown" key because a cooldown of 0 is left out,
// whereas the other keys are written even when empty or 0.
const char* const emptyRecipe =
    R"({"craftable": {"tools": [], "time": 0, "magic_slots": 0, "biomes": [], "backgrounds": [], "resources": [], "resource_types": []}})";

TEST_F(CraftingPanels, RecipesSaveWhatTheyLoadAndKeepTheirOrder)
{
    struct Case
    {
        const char* name;
        const char* stored;
        // The panel's own form of the same definition; an untouched save adds the keys the stored one lacks.
        const char* form;
    };
    const Case table[] = {
        {"nothing but the required keys", R"({"craftable": {"tools": [], "time": 0}})", emptyRecipe},
        {"a cooldown of 0 is not written",
         R"({"craftable": {"tools": [], "time": 5, "magic_slots": 0, "biomes": [], "backgrounds": [], "resources": [], "resource_types": [], "cooldown": 0}})",
         R"({"craftable": {"tools": [], "time": 5, "magic_slots": 0, "biomes": [], "backgrounds": [], "resources": [], "resource_types": []}})"},
        {"rows and choices in their stored order",
         R"({"craftable": {"tools": [2, 1], "time": 30, "magic_slots": 2, "biomes": [11, 5, 3], "backgrounds": [],
             "resources": [{"id": "ed_sword", "amount": 2}, {"id": "ed_helm", "amount": 1}],
             "resource_types": [{"id": 6, "amount": 3}, {"id": 4, "amount": 1}], "cooldown": 12}})",
         R"({"craftable": {"tools": [2, 1], "time": 30, "magic_slots": 2, "biomes": [11, 5, 3], "backgrounds": [],
             "resources": [{"id": "ed_sword", "amount": 2}, {"id": "ed_helm", "amount": 1}],
             "resource_types": [{"id": 6, "amount": 3}, {"id": 4, "amount": 1}], "cooldown": 12}})"},
        {"references no loaded mod has",
         R"({"craftable": {"tools": [99], "time": 1, "magic_slots": 0, "biomes": [40], "backgrounds": ["far_floor"],
             "resources": [{"id": "elsewhere", "amount": 2}], "resource_types": [{"id": 42, "amount": 1}]}})",
         R"({"craftable": {"tools": [99], "time": 1, "magic_slots": 0, "biomes": [40], "backgrounds": ["far_floor"],
             "resources": [{"id": "elsewhere", "amount": 2}], "resource_types": [{"id": 42, "amount": 1}]}})"},
    };
    for (const Case& row : table) {
        SCOPED_TRACE(row.name);
        CraftableInput craftable(options);
        const nlohmann::json stored = nlohmann::json::parse(row.stored);
        // The expected result is the panel's form with the stored values laid over it. merge_patch
        // merges objects key by key and replaces arrays whole. In the first row the form adds the
        // five keys the stored recipe lacks; in the second the stored "cooldown": 0 comes back
        // although the form drops it.
        nlohmann::json untouched = nlohmann::json::parse(row.form);
        untouched.merge_patch(stored);
        EXPECT_EQ(roundTrip(craftable, stored), untouched) << "untouched, the stored values stay";
        // An empty target holds no stored values to keep, so this shows the panel's own form
        // alone, where a cooldown of 0 disappears.
        nlohmann::json saved = nlohmann::json::object();
        craftable.saveJson(saved);
        EXPECT_TRUE(sameJson(saved, row.form));
        // Ids that the options don't know, such as tool 99 or biome 40, still count as choices;
        // otherwise a recipe made for another mod would be reported as incomplete.
        EXPECT_TRUE(craftable.missingChoices().empty());
    }
}

TEST_F(CraftingPanels, ResetForgetsTheLoadedRecipe)
{
    CraftableInput craftable(options);
    // The loaded values differ from the reset ones in tools, time, biomes, resources and cooldown,
    // so a field that resetPanel forgot would show in the saved form. A leftover cooldown would
    // even add a key.
    craftable.loadDefinition(nlohmann::json::parse(
        R"({"craftable": {"tools": [1], "time": 3, "biomes": [2], "resources": [{"id": "ed_sword", "amount": 2}], "cooldown": 4}})"));
    craftable.resetPanel();
    nlohmann::json saved = nlohmann::json::object();
    craftable.saveJson(saved);
    EXPECT_TRUE(sameJson(saved, emptyRecipe));
}

TEST_F(CraftingPanels, UnusedBiomeIdsAreOfferedAsNone)
{
    // Several biome ids share the label "None", so a biome has to be identified by its id and not
    // by its text. Both ids remain in the map and count towards the 18 entries.
    for (int biome : {5, 11})
        EXPECT_EQ(options.biomes.at(biome), "None") << biome;
    EXPECT_EQ(options.biomes.size(), 18u);
}

TEST_F(CraftingPanels, RowsWithoutTheirChoiceAreNamedAndNotWritten)
{
    CraftableInput craftable(options);
    craftable.resources.addRow();
    craftable.resourceTypes.addRow();
    runFrame(craftable);
    // Each label joins the title of the list with the name of the empty box. The resource row
    // comes first, which is the order of the lists in the panel and not the order of the addRow
    // calls alone.
    EXPECT_EQ(craftable.missingChoices(),
              (std::vector<std::string>{"Resources: Entity", "Resource Types: Type"}));
    nlohmann::json saved = nlohmann::json::object();
    craftable.saveJson(saved);
    // The two rows exist in the panel but have no id to write, so the form equals that of a panel
    // without rows.
    EXPECT_TRUE(sameJson(saved, emptyRecipe));

    ToolsInput tools(options);
    tools.tools.addRow();
    runFrame(tools);
    EXPECT_EQ(tools.missingChoices(), (std::vector<std::string>{"Tools: Type"}));
    // A row written by hand as "no choice" loads as one.
    tools.loadJson(nlohmann::json::parse(R"({"tool": [{"id": -1, "quality": 2}]})"));
    // An id of -1 means nothing was chosen, unlike an unknown id such as 10 in the tool list test,
    // which is kept as a real choice.
    EXPECT_FALSE(tools.missingChoices().empty());
}

// A tool list without rows is written as null and not as an empty array, which differs from the
// "tools" key of a recipe, where no choice gives [].
TEST_F(CraftingPanels, ToolListsSaveNullForNoRows)
{
    struct Case
    {
        const char* name;
        const char* stored;
        const char* form;
    };
    const Case table[] = {
        {"no tools", R"({"tool": null})", R"({"tool": null})"},
        {"two tools in their order", R"({"tool": [{"id": 2, "quality": 2}, {"id": 1, "quality": 1}]})",
         R"({"tool": [{"id": 2, "quality": 2}, {"id": 1, "quality": 1}]})"},
        {"a tool type no loaded mod has", R"({"tool": [{"id": 10, "quality": 3}]})",
         R"({"tool": [{"id": 10, "quality": 3}]})"},
    };
    for (const Case& row : table) {
        SCOPED_TRACE(row.name);
        ToolsInput tools(options);
        const nlohmann::json stored = nlohmann::json::parse(row.stored);
        // Compared with the stored value directly. Building the expectation with merge_patch, as
        // the recipe test does, would fail for the first row, since a null in a patch removes the
        // key.
        EXPECT_EQ(roundTrip(tools, stored), stored);
        nlohmann::json saved = nlohmann::json::object();
        tools.saveJson(saved);
        EXPECT_TRUE(sameJson(saved, row.form));
    }
}

TEST_F(CraftingPanels, ListsOfTheWrongShapeAreRefusedByName)
{
    struct Case
    {
        const char* stored;
        const char* named;
    };
    const Case table[] = {
        {R"({"tool": 3})", "tool"},
        {R"({"craftable": {"tools": [], "time": 0, "resources": {"id": "ed_sword"}}})", "craftable.resources"},
        {R"({"craftable": {"tools": [], "time": 0, "resource_types": [{"id": "four", "amount": 1}]}})", "id"},
    };
    for (const Case& row : table) {
        SCOPED_TRACE(row.stored);
        CraftableInput craftable(options);
        ToolsInput tools(options);
        // Both panels read the same definition, and each looks for its own key. The first row has
        // no craftable object, so its refusal is expected from the tools panel; in the other two
        // the recipe panel throws and the second load is never reached.
        const nlohmann::json stored = nlohmann::json::parse(row.stored);
        try {
            craftable.loadDefinition(stored);
            tools.loadDefinition(stored);
            ADD_FAILURE() << "loaded";
        } catch (const DataReadError& error) {
            // The message has to contain the name as a substring. A nested key is given with its
            // dotted path, as in "craftable.resources".
            EXPECT_NE(std::string(error.what()).find(row.named), std::string::npos) << error.what();
        }
    }
}

TEST_F(CraftingPanels, AnEditedAmountIsSavedOntoTheStoredRecipe)
{
    CraftableInput craftable(options);
    nlohmann::json stored = nlohmann::json::parse(
        R"({"craftable": {"tools": [1], "time": 30, "magic_slots": 0, "biomes": [], "backgrounds": [], "cooldown": 0,
            "resources": [{"id": "ed_sword", "amount": 2}], "resource_types": [{"id": 4, "amount": 1}]}})");
    craftable.resetPanel();
    craftable.loadDefinition(stored);
    clickOn(craftable, craftable.resourceTypes.rows[0].amountBox);
    typeInto(craftable, "5");
    craftable.saveOnto(stored);
    EXPECT_EQ(stored["craftable"]["resource_types"], nlohmann::json::parse(R"([{"id": 4, "amount": 15}])"))
        << "typed after the 1 already there";
    // The panel's own form would omit a cooldown of 0, so finding the key here proves that
    // saveOnto changes edited values and does not replace the whole object with the form.
    EXPECT_EQ(stored["craftable"]["cooldown"], 0) << "not edited, so kept as stored";
    EXPECT_EQ(stored["craftable"]["resources"], nlohmann::json::parse(R"([{"id": "ed_sword", "amount": 2}])"));
}

TEST_F(CraftingPanels, EachChosenEntryMovesWhatFollowsDown)
{
    const float s = editorScale();
    CraftableInput craftable(options);
    drawPanel(craftable);
    // Bounds are read after a draw, once for the empty panel and once with entries. The difference
    // between the two is the shift being tested.
    const float slotsY = craftable.magicSlotsBox.bounds.y();
    const float backgroundsY = craftable.backgroundsBox.bounds.y();
    craftable.loadJson(nlohmann::json::parse(R"({"craftable": {"tools": [1, 2], "time": 0, "biomes": [3]}})"));
    drawPanel(craftable);
    // A chosen entry takes a scaled line rounded down to whole pixels plus a gap of 4. At a scale
    // of 2 a tool takes 20 + 4 = 24 and a biome 18 + 4 = 22, so slots move by 48 and backgrounds
    // by 48 + 22 = 70.
    const float toolStep = std::floor(10.0f * s) + 4.0f;
    const float biomeStep = std::floor(9.0f * s) + 4.0f;
    // y shrinks downwards, hence old minus new. Magic slots sit above the biome box, so only the
    // two tools move them.
    EXPECT_FLOAT_EQ(slotsY - craftable.magicSlotsBox.bounds.y(), 2 * toolStep);
    EXPECT_FLOAT_EQ(backgroundsY - craftable.backgroundsBox.bounds.y(), 2 * toolStep + biomeStep);
}

TEST_F(CraftingPanels, TabGivesTheFocusToOneBoxAtATime)
{
    CraftableInput craftable(options);
    craftable.loadJson(nlohmann::json::parse(
        R"({"craftable": {"tools": [], "time": 0, "resource_types": [{"id": 4, "amount": 1}]}})"));
    drawPanel(craftable);
    CraftableResourceTypeInput& row = craftable.resourceTypes.rows[0];
    // The expected focus order. The resource type row adds its two boxes between backgrounds and
    // cooldown; the resources list has no rows and therefore adds no stop.
    const std::vector<Kelvane::InputBox*> chain{&craftable.toolsBox,      &craftable.timeBox, &craftable.magicSlotsBox,
                                                &craftable.biomesBox,     &craftable.backgroundsBox,
                                                &row.choiceBox,           &row.amountBox,     &craftable.cooldownBox};
    clickOn(craftable, craftable.timeBox);
    ASSERT_TRUE(craftable.timeBox.focused);
    // The click put the focus on index 1, so the first Tab should reach index 2. Checking all the
    // boxes after each Tab also catches one that failed to give up its focus.
    for (std::size_t step = 2; step < chain.size(); ++step) {
        tab({&craftable});
        for (std::size_t box = 0; box < chain.size(); ++box)
            EXPECT_EQ(chain[box]->focused, box == step) << "step " << step << ", box " << box;
    }
}

} // namespace
