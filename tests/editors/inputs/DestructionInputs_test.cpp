/*
 * Exercises OnDestructionInput from stored JSON to saved JSON and on to the component the game
 * builds from it. The fixture supplies a complete definition over which each case lays its own
 * keys, so a test states only what differs from the reset form. Panels are filled by loading, by
 * clicks and typing, or by setting their boxes directly, and are then read through formOf or
 * saveOnto. Incomplete rows are reported by missingChoices, absent required keys by missingKeys,
 * and mistyped values by a DataReadError. The last test spawns an entity from a saved definition
 * and reads its OnDestruction component.
 */
#include "editors/EditorTestSupport.h"

#include "components/OnDestruction.h"
#include "data/entities/EntityTemplates.h"
#include "data/json/JsonRead.h"
#include "data/manager/Manager.h"
#include "editors/inputs/DestructionInputs.h"

namespace {

class DestructionPanels : public EditorTest
{
  protected:
    // The destruction object of a definition with everything it needs; `extra` is laid over it.
    static nlohmann::json destruction(const char* extra)
    {
        // These defaults must stay equal to what a reset panel writes, as the "{}" case compares
        // the two. Note that trigger_weather is null when it has no rows, while the other lists
        // are empty arrays.
        nlohmann::json whole = nlohmann::json::parse(R"({"destroy_entities_globally": [],
            "change_entities_globally": [], "change_weather": [], "trigger_weather": null,
            "disable_day": false, "disable_night": false, "disable_fatigue": false, "disable_hearing": false,
            "drinkable_blood": false, "trigger_weather_now": false, "infinite_crafting_durability": false,
            "enable_teleport": false, "reduce_durability_globally": 0, "abilities": [], "recipes": []})");
        // Arrays in `extra` replace the default ones whole, and a null would remove its key
        // instead of storing null.
        whole.merge_patch(nlohmann::json::parse(extra));
        return {{"on_destruction", whole}};
    }
};

TEST_F(DestructionPanels, DestructionsSaveBackAsStoredAndInTheirOwnForm)
{
    registries.entities.setAnimations({{"slash", {{"name", "Slash"}}}, {"54", {{"name", "Burst"}}}});
    // The options are rebuilt from the registries because the animations were only just
    // registered; without this the animation box would not offer 54.
    options = EditorOptions::fromRegistries();
    struct Case
    {
        const char* name;
        const char* stored;
        const char* form; // laid over the reset form
    };
    // The stored and the form column differ where the panel normalises a value: random_map 1
    // becomes true, a durability of 150 becomes 100, -5 becomes 0 and 12.9 becomes 12.
    const Case table[] = {
        {"the reset form", "{}", "{}"},
        {"rows of all three lists, a known animation",
         R"({"change_entities_globally": [{"from": "ed_wolf", "to": ["ed_corpse", "ed_helm"]}],
             "change_weather": [{"from": "w_rain", "to": "w_clear"}],
             "trigger_weather": [{"weather_id": "w_clear", "region_radius": 1, "random_map": false}],
             "trigger_animation": 54, "recipes": ["ed_helm"], "abilities": ["a1"]})",
         R"({"change_entities_globally": [{"from": "ed_wolf", "to": ["ed_corpse", "ed_helm"]}],
             "change_weather": [{"from": "w_rain", "to": "w_clear"}],
             "trigger_weather": [{"weather_id": "w_clear", "region_radius": 1, "random_map": false}],
             "trigger_animation": 54, "recipes": ["ed_helm"], "abilities": ["a1"]})"},
        {"a number for random map, an animation no loaded mod has",
         R"({"trigger_weather": [{"weather_id": "w_rain", "region_radius": 2, "random_map": 1}], "trigger_animation": 7})",
         R"({"trigger_weather": [{"weather_id": "w_rain", "region_radius": 2, "random_map": true}], "trigger_animation": 7})"},
        {"durability worn past the most", R"({"reduce_durability_globally": 150})",
         R"({"reduce_durability_globally": 100})"},
        {"durability below none", R"({"reduce_durability_globally": -5})",
         R"({"reduce_durability_globally": 0})"},
        {"a fraction of durability", R"({"reduce_durability_globally": 12.9})",
         R"({"reduce_durability_globally": 12})"},
        {"ids no loaded mod has stay",
         R"({"destroy_entities_globally": ["ed_wolf", "far_ghost"], "recipes": ["far_recipe"]})",
         R"({"destroy_entities_globally": ["ed_wolf", "far_ghost"], "recipes": ["far_recipe"]})"},
        {"a whole move and the late flags",
         R"({"move_player": {"x": 3, "y": 4, "z": -1}, "enable_teleport": true, "disable_night": true})",
         R"({"move_player": {"x": 3, "y": 4, "z": -1}, "enable_teleport": true, "disable_night": true})"},
    };
    for (const Case& row : table) {
        SCOPED_TRACE(row.name);
        // A new panel for each row keeps rows and ids of one case from reaching the next.
        OnDestructionInput panel(options);
        const nlohmann::json stored = destruction(row.stored);
        // Even a value outside the range is written back unchanged as long as nobody edits it: 150
        // stays 150 here, and only the form below shows 100.
        EXPECT_EQ(roundTrip(panel, stored), stored) << "untouched, the stored value stays";
        EXPECT_TRUE(sameJson(formOf(panel), destruction(row.form).dump()));
        EXPECT_TRUE(panel.missingChoices().empty());
        // The definition from destruction() carries the required keys. Leaving out move_player or
        // trigger_animation, as the first row does, is not reported.
        EXPECT_TRUE(panel.missingKeys().empty());
    }
    // Animation keys are text in the registry and numbers in the box: "54" turns into 54, while
    // "slash" is no number and is left out.
    OnDestructionInput panel(options);
    EXPECT_EQ(panel.animationBox.options, (Kelvane::OptionMap{{54, "Burst"}}))
        << "only animations numbered as the game reads them";
}

