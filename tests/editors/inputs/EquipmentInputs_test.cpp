/*
 * Checks the panels for a creature's starting equipment and for food by comparing the JSON they
 * write with what was loaded, clicked or typed. Equipment is stored as lists under slot names but
 * edited as flat rows, so the tests follow the slot, order, chance and stack of a row through
 * loading, editing and saving. A row still lacking its item is left out of the output and reported
 * as a missing choice. Food is simpler and writes its full set of keys even when they are empty.
 */
#include "editors/EditorTestSupport.h"

#include "editors/inputs/EquipmentInputs.h"

namespace {

class EquipmentPanels : public EditorTest
{
};

TEST_F(EquipmentPanels, EntriesKeepTheirSlotAndWriteWhatTheGameReads)
{
    struct Case
    {
        const char* name;
        const char* stored;
        // The panel's own form of the same definition.
        const char* form;
    };
    // Stacks of 0 and 1 both mean a single item, so the form leaves the key out, whereas 5 is
    // written. A chance of 3 is not cut to 1, and unknown slots, items and slot numbers such as 77
    // pass through, because they may belong to a mod that is not loaded.
    const Case table[] = {
        {"a stack of 0 is one item", R"({"equipment": {"right_hand": [{"id": "ed_sword", "chance": 1.0, "stack": 0}]}})",
         R"({"equipment": {"right_hand": [{"id": "ed_sword", "chance": 1.0}]}})"},
        {"a stack of 1", R"({"equipment": {"right_hand": [{"id": "ed_sword", "chance": 1.0, "stack": 1}]}})",
         R"({"equipment": {"right_hand": [{"id": "ed_sword", "chance": 1.0}]}})"},
        {"a stack of 5", R"({"equipment": {"backpack": [{"id": "ed_sword", "chance": 0.5, "stack": 5}]}})",
         R"({"equipment": {"backpack": [{"id": "ed_sword", "chance": 0.5, "stack": 5}]}})"},
        {"a chance past certain is kept", R"({"equipment": {"right_hand": [{"id": "ed_sword", "chance": 3}]}})",
         R"({"equipment": {"right_hand": [{"id": "ed_sword", "chance": 3.0}]}})"},
        {"one item under two slots",
         R"({"equipment": {"head_armor": [{"id": "ed_helm", "chance": 0.5}], "right_hand": [{"id": "ed_helm", "chance": 0.25}]}})",
         R"({"equipment": {"head_armor": [{"id": "ed_helm", "chance": 0.5}], "right_hand": [{"id": "ed_helm", "chance": 0.25}]}})"},
        {"a slot no loaded mod has", R"({"equipment": {"quiver": [{"id": "ed_sword", "chance": 0.5}]}})",
         R"({"equipment": {"quiver": [{"id": "ed_sword", "chance": 0.5}]}})"},
        {"an item no loaded mod has", R"({"equipment": {"belt": [{"id": "elsewhere", "chance": 0.5}]}})",
         R"({"equipment": {"belt": [{"id": "elsewhere", "chance": 0.5}]}})"},
        {"slots a creature cannot use, and its own",
         R"({"equipment": {"disabled_slots": [5, 0, 77], "custom_slots": ["tail"]}})",
         R"({"equipment": {"disabled_slots": [5, 0, 77], "custom_slots": ["tail"]}})"},
        {"no equipment at all", R"({"equipment": {}})", R"({})"},
    };
    for (const Case& row : table) {
        SCOPED_TRACE(row.name);
        EquipmentInput equipment(options);
        const nlohmann::json stored = nlohmann::json::parse(row.stored);
        EXPECT_EQ(roundTrip(equipment, stored), stored) << "untouched, the stored value stays";
        // Saving into an empty object shows the panel's own form, with no stored values to
        // preserve. This is where a stack of 0 disappears, though the round trip above kept it.
        nlohmann::json form = nlohmann::json::object();
        equipment.saveJson(form);
        EXPECT_TRUE(sameJson(form, row.form));
        EXPECT_TRUE(equipment.missingChoices().empty());
        // Both sides are truth values and must agree: the label has the mark exactly when the key
        // is "elsewhere". The call to at() throws if the selected id has no option, so an unknown
        // item needs an entry of its own. Cases without rows skip the loop.
        for (const EquipmentItemRow& item : equipment.rows)
            EXPECT_EQ(item.itemBox.options.at(item.itemBox.selectedId).find("(unknown)") != std::string::npos,
                      item.itemBox.selectedKey() == "elsewhere")
                << "only an item no loaded mod has is marked unknown";
    }
}

TEST_F(EquipmentPanels, RowsAreWrittenInRowOrderAndARowWithoutAnItemIsNamed)
{
    EquipmentInput equipment(options);
    equipment.resetPanel();
    drawPanel(equipment);
    for (int i = 0; i < 3; ++i) {
        // The button's position comes from the last drawing, so the panel is drawn before the
        // first click and again after each one.
        clickAt(equipment, equipment.addButton.center());
        drawPanel(equipment);
    }
    ASSERT_EQ(equipment.rows.size(), 3u);
    // Three rows lack an item, yet the name appears once.
    EXPECT_EQ(equipment.missingChoices(), std::vector<std::string>{"Item"});

    for (std::size_t i : {0u, 1u}) {
        equipment.rows[i].slotBox.selectById(5);
        // The item list is narrowed to the slot during a frame, so the slot must be chosen and a
        // frame run before an item is picked. Until then the selection is -1, meaning none.
        runFrame(equipment);
        EXPECT_EQ(equipment.rows[i].itemBox.options, (Kelvane::OptionMap{{0, "Sword"}})) << "the slot's items alone";
        EXPECT_EQ(equipment.rows[i].itemBox.selectedId, -1);
        equipment.rows[i].itemBox.selectByKey("ed_sword");
        // The chances run from 0.75 down to 0.25 so that the output order can only follow the
        // rows. Both are exact in binary, so they compare equal after the change to JSON.
        equipment.rows[i].chanceBox.setValue(i == 0 ? 0.75f : 0.25f);
    }
    equipment.rows[1].stackBox.text = "3";
    nlohmann::json saved = nlohmann::json::object();
    equipment.saveOnto(saved);
    EXPECT_TRUE(sameJson(saved, R"({"equipment": {"right_hand": [{"id": "ed_sword", "chance": 0.75},
                                                                 {"id": "ed_sword", "chance": 0.25, "stack": 3}]}})"))
        << "the row without an item is left out";
    EXPECT_EQ(equipment.missingChoices(), std::vector<std::string>{"Item"});

    // Only the third row was never given an item, so removing it clears the last missing choice
    // and leaves the two finished rows.
    clickAt(equipment, equipment.removeButtons[2].center());
    EXPECT_EQ(equipment.rows.size(), 2u);
    EXPECT_TRUE(equipment.missingChoices().empty());
}

TEST_F(EquipmentPanels, FoodWritesAllThreeKeys)
{
    FoodInput food(options);
    struct Case
    {
        const char* name;
        const char* stored;
        const char* form;
    };
    const Case table[] = {
        {"after a reset", nullptr, R"({"food": {"nutrition": 0, "on_eat": "", "raw": false}})"},
        {"an ability", R"({"food": {"nutrition": 40, "on_eat": "a3", "raw": true}})",
         R"({"food": {"nutrition": 40, "on_eat": "a3", "raw": true}})"},
        {"an ability no loaded mod has", R"({"food": {"nutrition": 40, "on_eat": "elsewhere", "raw": false}})",
         R"({"food": {"nutrition": 40, "on_eat": "elsewhere", "raw": false}})"},
    };
    for (const Case& row : table) {
        SCOPED_TRACE(row.name);
        // One panel serves the whole table, so the reset must wipe what the case before it left
        // behind.
        food.resetPanel();
        // A null entry loads nothing, which makes the first case a check of the reset values
        // alone.
        if (row.stored)
            food.loadDefinition(nlohmann::json::parse(row.stored));
        nlohmann::json saved = nlohmann::json::object();
        food.saveJson(saved);
        EXPECT_TRUE(sameJson(saved, row.form));
    }
}

} // namespace