TEST_F(DestructionPanels, TypedDurabilityIsHeldToAHundred)
{
    OnDestructionInput panel(options);
    nlohmann::json stored = destruction("{}");
    panel.resetPanel();
    panel.loadDefinition(stored);
    // An edit makes the clamped value count. An untouched 150 would survive saveOnto, but a typed
    // one is stored as 100.
    retype(panel, panel.reduceDurabilityBox, "150");
    panel.saveOnto(stored);
    EXPECT_EQ(stored["on_destruction"]["reduce_durability_globally"], 100);
}

TEST_F(DestructionPanels, RowsWithoutTheirChoiceAreNamedAndNotWritten)
{
    OnDestructionInput panel(options);
    panel.resetPanel();
    // Each click aims at a rect from the last draw, and a new row can push the lists below it
    // down, so the panel is drawn again before the next button is used.
    drawPanel(panel);
    clickAt(panel, panel.changeEntities.addButtonRect.center());
    drawPanel(panel);
    clickAt(panel, panel.changeWeather.addButtonRect.center());
    drawPanel(panel);
    clickAt(panel, panel.triggerWeather.addButtonRect.center());
    // These have to stop the test on failure, since rows[0] of the lists is indexed further down.
    ASSERT_EQ(panel.changeEntities.rows.size(), 1u);
    ASSERT_EQ(panel.triggerWeather.rows.size(), 1u);
    // A row names one empty box at a time: the weather change lacks both From and To, but only
    // From is reported until it is filled.
    EXPECT_EQ(panel.missingChoices(),
              (std::vector<std::string>{"Change entities globally: From", "Change weather: From",
                                        "Trigger Weather: Weather"}));
    // Rows without a choice leave no trace in the form, so trigger_weather is still null although
    // its list has a row.
    EXPECT_TRUE(sameJson(formOf(panel), destruction("{}").dump())) << "no entry under an empty text";

    panel.changeEntities.rows[0].fromBox.selectByKey("ed_wolf");
    panel.changeWeather.rows[0].fromBox.selectByKey("w_rain");
    panel.triggerWeather.rows[0].weatherBox.selectByKey("w_clear");
    // With From filled, the weather change now asks for its To. The entity change does not,
    // because its To is a list that may be empty and is saved as [].
    EXPECT_EQ(panel.missingChoices(), (std::vector<std::string>{"Change weather: To"}));
    panel.changeWeather.rows[0].toBox.selectByKey("w_clear");
    EXPECT_TRUE(panel.missingChoices().empty());
    // The untouched fields of the new trigger row are written with their defaults, a region_radius
    // of 0 and random_map false.
    EXPECT_TRUE(
        sameJson(formOf(panel), destruction(R"({"change_entities_globally": [{"from": "ed_wolf", "to": []}],
        "change_weather": [{"from": "w_rain", "to": "w_clear"}],
        "trigger_weather": [{"weather_id": "w_clear", "region_radius": 0, "random_map": false}]})")
                                    .dump()));
}

TEST_F(DestructionPanels, AHalfFilledMoveIsNamedAndLeftOut)
{
    OnDestructionInput panel(options);
    panel.resetPanel();
    // Filling x alone turns the move from absent into incomplete. With all three axes empty there
    // is nothing to name, which is why the reset panel in the other tests reports no missing
    // choices.
    panel.movePlayer.axisBoxes[0].text = "4";
    EXPECT_EQ(panel.missingChoices(), (std::vector<std::string>{"Move player to: y", "Move player to: z"}));
    // No partial move is written: the whole key is left out, not saved with zeros for y and z.
    EXPECT_FALSE(formOf(panel)["on_destruction"].contains("move_player"));
}

TEST_F(DestructionPanels, MissingAndMistypedKeysAreNamed)
{
    OnDestructionInput panel(options);
    panel.resetPanel();
    // One key of the object is present, so the load succeeds and takes disable_day, while the
    // absent required keys are collected by their dotted paths instead of being thrown as errors.
    panel.loadDefinition(nlohmann::json::parse(R"({"on_destruction": {"disable_day": true}})"));
    EXPECT_TRUE(formOf(panel)["on_destruction"]["disable_day"]);
    const std::vector<std::string>& missing = panel.missingKeys();
    EXPECT_NE(std::find(missing.begin(), missing.end(), "on_destruction.reduce_durability_globally"),
              missing.end());
    for (const char* optional : {"on_destruction.move_player", "on_destruction.trigger_weather"})
        EXPECT_EQ(std::find(missing.begin(), missing.end(), optional), missing.end())
            << "the game does without it";

    // A flag such as disable_day accepts only a boolean, whereas random_map in a weather row also
    // takes a number. The second definition gives a single object where a list is needed.
    for (const char* stored : {R"({"on_destruction": {"disable_day": 1}})",
                               R"({"on_destruction": {"change_weather": {"from": "w_rain"}}})"}) {
        SCOPED_TRACE(stored);
        try {
            // The same panel is used again after a load that failed halfway, so it is reset before
            // each attempt.
            panel.resetPanel();
            panel.loadDefinition(nlohmann::json::parse(stored));
            ADD_FAILURE() << "loaded";
        } catch (const DataReadError& error) {
            EXPECT_NE(std::string(error.what()).find("on_destruction."), std::string::npos) << error.what();
        }
    }
}

TEST_F(DestructionPanels, TabRunsThroughARowFromToTo)
{
    OnDestructionInput panel(options);
    panel.resetPanel();
    panel.changeEntities.addRow();
    runFrame(panel);
    ChangeEntitiesInput& row = panel.changeEntities.rows[0];
    clickOn(panel, panel.destroyBox);
    ASSERT_TRUE(panel.destroyBox.focused);
    tab({&panel});
    EXPECT_TRUE(row.fromBox.focused);
    EXPECT_FALSE(row.toBox.focused) << "entering a row focuses only From";
    tab({&panel});
    EXPECT_TRUE(row.toBox.focused);
    tab({&panel});
    EXPECT_FALSE(row.toBox.focused);
    // The x box of the move follows To directly here. Rows were added to the entity list alone, so
    // the other lists have no boxes to stop at on the way.
    EXPECT_TRUE(panel.movePlayer.axisBoxes[0].focused);
}

TEST_F(DestructionPanels, TheGameReadsWhatThePanelWrites)
{
    EntityTemplates::instance().start();
    for (const char* name : {"reset", "edited"}) {
        SCOPED_TRACE(name);
        // The component is listed by name but has no data yet; saveOnto below adds the
        // "on_destruction" object.
        nlohmann::json idol = {{"id", "ed_idol"},
                               {"name", "Test Idol"},
                               {"description", ""},
                               {"components", {"name", "on_destruction"}}};
        OnDestructionInput panel(options);
        panel.resetPanel();
        if (std::string(name) == "edited") {
            panel.changeEntities.addRow();
            runFrame(panel);
            panel.changeEntities.rows[0].fromBox.selectByKey("ed_wolf");
            panel.changeEntities.rows[0].toBox.setSelectedKeys({"ed_corpse"});
            // The axes become x = 1, y = 2 and z = 3. Three different values would reveal swapped
            // axes in the position compared below.
            for (std::size_t axis = 0; axis < 3; ++axis)
                panel.movePlayer.axisBoxes[axis].text = std::to_string(axis + 1);
            // Box 1 is the disable_day flag, as the check on disableDay below confirms.
            panel.flagBoxes[1].checked = true;
        }
        ASSERT_TRUE(panel.missingChoices().empty());
        panel.saveOnto(idol);
        // The new definition joins a copy of the ones already loaded, so ids it refers to, such as
        // ed_wolf and ed_corpse, are part of the same load.
        std::map<std::string, nlohmann::json> definitions = registries.entities.definitions();
        definitions["ed_idol"] = idol;
        registries.entities.loadDefinitions(definitions);
        Manager manager;
        manager.registerComponents();
        // createEntity returns 0 when nothing was spawned. Component types are registered with the
        // new manager before this call.
        const int spawned = registries.entities.createEntity("ed_idol", {2, 3, 0}, manager);
        ASSERT_NE(spawned, 0) << idol.dump();
        const OnDestruction& read = manager.getComponent<OnDestruction>(spawned);
        if (std::string(name) == "edited") {
            EXPECT_EQ(read.changeGlobally.count("ed_wolf"), 1u);
            EXPECT_TRUE(read.disableDay);
            EXPECT_EQ(read.movePlayer, (Kelvane::GridPosition{1, 2, 3}));
        }
    }
}

} // namespace
